#pragma once
// The pack list ("Packs"): the normal packs of the pack list as cards of a paged grid with a page
// indicator. Each card shows whether its pack is open (its stars out of three per level) or closed
// (the stars it needs and the player's stars so far, or that the pack before it must be finished
// first), a seal, its price and the player's coins while it is locked, and a mark on the last open
// pack before the first closed one. A click on an open pack opens its level list; on a closed one
// it says why it is closed; on a locked one it offers to buy it, with money earned in play or, in a
// free edition, through the store. A player without the coins is told at once how many are missing.
//
// The cards are the pack objects of the pack list: the grid shows them but never deletes them.
//
// Window description: a child "pages" with "file" (the grid's layout document; its items are not
// used) and "gui" (the id of the PAGE_NUMBER widget of the window's GUI).
//
// Pack card properties (the card's "property" block): widget ids "gui_open", "gui_close",
// "gui_active", "gui_score" (label), "gui_required" (label), and, when the card has them,
// "gui_progress" (label whose format gets the stars of every normal pack, beside the required
// ones), "gui_required_order" (label shown instead of the required stars where packs open in order),
// "gui_lock" (the seal), "gui_price" (label of the price) and "gui_coins" (label whose format gets
// the player's coins, beside the price); then "is_open", "is_lock",
// "condition_to_pass", "price" and "inapp".

#include <cstdint>
#include <string>

#include "engine/ui/pages.h"
#include "engine/ui/window.h"

class JCPack;
class gcAppContext;

class gcWindow_Pack : public JCWindow, public JIPagesDelegate {
public:

    gcWindow_Pack();
    // The packs go back out of the grid first: the pack list owns them.
    ~gcWindow_Pack() override;

    // "pages": the layout document and the normal packs as cards.
    void onLoadAttributes(const pugi::xml_node& element) override;
    // The grid's page indicator is the widget named by "pages" "gui".
    void onGuiLoaded(const pugi::xml_node& gui) override;
    void onBeforeShow() override;
    void onShown() override;
    void onHideStarted() override;
    void onRefresh() override;
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }

    // The grid's cards come from the pack list, never from the layout document.
    JCPagesItem* createItem(const pugi::xml_node&, std::int32_t) override { return nullptr; }
    void onItemClicked(JCPagesItem* item) override;

    // Takes the cards of the screens' context's pack list (those of an earlier list go back out).
    void attachPacks();
    // Open or closed faces, scores, required stars, seals and prices, and the active mark.
    void refreshCards();

    // The answers of "confirm_pack_buy": with money earned in play, or through the store.
    void buyWithMoney(std::int32_t answer);
    void buyInStore(std::int32_t answer);

    JCPages pages;
    std::string selectedPack;  // the "name" of the pack clicked last

private:
    // The selected pack among the normal packs, else the tutorial packs; null when none has it.
    JCPack* findSelected() const;
    void detachPacks();
    // The current player's coins; 0 without a player.
    std::int32_t playerMoney() const;
    // "confirm_pack_buy_dont_have_money" with the price, the coins held and the coins missing.
    void tellMoneyShort(std::int32_t price, std::int32_t money);

    std::int32_t pageNumberId_ = -1;
    bool hasPages_ = false;
};
