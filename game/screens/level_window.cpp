// The level list window and the marking of its level cards.

#include "game/screens/level_window.h"

#include <cstdio>

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"

namespace {

constexpr const char* kNoLifeConfirm = "confirm_health_is_empty";
constexpr const char* kShop = "Shop";
constexpr const char* kCannotStartNotice = "level_cannot_start";
constexpr const char* kLevelTitle = "Level_Title";
// The bars of the level screen, in the order gcGame::hideLevelScreen hands its closure over.
constexpr const char* kBars[] = {"Sumie", "Stars", "Heart", "Sidebar"};

// The widget id a card's property names; false when the card has no such property.
bool widgetId(const JCPagesItem& card, const char* key, std::int32_t& id) {
    const JCProperty* property = card.properties.find(key);
    if (property == nullptr) {
        return false;
    }
    id = property->intValue();
    return true;
}

void showPart(JCPagesItem& card, const char* key, bool visible) {
    std::int32_t id = 0;
    if (widgetId(card, key, id)) {
        // A card without the key keeps that part as it is.
        card.setGuiVisible(id, visible);
    }
}

std::int32_t intProperty(const JCPagesItem& card, const char* key) {
    const JCProperty* property = card.properties.find(key);
    // A missing property reads as 0, so a card without "is_open" counts as closed and one without
    // "stars" as unsolved.
    return property != nullptr ? property->intValue() : 0;
}

QEL::JC_GUI_OBJECT* cardWidget(JCPagesItem& card, const char* key, std::int32_t offset = 0) {
    std::int32_t id = 0;
    if (card.gui == nullptr || !widgetId(card, key, id)) {
        return nullptr;
    }
    // The offset addresses widgets that follow a base id: with "gui_star" 20, the three stars are
    // widgets 20, 21 and 22.
    return card.gui->rootWidget->findById(id + offset);
}

bool isTutorialPack(const JCPackList& packs) {
    const JCPack* pack = packs.currentPack();
    return pack != nullptr && pack->group == JCPackList::kTutorialGroup;
}

}  // namespace

// ------------------------------------------------------------------------------------ card marking

void refreshLevelCards(JCPages& grid) {
    // Example: for cards open, open, closed, open, the third card ends the search and the second
    // gets the mark. The fourth card is open but is never marked.
    bool marking = true;
    JCPagesItem* previous = nullptr;
    for (JCPagesItem* card : grid.items) {
        const bool open = intProperty(*card, "is_open") != 0;
        const std::int32_t stars = intProperty(*card, "stars");
        // "gui_active" is hidden on every card below; the mark of the previous card, once shown,
        // stays because that card has been passed already. The first closed card ends the
        // search even without an open card before it: a closed card is never the next to play.
        if (!open && marking) {
            marking = false;
            if (previous != nullptr) {
                showPart(*previous, "gui_active", true);
            }
        }
        showPart(*card, "gui_open", open);
        showPart(*card, "gui_close", !open);
        showPart(*card, "gui_active", false);
        showPart(*card, "gui_number", open);
        // A widget of another type is skipped.
        if (auto* number = dynamic_cast<QEL::JC_GUI_WLABEL*>(cardWidget(*card, "gui_number"))) {
            const JCProperty* value = card->properties.find("number");
            // A card without "number" gets an empty label.
            number->setPlainText(QEL::utf8ToWide(value != nullptr ? value->text() : std::string()));
        }
        for (std::int32_t k = 0; k < 3; ++k) {
            if (auto* star = dynamic_cast<QEL::JC_GUI_IMAGE*>(cardWidget(*card, "gui_star", k))) {
                // Example: with stars 2, k 0 and 1 show the earned half and k 2 shows the empty
                // one.
                star->showTextureHalf(k < stars);
            }
        }
        // An open card shows exactly one of picture and blank; a closed card hides both. A
        // negative star count counts as unsolved.
        showPart(*card, "gui_picture", open && stars > 0);
        showPart(*card, "gui_blank", open && stars <= 0);
        previous = card;
    }
}

