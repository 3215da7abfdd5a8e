#pragma once
// The shop: one card per entry of the store catalogue that the player may buy (hint and life
// refills, second chances, more lives, more allowed errors), laid out in a paged grid. Cards are
// bought with the money earned in play or, in an edition that sells through the store, with real
// money; the prices, texts and buy buttons follow the player's money and the store's state. The
// shop pauses a running level while it is open and resumes it when it closes (unless the pause
// menu still lies underneath).
//
// Window widgets: 1 close, 2 money label, 7 restore purchases, 9 offer wall. The window element's
// child "gPages" names the pages document of the cards in "file"; each card element carries
// "type" (the catalogue entry it sells, also the string key of its title) and "gameplayonly"
// (sold only while a level runs). Card widgets: 1 buy button, 2 title, 3 annotation, 4 price,
// 5 picture, 6 the marker shown when there is nothing left to buy.

#include "engine/core/events.h"
#include "engine/ui/pages.h"
#include "engine/ui/window.h"

#include <cstdint>
#include <string>

class gcGame;
class gcWindow_Shop;
class JCProperty;
class JCStoreItem;

class gcPagesItem_Shop : public JCPagesItem {
public:
    static constexpr std::int32_t kBuy = 1;
    static constexpr std::int32_t kTitle = 2;
    static constexpr std::int32_t kAnnotation = 3;
    static constexpr std::int32_t kPrice = 4;
    static constexpr std::int32_t kPicture = 5;
    static constexpr std::int32_t kNothingToBuy = 6;

    // How the card stands after a refresh.
    enum Mode : std::int32_t {
        MODE_BUY = 0,      // an entry is for sale
        MODE_LOADING = 1,  // sold through the store, whose product is not valid yet
        MODE_NOTHING = 2,  // no entry left for this profile
    };

    // The card of the element, refreshed at once.
    gcPagesItem_Shop(const pugi::xml_node& element, std::int32_t index, const JCStringTable* strings,
                     gcWindow_Shop& shop);
    ~gcPagesItem_Shop() override;

    void open() override;
    void close() override;
    // The card's refresh (message 56): its data again; an open card reloads its widgets.
    void refresh() override;
    // -109 only when a widget of the card (its buy button) reports a click; the card's background
    // is not a click.
    std::int32_t onMouseUp(std::intptr_t key) override;

    // The entry this profile may still buy (null without one), its texts, price and picture, and
    // which widgets show.
    void refreshData();
    // Title, annotation, price and picture into the card's widgets.
    void applyTexts();
    // The buy button works only when allowed and the card has an entry, a level runs for a
    // gameplay-only card, and hints may be refilled ("refill_hint") or lives are refilling
    // ("life_refill"). Nothing without a widget tree or a current profile.
    void setBuyEnabled(bool allowed);

    std::wstring defaultAnnotation;
    std::string defaultImage;
    std::string type;
    std::int32_t price = 0;
    std::string priceText;
    std::wstring annotation;
    std::string image;
    bool isOpen = false;
    bool gameplayOnly = false;
    bool available = true;
    // Bought with the player's money: always without the store, and in an edition that sells
    // through the store for the entries that name no store product (the hint refill).
    bool forMoney = true;
    std::int32_t mode = MODE_BUY;

private:
    gcWindow_Shop& shop_;
};

class gcWindow_Shop : public JCWindow, public JIPagesDelegate, public QEL::gListener {
public:
    static constexpr std::int32_t kClose = 1;
    static constexpr std::int32_t kMoney = 2;
    static constexpr std::int32_t kRestore = 7;
    static constexpr std::int32_t kOfferwall = 9;

    // Hears event 28 (a statistic of the current profile changed) through the game's dispatcher.
    gcWindow_Shop();
    // The cards go with the window; the listener leaves its dispatcher.
    ~gcWindow_Shop() override;

    // "gPages": the cards.
    void onLoadAttributes(const pugi::xml_node& element) override;
    // Pauses the level, refreshes, then tells the listeners that the shop opens (event 25).
    void onBeforeShow() override;
    // Event 26 queued.
    void onShown() override;
    // During a level: resumed with event 27 queued unless the pause menu lies underneath, and a
    // bought hint refill that was not used is dropped.
    void onHidden() override;
    void onRefresh() override;
    void onUpdate() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    JCPagesItem* createItem(const pugi::xml_node& element, std::int32_t index) override;
    // Buys the entry the card sells when the profile may still buy one.
    void onItemClicked(JCPagesItem* item) override;

    // Money label and every card; the buy buttons of cards sold for money follow the money.
    // Nothing without a current profile.
    void refresh();
    // Through the store when the edition sells for real money and the entry names a store
    // product; otherwise with the profile's money, when it is enough: the item, the command to the
    // puzzle screen, the price, a save.
    void buy(const JCStoreItem& entry);
    // Event 28 handler: a change of "money" refreshes the shop.
    void onStatisticChanged(std::string key, const JCProperty* property);

    // The game the shop works for: by default the application's; a game given here (tests) also
    // takes the listener into its dispatcher.
    void setGame(gcGame* game);
    gcGame* game() const { return game_; }
    // The table that localises the cards: the game's.
    const JCStringTable* strings() const;
    // The edition sells through the store.
    bool storeMode() const;
    JCPages* pages() const { return pages_; }

private:
    gcGame* game_ = nullptr;  // not owned
    JCPages* pages_ = nullptr;  // owned; one of the window's objects
    float cardAlpha_ = 1.0f;    // the alpha last given to the cards
};
