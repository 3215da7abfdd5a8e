#pragma once
// The profile list ("Players"): every profile's name in a list box, with buttons to add a profile
// (through the name entry "Players_EditBox"), delete the selected one (after "Players_Confirm_Del"
// asks, showing the name) and make the selected one current, which closes the window. The list
// holds at most its MAX_ROW rows: that is the profile limit, and add is disabled (frame 4) there.
// Closing the window shows "Title" again.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/window.h"

namespace QEL {
class JC_GUI_BUTTON5;
class JC_GUI_LISTBOX;
}  // namespace QEL

class gcWindow_Players : public JCWindow {
public:
    static constexpr std::int32_t kListId = 4;
    static constexpr std::int32_t kAddId = 5;
    static constexpr std::int32_t kDeleteId = 6;
    static constexpr std::int32_t kSelectId = 8;
    // The longest name the entry takes.
    static constexpr std::int32_t kNameLength = 15;

    ~gcWindow_Players() override;

    void onGuiLoaded(const pugi::xml_node& gui) override;
    // The list filled, the current profile selected, both buttons brought up to date.
    void onShowStarted() override;
    void onHidden() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    // The steps of a show, open for the buttons' results.
    void fillList();
    void selectCurrent();
    void updateDeleteButton();
    void updateAddButton();
    bool atLimit() const;

    // The name entry's answer: a new profile (current only when it is the first one).
    void onAddResult(bool accepted, const std::wstring& name);
    // The name entry's validator: no profile has the name yet.
    bool nameFree(const std::wstring& name);
    // The deletion's answer.
    void onDeleteResult(bool yes);

    QEL::JC_GUI_LISTBOX* list = nullptr;         // widget 4, in the tree
    QEL::JC_GUI_BUTTON5* addButton = nullptr;    // widget 5
    QEL::JC_GUI_BUTTON5* deleteButton = nullptr; // widget 6

    // The list shows each name as the title does (shownPlayerName); these go by the profile's name.
    void selectName(const std::wstring& name);
    // The profile name of the selected row; empty when none is selected.
    std::wstring selectedName() const;

private:
    // The name "Players_Confirm_Del" asked about.
    std::wstring pendingDelete_;
    // The profile name of each row, in row order.
    std::vector<std::wstring> rowNames_;
};
