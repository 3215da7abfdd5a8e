#pragma once
// The level list ("Levels"): the current pack's levels as cards on the pack's own paged grid. Each
// card shows whether the level is open, its number, its stars, and which level is to be played
// next; a solved level shows its picture small, an unsolved one its size. A click on an open card
// starts that level under the fade cover, unless the player has no life left in a normal pack:
// then the player is offered the shop.
//
// The grid belongs to the pack; the window only borrows it while it is shown.

#include <cstdint>
#include <string>

#include "engine/core/property_map.h"
#include "engine/ui/pages.h"
#include "engine/ui/window.h"
#include "game/screens/screens_context.h"

class gcAppContext;

// Marks every level card of the grid from its properties, in order:
//  - "gui_open" shown and "gui_close" hidden for an open level ("is_open"), the reverse for a
//    closed one; "gui_number" shown with the card's "number" only when open;
//  - "gui_active" shown only on the last open card before the first closed one (none when
//    every card is open or the first one is closed);
//  - the three star images from "gui_star" on show the earned (right) half of their texture for
//    each of the level's "stars", the empty (left) half for the rest;
//  - "gui_picture" (the level's picture) shown for an open solved level (a star or more) and
//    "gui_blank" (the blank card with the level's size) for an open unsolved one.
// A card without one of these ids keeps that part as it is.
void refreshLevelCards(JCPages& grid);

class gcWindow_Level : public JCWindow, public JIPagesDelegate {
public:
    static constexpr const char* kType = "GG_WINDOW_LEVEL";
    static constexpr const char* kName = "Levels";

    gcWindow_Level();
    // Gives the borrowed grid back first (the pack deletes it, not the window).
    ~gcWindow_Level() override;

    // "settings" key/value children: "gui_pagination" (the page indicator's widget id),
    // "gui_title" (the label that shows the pack's title).
    void onLoadSettings(const pugi::xml_node& settings) override;
    // Borrows the current pack's grid, attaches the page indicator, opens the cards, marks them
    // and takes the grid into the object list. Nothing is borrowed without a current pack.
    void onBeforeShow() override;
    void onShown() override;
    void onHideStarted() override;
    // The grid goes back to its pack (out of the object list, not deleted).
    void onHidden() override;
    void onRefresh() override;
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }

    // The pack's grid already holds the level cards: the window makes none.
    JCPagesItem* createItem(const pugi::xml_node&, std::int32_t) override { return nullptr; }
    // No life left in a normal pack: "confirm_health_is_empty" (yes opens "Shop"). An open card:
    // the fade cover, then the level starts. A closed card: nothing.
    void onItemClicked(JCPagesItem* item) override;

    // The level start once the fade cover is up: the level screen and its bars hide, and the
    // level starts when the first bar has hidden (at once when none was visible).
    void onFadeShown();
    // Starts the selected level, drops the cover, releases the menu windows' resources and clears
    // the hand-over closure from the bar that ran it. A level that cannot start brings the level
    // list back with the notice "level_cannot_start" instead of leaving an empty screen.
    void onLevelScreenHidden();

    JCPropertyMap settings;
    std::string selectedLevel;      // the "name" (level id) of the card chosen last
    JCPages* levelGrid = nullptr;   // the current pack's, while borrowed

private:
    void onShopOffer(bool yes);
    // A level that could not start: the level list and its bars back, once the cover is gone.
    void onStartFailedUncovered();
    // The level list back with the notice that the level cannot start.
    void backAfterFailedStart();
    gcAppContext* context_;
};
