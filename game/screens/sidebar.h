#pragma once
// The side bar ("Sidebar") beside the menu screens: packs, trophies, options, back, shop,
// tutorials and the offer wall. It switches between the menu screens by hiding the others and
// showing the chosen one, and owns the way back: from the level list to the pack (or tutorial)
// list, from any other menu screen to the title through the fade cover (desktop only).

#include <cstdint>
#include <string>

#include "engine/ui/window.h"

class gcAppContext;

class gcWindow_Sidebar : public JCWindow {
public:
    static constexpr const char* kType = "WindowSidebar";
    static constexpr const char* kName = "Sidebar";

    static constexpr std::int32_t kPacks = 2;
    static constexpr std::int32_t kTrophies = 3;
    static constexpr std::int32_t kOptions = 4;
    static constexpr std::int32_t kBack = 5;
    static constexpr std::int32_t kShop = 6;
    static constexpr std::int32_t kTutorials = 8;
    static constexpr std::int32_t kOfferwall = 9;

    // The menu screens, in the order they are hidden.
    static constexpr const char* kMenuScreens[] = {"Pack_Title", "Packs",          "Level_Title", "Levels",
                                                   "Tutorial_Title", "Tutorial", "Trophy_Title", "Trophy"};

    // Puts the back button's show and hide closures on the loaded "Levels" window, which the
    // window list names before the side bar; without it they are left out (and a line says so).
    gcWindow_Sidebar();
    ~gcWindow_Sidebar() override;

    // On the mobile platforms the back button goes whenever the bar itself shows.
    void onShowStarted() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    // Hides every menu screen that is in the visible stack, in the order above.
    void hideMenuScreens(bool immediate);
    // Back: the level list returns to the tutorial list (tutorial pack) or the pack list; any
    // other screen, on the desktop, fades to the title. On the mobile platforms only the level
    // list goes back.
    void back();
    // Under the fade cover: the menu screens and bars go, the title comes.
    void returnToTitle();

    // The closures on "Levels": on the mobile platforms the back button shows while the level
    // list shows. The hide closure answers what the hide would have answered itself (0).
    void onLevelsShow();
    std::int32_t onLevelsHide();

protected:
    // The game's ad for the placement.
    virtual void showAd(const std::string& placement);

private:
    void setBackButton(bool shown);
    bool visible(const char* name) const;
    gcAppContext* context_;
};
