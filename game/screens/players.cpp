/*
 * The profile window: its list box shows each profile's display name while rowNames_ keeps the
 * real name at the same index, and every selection, deletion and choice goes through that parallel
 * vector. Each show rebuilds the rows from the player manager, selects the current profile and
 * sets both buttons. Adding runs through the name-entry window with nameFree as validator and
 * onAddResult as answer; deleting records the name in pendingDelete_ before the confirmation
 * window calls onDeleteResult. After a successful add or delete the list is rebuilt, reselected,
 * the buttons updated and all data saved through the game.
 */
#include "game/screens/players.h"

#include "engine/ui/button.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/linebox.h"
#include "engine/ui/listbox.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/confirm_ex.h"
#include "game/screens/screens_context.h"
#include "game/screens/title.h"

#include <algorithm>

namespace {

const JS_WINDOW_TYPE_REGISTRAR<gcWindow_Players> kRegistrar("GG_WINDOW_PLAYERS");

// Looked up on each call and never stored, so the window always reaches the context current at
// that moment.
gcAppServices& hub() { return *screenContext().services(); }

// Does nothing when there is no game yet.
void saveAll() {
    if (gcGame* game = hub().game) {
        game->saveAll();
    }
}

}  // namespace

gcWindow_Players::~gcWindow_Players() = default;

void gcWindow_Players::onGuiLoaded(const pugi::xml_node&) {
    // Any of these may be null; every later use checks before touching them.
    list = gui->rootWidget->findWidget<QEL::JC_GUI_LISTBOX>(kListId);
    addButton = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kAddId);
    deleteButton = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kDeleteId);
}

void gcWindow_Players::onShowStarted() {
    fillList();
    selectCurrent();
    updateDeleteButton();
    updateAddButton();
}

void gcWindow_Players::onHidden() { hub().windows.show("Title", false); }

void gcWindow_Players::fillList() {
    if (list == nullptr) {
        return;
    }
    // The old selection index could point at a different or missing row after the rebuild, so it
    // is reset to none.
    list->rows.clear();
    list->selection = -1;
    rowNames_.clear();
    for (const std::wstring& name : hub().players.playerNames()) {
        // Names past the list's capacity are left out: with maximumRows 5 and 7 profiles only the
        // first 5 appear.
        if (list->rows.size() >= list->maximumRows) {
            break;
        }
        list->rows.push_back(shownPlayerName(name));
        rowNames_.push_back(name);
    }
}

void gcWindow_Players::selectName(const std::wstring& playerName) {
    // A name not among the rows, such as one past the capacity, leaves the selection as it was.
    const auto row = std::find(rowNames_.begin(), rowNames_.end(), playerName);
    if (list != nullptr && row != rowNames_.end()) {
        list->selection = static_cast<std::int32_t>(row - rowNames_.begin());
    }
}

std::wstring gcWindow_Players::selectedName() const {
    const bool selected = list != nullptr && list->selectedText() != nullptr;
    // A selection of -1 cast to size_t becomes the largest value, so the bounds test rejects it as
    // well.
    return selected && static_cast<std::size_t>(list->selection) < rowNames_.size()
               ? rowNames_[static_cast<std::size_t>(list->selection)]
               : std::wstring();
}

void gcWindow_Players::selectCurrent() {
    const JCPlayerManager& players = hub().players;
    // With no current profile the first row is selected.
    if (list == nullptr || players.empty()) {
        return;
    }
    const JCPlayer* current = players.current();
    if (current != nullptr) {
        selectName(current->name());
    } else {
        list->selection = 0;
    }
}

void gcWindow_Players::updateDeleteButton() {
    if (deleteButton != nullptr) {
        const bool selected = list != nullptr && list->selectedText() != nullptr;
        deleteButton->setState(selected ? QEL::JC_GUI_BUTTON5::NORMAL : QEL::JC_GUI_BUTTON5::DISABLED);
    }
}

// A missing list counts as full, which keeps adding disabled.
bool gcWindow_Players::atLimit() const { return list == nullptr || list->rows.size() >= list->maximumRows; }

void gcWindow_Players::updateAddButton() {
    if (addButton != nullptr) {
        addButton->setState(atLimit() ? QEL::JC_GUI_BUTTON5::DISABLED : QEL::JC_GUI_BUTTON5::NORMAL);
    }
}

std::int32_t gcWindow_Players::onButtonClicked(std::int32_t id) {
    JCWindowManager& windows = hub().windows;
    switch (id) {
        case kAddId: {
            // A profile past the list's limit could never be listed, chosen or deleted here.
            if (atLimit()) {
                return 0;
            }
            auto* entry = dynamic_cast<JCWindow_Editbox*>(windows.show("Players_EditBox", false));
            if (entry == nullptr) {
                return 0;
            }
            entry->result = Closure<void(bool, const std::wstring&)>::member<&gcWindow_Players::onAddResult>(this);
            entry->validator = Closure<bool(const std::wstring&)>::member<&gcWindow_Players::nameFree>(this);
            if (entry->lineBox != nullptr) {
                // Caps typed names at kNameLength (15) characters.
                entry->lineBox->maxLength = kNameLength;
            }
            return 0;
        }
        case kDeleteId: {
            if (list == nullptr || list->selectedText() == nullptr) {
                return 0;
            }
            auto* confirm = dynamic_cast<gcWindow_ConfirmEx*>(windows.show("Players_Confirm_Del", false));
            if (confirm == nullptr) {
                return 0;
            }
            // Stored now so the answer deletes the name the question showed, even if the selection
            // changes before the player answers.
            pendingDelete_ = selectedName();
            confirm->boolResult = Closure<void(bool)>::member<&gcWindow_Players::onDeleteResult>(this);
            confirm->setExtraText(shownPlayerName(pendingDelete_));
            return 0;
        }
        case kSelectId: {
            // The window closes before the profile changes, so the refresh that follows the change
            // no longer finds it visible.
            if (JCWindow* self = windows.findVisible(name)) {
                self->hide(false);
            }
            if (list != nullptr && list->selectedText() != nullptr) {
                // Copied: the selection's change refreshes the windows, this list among them.
                const std::wstring chosen = selectedName();
                hub().players.selectByName(chosen);
            }
            return 0;
        }
        default:
            return 0;
    }
}

bool gcWindow_Players::nameFree(const std::wstring& candidate) { return hub().players.findByName(candidate) == nullptr; }

void gcWindow_Players::onAddResult(bool accepted, const std::wstring& newName) {
    gcGame* game = hub().game;
    // The limit is checked again because the list may have filled between the question and its
    // answer.
    if (!accepted || game == nullptr || atLimit()) {
        return;
    }
    // A null result means no profile was created, so the list and saved data stay untouched.
    if (game->createPlayer(newName) == nullptr) {
        return;
    }
    fillList();
    // The new profile's row becomes the selection.
    selectName(newName);
    updateDeleteButton();
    updateAddButton();
    saveAll();
}

void gcWindow_Players::onDeleteResult(bool yes) {
    // The name the question showed: the one the player agreed to delete.
    const std::wstring doomed = std::move(pendingDelete_);
    pendingDelete_.clear();
    gcGame* game = hub().game;
    // An empty name means no question is pending, for example when an answer arrives a second
    // time.
    if (!yes || doomed.empty() || list == nullptr || list->selectedText() == nullptr || game == nullptr) {
        return;
    }
    if (!game->removePlayer(doomed)) {
        return;
    }
    fillList();
    // The deleted row is gone, so the selection moves back to the current profile.
    selectCurrent();
    updateDeleteButton();
    updateAddButton();
    saveAll();
}
