#pragma once
// The help windows: pages of cards the player turns. Both kinds embed a paged grid whose cards
// (plain cards, their labels localised) come from the pages document named by the description's
// "pages" child ("file"; "gui" is the id of the page indicator widget). Pages turn through the
// indicator; dragging turns them only on the mobile platforms.
//
// gcWindow_Help ("GG_WINDOW_HELP") is a plain paged help window: button 2 closes it.
// gcWindow_HelpEx ("TWindow_HelpEx") is the help menu ("Help") and its topic windows
// ("Help_Solving", "Help_Gameplay", "Help_TipsTricks"): its settings name the widget ids of the
// buttons that lead to the topics, back to the options ("gui_close") and, in the topic windows,
// back to the menu ("gui_back"). A card of "Help_Solving" leads to the tutorial list.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/property_map.h"
#include "engine/ui/pages.h"
#include "engine/ui/window.h"

// What both help windows share: the grid in the window's object list, its document and indicator.
class gcHelpPagesWindow : public JCWindow, public JIPagesDelegate {
public:
    gcHelpPagesWindow();
    // The grid leaves the object list before it goes (it deletes its own cards).
    ~gcHelpPagesWindow() override;

    // The "pages" child: the grid reads its "file"; drag turning only on the mobile platforms.
    void onLoadAttributes(const pugi::xml_node& element) override;
    // The widget of the "pages" child's "gui" id becomes the grid's page indicator.
    void onGuiLoaded(const pugi::xml_node& gui) override;
    // A plain card, its labels localised through the game's strings.
    JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index) override;

    JCPages grid;

private:
    std::int32_t indicatorId_ = 0;
};

class gcWindow_Help : public gcHelpPagesWindow {
public:
    static constexpr std::int32_t kCloseId = 2;

    std::int32_t onButtonClicked(std::int32_t id) override;
};

class gcWindow_HelpEx : public gcHelpPagesWindow {
public:
    static constexpr const char* kMenuWindow = "Help";
    static constexpr const char* kSolvingWindow = "Help_Solving";
    static constexpr const char* kGameplayWindow = "Help_Gameplay";
    static constexpr const char* kTipsWindow = "Help_TipsTricks";
    static constexpr const char* kOptionsWindow = "Options";
    static constexpr const char* kTutorialsFade = "Fade_Transition";

    // The settings' "key"/"value" children.
    void onLoadSettings(const pugi::xml_node& settings) override;
    // The first settings button the id matches hides this window and shows its target.
    std::int32_t onButtonClicked(std::int32_t id) override;
    // In "Help_Solving" a card fades to the tutorial list.
    void onItemClicked(JCPagesItem* item) override;

    // The window a button of that id leads to; empty for none. A key missing from the settings
    // matches no id.
    std::string targetOf(std::int32_t id) const;

    JCPropertyMap settings;

private:
    std::optional<std::int32_t> settingsId(const char* key) const;
    static void onFadeShown(void* window);
};