// ------------------------------------------------------------------------------------ the window

gcWindow_Level::gcWindow_Level() : context_(&screenContext()) {}

gcWindow_Level::~gcWindow_Level() {
    // The grid is only removed from the object list, never deleted, because its pack owns it.
    if (levelGrid != nullptr) {
        objects.remove(levelGrid);
    }
}

void gcWindow_Level::onLoadSettings(const pugi::xml_node& element) { settings.loadXml(element); }

void gcWindow_Level::onBeforeShow() {
    gcAppServices* hub = context_->services();
    JCPack* pack = hub != nullptr ? hub->packs.currentPack() : nullptr;
    // Without a current pack the window shows with no grid borrowed, and any grid kept from before
    // stays as it was.
    if (pack == nullptr) {
        return;
    }
    // A grid still borrowed from another pack (shown again before it hid) goes back first.
    if (levelGrid != nullptr && levelGrid != &pack->levels) {
        objects.remove(levelGrid);
    }
    levelGrid = &pack->levels;
    // Making this window the delegate routes card clicks to onItemClicked. The grid is also placed
    // relative to the window.
    levelGrid->ownerDelegate = this;
    levelGrid->transform.parent = &placement.transform;
    // This is the same sliding rule as in the help windows: mobile platform and indicatorTurning.
    levelGrid->slideEffect.enabled = context_->isMobilePlatform() && levelGrid->indicatorTurning;
    if (const JCProperty* id = settings.find("gui_pagination")) {
        levelGrid->setPageNumber(gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(id->intValue()));
    }
    levelGrid->open();
    // pageOnly stays set while the window comes in. onShown clears it and onHideStarted sets it
    // again, and the draw list is rebuilt after each change.
    levelGrid->pageOnly = true;
    levelGrid->rebuildDrawList();
    refreshLevelCards(*levelGrid);
    if (const JCProperty* id = settings.find("gui_title")) {
        if (auto* title = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id->intValue())) {
            // hub is not null here, since the pack was found through it. The pack's folder serves
            // as the string-table key of the title.
            title->setPlainText(hub->strings.getWide(pack->folder));
        }
    }
    objects.remove(levelGrid);  // never twice in the list
    objects.add(levelGrid);
}

void gcWindow_Level::onShown() {
    if (levelGrid != nullptr) {
        levelGrid->pageOnly = false;
        levelGrid->rebuildDrawList();
    }
}

void gcWindow_Level::onHideStarted() {
    if (manager != nullptr) {
        // A visible level title window hides together with the list.
        if (JCWindow* title = manager->findVisible(kLevelTitle)) {
            title->hide(false);
        }
    }
    if (levelGrid != nullptr) {
        levelGrid->pageOnly = true;
        levelGrid->rebuildDrawList();
    }
}

void gcWindow_Level::onHidden() {
    if (levelGrid != nullptr) {
        // levelGrid is kept after removal, so the next onBeforeShow can compare it with the
        // current pack's grid.
        objects.remove(levelGrid);
    }
}

void gcWindow_Level::onRefresh() {
    if (levelGrid != nullptr) {
        // The cards are re-marked, for example after a level was solved or opened.
        refreshLevelCards(*levelGrid);
    }
}

void gcWindow_Level::onItemClicked(JCPagesItem* item) {
    gcAppServices* hub = context_->services();
    if (item == nullptr || hub == nullptr || manager == nullptr) {
        return;
    }
    // Tutorial packs skip both the profile check and the life check.
    if (!isTutorialPack(hub->packs)) {
        const auto* player = dynamic_cast<const gcPlayer*>(hub->players.current());
        // Without a profile no level is started: there is nobody to play it for.
        if (player == nullptr) {
            return;
        }
        if (player->health().lives() <= 0) {
            if (auto* confirm = dynamic_cast<JCWindow_Confirm*>(manager->show(kNoLifeConfirm, false))) {
                // The int callback is cleared, so only the yes/no answer reaches this window.
                confirm->intResult = {};
                confirm->boolResult = Closure<void(bool)>::member<&gcWindow_Level::onShopOffer>(this);
            }
            return;
        }
    }
    if (intProperty(*item, "is_open") == 0) {
        return;
    }
    const JCProperty* name = item->properties.find("name");
    selectedLevel = name != nullptr ? name->text() : std::string();
    JCWindow* fade = manager->show(gcGame::kFadeTransition, false);
    if (fade == nullptr) {
        onFadeShown();  // no cover to wait for
        return;
    }
    // The closure stays on the shared fade until onFadeShown clears it.
    fade->closures.onShown = Closure<void()>::member<&gcWindow_Level::onFadeShown>(this);
}

