// The game object's command router and the navigation between the menu screens: the four screen
// pairs (title and list), the bar windows around them, and the menu windows' resources.

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"

namespace {

// One screen and its title window; hideOtherScreens compares the screen name with the name it is
// given and hides the title before the screen.
struct ScreenPair {
    const char* screen;
    const char* title;
};

// In the order they are hidden.
constexpr ScreenPair kScreenPairs[] = {
    {"Packs", "Pack_Title"},
    {"Levels", "Level_Title"},
    {"Tutorial", "Tutorial_Title"},
    {"Trophy", "Trophy_Title"},
};

// Resources held from the end of the set-up to the shut-down, on every platform; the desktop adds
// the title windows before them.
constexpr const char* kMenuWindows[] = {"Options", "Confirm_Exit", "Players", "Packs", "Sidebar", "Trophy", "Levels"};
constexpr const char* kTitleWindows[] = {"Title", "Title_Top"};

// Only a window that findVisible returns is hidden, so a name whose window is absent or already
// hidden is skipped.
void hideIfVisible(JCWindowManager& windows, const char* name, bool immediate) {
    if (JCWindow* window = windows.findVisible(name)) {
        window->hide(immediate);
    }
}

// Gives unused repository resources back; without a repository it does nothing.
void collect() {
    if (QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository) {
        repository->collect();
    }
}

}  // namespace

// ------------------------------------------------------------------------------------ commands

void gcGame::sendCommand(const std::string& text) {
    if (text.empty()) {
        return;
    }
    // For example "gameplay::pause" gives the receiver "gameplay" and the tokens {"pause"}, which
    // go on to the gameplay object; a receiver other than "gameplay" or "windows" is ignored.
    std::deque<std::string> tokens = QEL::splitByString(text, "::");
    if (tokens.empty()) {
        return;
    }
    const std::string receiver = std::move(tokens.front());
    tokens.pop_front();
    if (receiver == "gameplay") {
        gameplay_.onCommand(std::move(tokens));
    } else if (receiver == "windows") {
        windowsCommand(tokens);
    }
}

void gcGame::windowsCommand(const std::deque<std::string>& tokens) {
    // Command texts come from data (the tutorial's step windows send theirs): one without a
    // window name is ignored.
    if (tokens.size() < 2) {
        return;
    }
    // For example "windows::open::Options" arrives here as {"open", "Options"} and shows Options;
    // any verb other than open or close is ignored, and tokens after the name are not read.
    const std::string& verb = tokens[0];
    if (verb == "open") {
        hub_->windows.show(tokens[1], false);
    } else if (verb == "close") {
        hideIfVisible(hub_->windows, tokens[1].c_str(), false);
    }
}

// ------------------------------------------------------------------------------------ navigation

void gcGame::hideOtherScreens(const std::string& name) {
    // For "Levels" this hides the Packs, Tutorial and Trophy pairs and leaves the Levels pair as
    // it is; a name matching no pair hides all four.
    for (const ScreenPair& pair : kScreenPairs) {
        if (name == pair.screen) {
            continue;
        }
        hideIfVisible(hub_->windows, pair.title, false);
        hideIfVisible(hub_->windows, pair.screen, false);
    }
}

void gcGame::showMenuBars() {
    // An open board is closed and its resources released before the menu bars come back over it.
    if (gameplay_.isActive()) {
        sendCommand("gameplay::close");
        gameplay_.releaseResources();
    }
    showBannerAd();
    JCWindowManager& windows = hub_->windows;
    windows.show("Back", true);
    windows.show("Sidebar", true);
    // These three bars are shown only when the window manager holds them; Back and Sidebar are
    // shown without that check.
    for (const char* bar : {"Sumie", "Stars", "Heart"}) {
        if (windows.find(bar) != nullptr) {
            windows.show(bar, true);
        }
    }
}

void gcGame::openPacks() {
    showAd("start_game");
    hideOtherScreens("Packs");
    showMenuBars();
    hub_->windows.show("Pack_Title", true);
    hub_->windows.show("Packs", true);
}

void gcGame::openLevels(bool immediate) {
    hideOtherScreens("Levels");
    showMenuBars();
    hub_->windows.show("Level_Title", immediate);
    hub_->windows.show("Levels", immediate);
}

void gcGame::openTrophies() {
    hideOtherScreens("Trophy");
    showMenuBars();
    hub_->windows.show("Trophy", false);
}

void gcGame::openTutorials() {
    hideOtherScreens("Tutorial");
    showMenuBars();
    hub_->windows.show("Tutorial", false);
}

void gcGame::hideMenuBars() {
    for (const char* bar : {"Back", "Sumie", "Stars", "Heart", "Sidebar"}) {
        hideIfVisible(hub_->windows, bar, true);
    }
}

void gcGame::hideLevelScreen(Closure<void()> closure) {
    JCWindowManager& windows = hub_->windows;
    for (const char* name : {"Back", "Level_Title", "Levels"}) {
        hideIfVisible(windows, name, true);
    }
    // The closure goes only to the first visible bar that is hidden, and it replaces that bar's
    // onHidden; later bars fade without it.
    bool handedOver = false;
    for (const char* bar : {"Sumie", "Stars", "Heart", "Sidebar"}) {
        JCWindow* window = windows.findVisible(bar);
        if (window == nullptr) {
            continue;
        }
        window->hide(true);
        if (!handedOver) {
            window->closures.onHidden = closure;
            handedOver = true;
        }
    }
    // No bar to wait for: the caller goes on now (it would otherwise wait for good under the fade
    // cover).
    if (!handedOver && closure) {
        closure();
    }
}

// ------------------------------------------------------------------------------------ resources

bool gcGame::activateMenuWindows() {
    // An active window in mid-transition is only marked for deactivation later; the others are
    // deactivated at once, each followed by a collect, and one more collect runs after the loop.
    for (JCWindow* window : hub_->windows.loaded) {
        if (!window->active) {
            continue;
        }
        if (window->inTransition) {
            window->deactivationDeferred = true;
        } else {
            window->deactivate();
            collect();
        }
    }
    collect();
    // Desktop only: the cursor's texture and the title windows are taken before the menu windows.
    if (desktop()) {
        if (QEL::G_SPRITE* sprite = cursor_.sprite()) {
            sprite->acquireTexture();
        }
        for (const char* name : kTitleWindows) {
            if (JCWindow* window = hub_->windows.find(name)) {
                window->activate();
            }
        }
    }
    // A name with no window in the manager is skipped.
    for (const char* name : kMenuWindows) {
        if (JCWindow* window = hub_->windows.find(name)) {
            window->activate();
        }
    }
    // Always reports success; a missing window does not count as a failure.
    return true;
}

// Lets go of the same names that activateMenuWindows takes, title windows first on the desktop,
// calling the manager's deactivate by name.
bool gcGame::deactivateMenuWindows() {
    if (desktop()) {
        for (const char* name : kTitleWindows) {
            hub_->windows.deactivate(name);
        }
    }
    for (const char* name : kMenuWindows) {
        hub_->windows.deactivate(name);
    }
    return true;
}
