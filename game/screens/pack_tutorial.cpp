// The tutorial pack list.
#include "game/screens/pack_tutorial.h"

#include <deque>
#include <string>

#include <pugixml.hpp>

#include "engine/core/text.h"
#include "engine/ui/label.h"
#include "engine/ui/page_number.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/screens/screens_context.h"

namespace {

// Makes the window creatable by its type name "TWindow_PackTutorial".
JS_WINDOW_TYPE_REGISTRAR<gcWindow_PackTutorial> registrar("TWindow_PackTutorial");

// Null when the context has no services; every caller checks it.
JCPackList* packList() {
    gcAppServices* services = screenContext().services();
    return services != nullptr ? &services->packs : nullptr;
}

}  // namespace

// The grid is a member added to the object list by address; the destructor takes it out again.
gcWindow_PackTutorial::gcWindow_PackTutorial() {
    grid.ownerDelegate = this;
    objects.add(&grid);
}

gcWindow_PackTutorial::~gcWindow_PackTutorial() {
    // The cards are the pack list's tutorial packs: they leave the grid without being deleted.
    const std::deque<JCPagesItem*> cards = grid.items;
    for (JCPagesItem* card : cards) {
        grid.removeItem(card);
    }
    objects.remove(&grid);
}

void gcWindow_PackTutorial::onLoadAttributes(const pugi::xml_node& element) {
    const pugi::xml_node pages = element.child("pages");
    indicatorId_ = QEL::readInt(pages.attribute("gui").value());
    if (pages) {
        grid.loadFile(pages.attribute("file").value());
    }
    grid.transform.parent = &placement.transform;
    grid.platformFlag = screenContext().isMobilePlatform();
    // Pages slide only on the mobile platforms, and only when the layout turns pages by its
    // indicator.
    grid.slideEffect.enabled = grid.platformFlag && grid.indicatorTurning;
    if (JCPackList* packs = packList()) {
        // Each tutorial pack is added by address, so the cards are the pack list's own packs.
        for (JCPack& pack : packs->group(JCPackList::kTutorialGroup)) {
            grid.addItem(&pack);
        }
    }
}

void gcWindow_PackTutorial::onGuiLoaded(const pugi::xml_node&) {
    grid.setPageNumber(gui->rootWidget->findWidget<QEL::JCGUI_PageNumber>(indicatorId_));
}

void gcWindow_PackTutorial::onBeforeShow() {
    if (manager != nullptr) {
        // The title comes up with the list; onHideStarted hides it again.
        manager->show(kTitleWindow, false);
    }
    refreshLessons();
}

void gcWindow_PackTutorial::refreshLessons() {
    gcAppServices* services = screenContext().services();
    if (services == nullptr) {
        return;
    }
    for (JCPagesItem* card : grid.items) {
        auto* pack = dynamic_cast<JCPack*>(card);
        const JCProperty* id = card->properties.find("gui_lessons");
        // A card that is not a pack, names no lessons label (empty text counts as none) or has no
        // loaded gui is left as it is.
        if (pack == nullptr || id == nullptr || id->text().empty() || card->gui == nullptr) {
            continue;
        }
        auto* label = card->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(id->intValue());
        if (label == nullptr) {
            continue;
        }
        // Every level is a lesson and one with a positive "stars" property counts as learnt: with
        // 3 levels of which 1 is starred, the learnt format gets 1 and 3.
        const auto lessons = static_cast<std::int32_t>(pack->levelCount());
        std::int32_t learnt = 0;
        for (std::size_t i = 0; i < pack->levelCount(); ++i) {
            const JCProperty* stars = pack->levelAt(i)->properties.find("stars");
            learnt += stars != nullptr && stars->intValue() > 0 ? 1 : 0;
        }
        const std::wstring format = services->strings.getWide(learnt > 0 ? "tutorial_lessons_learnt" : "tutorial_lessons");
        // 32 extra wide characters leave room for the numbers put into the format; the text is
        // then cut at the formatter's terminator.
        std::wstring text(format.size() + 32, L'\0');
        if (learnt > 0) {
            QEL::formatWide(text.data(), text.size(), format.c_str(), learnt, lessons);
        } else {
            QEL::formatWide(text.data(), text.size(), format.c_str(), lessons);
        }
        text.resize(std::char_traits<wchar_t>::length(text.c_str()));
        label->setPlainText(text);
        // The label becomes visible only once it has its text.
        label->visible = true;
    }
}

void gcWindow_PackTutorial::onShown() {
    grid.pageOnly = false;
    grid.rebuildDrawList();
}

void gcWindow_PackTutorial::onHideStarted() {
    // From the start of hiding only the current page is drawn again.
    grid.pageOnly = true;
    grid.rebuildDrawList();
    if (JCWindow* title = manager != nullptr ? manager->findVisible(kTitleWindow) : nullptr) {
        title->hide(false);
    }
}

void gcWindow_PackTutorial::onItemClicked(JCPagesItem* item) {
    // The window hides only if it is up; the rest runs either way.
    if (shown) {
        hide(false);
    }
    JCPackList* packs = packList();
    const JCProperty* name = item != nullptr ? item->properties.find("name") : nullptr;
    if (packs != nullptr && name != nullptr) {
        JCPack* pack = packs->findPack(name->text(), JCPackList::kNormalGroup);
        if (pack == nullptr) {
            pack = packs->findPack(name->text(), JCPackList::kTutorialGroup);
        }
        if (pack != nullptr) {
            // The pack list selects by level id ("<folder>.<level>"): the pack's own current level
            // keeps its place; without one the pack is selected without a level of its own.
            const std::string prefix = pack->folder + ".";
            const JCProperty* level = pack->currentLevel != nullptr ? pack->currentLevel->properties.find("name") : nullptr;
            // With folder "basics", a current level "basics.3" is kept, while a level of another
            // folder, or none, selects just "basics.".
            const bool ownLevel = level != nullptr && level->text().starts_with(prefix);
            packs->selectLevel(ownLevel ? level->text() : prefix);
        }
    }
    if (gcGame* game = screenGame()) {
        // The level list opens even when no pack was found or selected.
        game->openLevels(false);
    }
}