void gcWindow_Level::onShopOffer(bool yes) {
    if (yes && manager != nullptr) {
        manager->show(kShop, false);
    }
}

void gcWindow_Level::onFadeShown() {
    if (manager != nullptr) {
        if (JCWindow* fade = manager->find(gcGame::kFadeTransition)) {
            // Cleared so that later shows of the shared fade do not start a level again.
            fade->closures.onShown = {};
        }
    }
    gcAppServices* hub = context_->services();
    if (hub == nullptr || hub->game == nullptr) {
        return;
    }
    // The game calls onLevelScreenHidden once the first bar has hidden, or at once when none was
    // visible.
    hub->game->hideLevelScreen(Closure<void()>::member<&gcWindow_Level::onLevelScreenHidden>(this));
}

void gcWindow_Level::onStartFailedUncovered() {
    gcAppServices* hub = context_->services();
    if (hub == nullptr || hub->game == nullptr) {
        return;
    }
    if (JCWindow* fade = hub->windows.find(gcGame::kFadeTransition)) {
        // The hide callback is cleared so that it runs only once.
        fade->closures.onHidden = {};
    }
    backAfterFailedStart();
}

void gcWindow_Level::backAfterFailedStart() {
    gcAppServices* hub = context_->services();
    if (hub == nullptr || hub->game == nullptr) {
        return;
    }
    // The level list opens first, and the notice is then shown over it.
    hub->game->openLevels(true);
    hub->windows.show(kCannotStartNotice, false);
}

void gcWindow_Level::onLevelScreenHidden() {
    gcAppServices* hub = context_->services();
    if (hub == nullptr || hub->game == nullptr) {
        return;
    }
    JCWindowManager& windows = hub->windows;
    // The hand-over closure is ours on whichever bar received it: it must not start the level
    // again at that bar's next hide.
    const Closure<void()> ours = Closure<void()>::member<&gcWindow_Level::onLevelScreenHidden>(this);
    for (const char* bar : kBars) {
        if (JCWindow* window = windows.find(bar)) {
            // Closures are compared by object and function. A closure set by anyone else is left
            // in place.
            if (window->closures.onHidden.object == ours.object && window->closures.onHidden.function == ours.function) {
                window->closures.onHidden = {};
            }
        }
    }
    const bool started = hub->game->startLevel(selectedLevel);
    JCWindow* fade = windows.findVisible(gcGame::kFadeTransition);
    if (!started) {
        // The bars are still closing in this frame: the list and its bars come back once the
        // cover has gone.
        std::fprintf(stderr, "Levels: the level \"%s\" cannot start\n", selectedLevel.c_str());
        if (fade == nullptr) {
            backAfterFailedStart();
            return;
        }
        // The list returns in onStartFailedUncovered, after the cover has hidden.
        fade->closures.onHidden = Closure<void()>::member<&gcWindow_Level::onStartFailedUncovered>(this);
        fade->hide(false);
        return;
    }
    if (fade != nullptr) {
        fade->hide(false);
    }
    // Every active loaded window is deactivated. A window that is mid-transition is only flagged
    // to deactivate later instead of at once.
    for (JCWindow* window : windows.loaded) {
        if (!window->active) {
            continue;
        }
        if (window->inTransition) {
            window->deactivationDeferred = true;
        } else {
            window->deactivate();
        }
    }
    if (QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository) {
        // The repository is collected only after all the windows have been deactivated.
        repository->collect();
    }
}
