// The help windows.
#include "game/screens/help.h"

#include <pugixml.hpp>

#include "engine/core/text.h"
#include "engine/ui/page_number.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/screens_context.h"

namespace {

JS_WINDOW_TYPE_REGISTRAR<gcWindow_HelpEx> registrar("TWindow_HelpEx");

struct Target {
    const char* key;
    const char* window;
};

// In the order a button id is compared with them.
constexpr Target kTargets[] = {
    {"gui_solving", gcWindow_HelpEx::kSolvingWindow},   {"gui_gameplay", gcWindow_HelpEx::kGameplayWindow},
    {"gui_tips", gcWindow_HelpEx::kTipsWindow},         {"gui_close", gcWindow_HelpEx::kOptionsWindow},
    {"gui_back", gcWindow_HelpEx::kMenuWindow},
};

void hideIfVisible(JCWindowManager* windows, const char* name) {
    // Only a visible window is hidden. A null manager or a window that is not visible is left
    // alone.
    if (JCWindow* window = windows != nullptr ? windows->findVisible(name) : nullptr) {
        window->hide(true);
    }
}

}  // namespace

// ------------------------------------------------------------------------------------ the grid

gcHelpPagesWindow::gcHelpPagesWindow() {
    // The grid reports to this window as its delegate, is positioned relative to the window, and
    // joins the object list that the destructor removes it from again.
    grid.ownerDelegate = this;
    grid.transform.parent = &placement.transform;
    objects.add(&grid);
}

gcHelpPagesWindow::~gcHelpPagesWindow() { objects.remove(&grid); }

void gcHelpPagesWindow::onLoadAttributes(const pugi::xml_node& element) {
    const pugi::xml_node pages = element.child("pages");
    if (!pages) {
        return;
    }
    // The indicator id is only stored here. The widget is looked up in onGuiLoaded, once the gui
    // exists.
    indicatorId_ = QEL::readInt(pages.attribute("gui").value());
    grid.loadFile(pages.attribute("file").value());
    grid.platformFlag = screenContext().isMobilePlatform();
    // Drag sliding needs both the mobile platform and the grid's indicatorTurning flag.
    grid.slideEffect.enabled = grid.platformFlag && grid.indicatorTurning;
}

void gcHelpPagesWindow::onGuiLoaded(const pugi::xml_node&) {
    grid.setPageNumber(gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(indicatorId_));
}

JCPagesItem* gcHelpPagesWindow::createItem(const pugi::xml_node& element, std::int32_t index) {
    gcAppServices* services = screenContext().services();
    // Without app services the card gets no string table.
    return new JCPagesItem(element, index, services != nullptr ? &services->strings : nullptr);
}

// ------------------------------------------------------------------------------------ plain help

std::int32_t gcWindow_Help::onButtonClicked(std::int32_t id) {
    if (id == kCloseId) {
        hide(false);
    }
    return 0;
}

// ------------------------------------------------------------------------------------ help menu

void gcWindow_HelpEx::onLoadSettings(const pugi::xml_node& element) { settings.loadXml(element); }

std::optional<std::int32_t> gcWindow_HelpEx::settingsId(const char* key) const {
    const JCProperty* value = settings.find(key);
    // An empty value counts as missing, so that key matches no button id.
    if (value == nullptr || value->text().empty()) {
        return std::nullopt;
    }
    return value->intValue();
}

std::string gcWindow_HelpEx::targetOf(std::int32_t id) const {
    for (const Target& target : kTargets) {
        // An empty optional never equals an id, so missing keys are skipped. The order of kTargets
        // settles shared ids: with "gui_close" and "gui_back" both 4, button 4 leads to "Options".
        if (settingsId(target.key) == id) {
            return target.window;
        }
    }
    return std::string();
}

std::int32_t gcWindow_HelpEx::onButtonClicked(std::int32_t id) {
    const std::string target = targetOf(id);
    if (target.empty()) {
        return 0;
    }
    // This window hides before its target is shown.
    hide(false);
    if (manager != nullptr) {
        manager->show(target, false);
    }
    return 0;
}

void gcWindow_HelpEx::onItemClicked(JCPagesItem*) {
    // Only the "Help_Solving" instance reacts to cards, and every card there does the same thing.
    if (name != kSolvingWindow || manager == nullptr) {
        return;
    }
    JCWindow* fade = manager->show(kTutorialsFade, false);
    if (fade == nullptr) {
        return;
    }
    // The closure carries this window as its object; onFadeShown receives it back as its argument.
    fade->closures.onShown = Closure<void()>(this, &gcWindow_HelpEx::onFadeShown);
}

void gcWindow_HelpEx::onFadeShown(void* window) {
    // The callback is static, so the help window arrives as the untyped object of the closure.
    auto* self = static_cast<gcWindow_HelpEx*>(window);
    JCWindowManager* windows = self->manager;
    JCWindow* fade = windows->find(kTutorialsFade);
    if (fade != nullptr) {
        // The shared fade's callback is cleared first, so later shows of that fade do not open the
        // tutorials again.
        fade->closures.onShown = Closure<void()>();
    }
    // The menu, the title and this window hide under the cover, the tutorials open, and only then
    // does the fade hide to reveal them.
    hideIfVisible(windows, "GP_Menu");
    hideIfVisible(windows, "Title");
    self->hide(false);
    if (gcGame* game = screenGame()) {
        game->openTutorials();
    }
    if (fade != nullptr) {
        fade->hide(false);
    }
}
