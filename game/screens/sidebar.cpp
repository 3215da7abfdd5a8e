// The side bar of the menu screens.

#include "game/screens/sidebar.h"

#include <cstdio>

#include "engine/core/text.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/level_window.h"

namespace {

constexpr const char* kPackScreen = "Packs";
constexpr const char* kTrophyScreen = "Trophy";
constexpr const char* kTutorialScreen = "Tutorial";
constexpr const char* kTitle = "Title";
constexpr const char* kLevelsToPacksAd = "from_levels_to_packs";

bool editionFlag(gcAppContext& context, const char* key) {
    const JCProperty* property = context.edition().find(key);
    return property != nullptr && QEL::stringToBool(property->text());
}

}  // namespace

gcWindow_Sidebar::gcWindow_Sidebar() : context_(&menuContext()) {
    // The window manager has not adopted this window yet: the level list is found through the
    // context's manager.
    gcAppServices* hub = context_->services();
    JCWindow* levels = hub != nullptr ? hub->windows.find(gcWindow_Level::kName) : nullptr;
    if (levels == nullptr) {
        std::fprintf(stderr, "Sidebar: no \"Levels\" window loaded before it; its back button stays as loaded\n");
        return;
    }
    levels->closures.onShow = Closure<void()>::member<&gcWindow_Sidebar::onLevelsShow>(this);
    levels->closures.onHide = Closure<std::int32_t()>::member<&gcWindow_Sidebar::onLevelsHide>(this);
}

gcWindow_Sidebar::~gcWindow_Sidebar() = default;

bool gcWindow_Sidebar::visible(const char* windowName) const {
    return manager != nullptr && manager->findVisible(windowName) != nullptr;
}

void gcWindow_Sidebar::setBackButton(bool shown) {
    if (!context_->isMobilePlatform()) {
        return;
    }
    if (QEL::JC_GUI_OBJECT* button = gui->rootWidget->findById(kBack)) {
        button->setEnabled(shown);
        button->setVisibleTree(shown);
    }
}

void gcWindow_Sidebar::showAd(const std::string& placement) {
    gcAppServices* hub = context_->services();
    if (hub != nullptr && hub->game != nullptr) {
        hub->game->showAd(placement);
    }
}

void gcWindow_Sidebar::onLevelsShow() { setBackButton(true); }

std::int32_t gcWindow_Sidebar::onLevelsHide() {
    setBackButton(false);
    return 0;
}

void gcWindow_Sidebar::onShowStarted() { setBackButton(false); }

void gcWindow_Sidebar::hideMenuScreens(bool immediate) {
    if (manager == nullptr) {
        return;
    }
    for (const char* screen : kMenuScreens) {
        if (JCWindow* window = manager->findVisible(screen)) {
            window->hide(immediate);
        }
    }
}

std::int32_t gcWindow_Sidebar::onButtonClicked(std::int32_t id) {
    gcAppServices* hub = context_->services();
    gcGame* game = hub != nullptr ? hub->game : nullptr;
    if (manager == nullptr || game == nullptr) {
        return 0;
    }
    switch (id) {
        case kPacks:
            if (visible(kPackScreen)) {
                break;
            }
            if (editionFlag(*context_, "free") && visible(gcWindow_Level::kName)) {
                showAd(kLevelsToPacksAd);
            }
            hideMenuScreens(false);
            manager->show(kPackScreen, false);
            break;
        case kTrophies:
            if (visible(kTrophyScreen)) {
                break;
            }
            hideMenuScreens(false);
            game->openTrophies();
            break;
        case kOptions:
            manager->show("Options", false);
            break;
        case kBack:
            back();
            break;
        case kShop:
            manager->show("Shop", false);
            break;
        case kTutorials:
            if (visible(kTutorialScreen)) {
                break;
            }
            hideMenuScreens(false);
            game->openTutorials();
            break;
        case kOfferwall:
            manager->show("Offerwall", false);
            break;
        default:
            break;
    }
    return 0;
}

void gcWindow_Sidebar::back() {
    gcAppServices* hub = context_->services();
    if (hub == nullptr || manager == nullptr) {
        return;
    }
    if (JCWindow* levels = manager->findVisible(gcWindow_Level::kName)) {
        levels->hide(false);
        const JCPack* pack = hub->packs.currentPack();
        const bool tutorial = pack != nullptr && pack->group == JCPackList::kTutorialGroup;
        manager->show(tutorial ? kTutorialScreen : kPackScreen, false);
        return;
    }
    if (context_->isMobilePlatform()) {
        return;
    }
    JCWindow* fade = manager->show(gcGame::kFadeTransition, false);
    if (fade == nullptr) {
        returnToTitle();
        return;
    }
    fade->closures.onShown = Closure<void()>::member<&gcWindow_Sidebar::returnToTitle>(this);
}

void gcWindow_Sidebar::returnToTitle() {
    gcAppServices* hub = context_->services();
    if (hub == nullptr || manager == nullptr) {
        return;
    }
    hideMenuScreens(true);
    if (hub->game != nullptr) {
        hub->game->hideMenuBars();
    }
    manager->show(kTitle, false);
    if (JCWindow* fade = manager->find(gcGame::kFadeTransition)) {
        fade->hide(false);
        fade->closures.onShown = {};
    }
}
