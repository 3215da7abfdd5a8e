// The shop and the offer wall as the build ships them, drawn by the real renderer offscreen: which
// cards can be bought (money, a running level, missing lives, the stock), buying with money and
// through the simulated store by clicking a card's buy button, pausing and resuming the level, the
// offer wall's turns, and pictures of the shop and the purchase windows in build-tests/screens/.

#include "game/app/fake_ads.h"
#include "game/app/game_fixture.h"

#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/label.h"
#include "game/app/purchases.h"
#include "game/app/store_catalogue.h"
#include "game/screens/offerwall.h"
#include "game/screens/shop.h"
#include "support/offscreen_renderer.h"

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using game_fixture::GameTest;
using game_fixture::StubWindow;

// What the shop and the puzzle screen tell the listeners.
class EventSpy : public QEL::gListener {
public:
    // Each handler appends one text to events, so a test can compare the order of notifications as
    // a vector of strings. The handler for 11 receives the item's name and records "bought
    // <item>". The other three carry nothing and record their own number.
    EventSpy() {
        addHandler(11, Closure<void(std::string)>::member<&EventSpy::onBought>(this));
        addHandler(25, Closure<void()>::member<&EventSpy::onOpening>(this));
        addHandler(26, Closure<void()>::member<&EventSpy::onOpened>(this));
        addHandler(27, Closure<void()>::member<&EventSpy::onClosed>(this));
    }
    void onBought(std::string item) { events.push_back("bought " + item); }
    void onOpening() { events.push_back("25"); }
    void onOpened() { events.push_back("26"); }
    void onClosed() { events.push_back("27"); }
    std::vector<std::string> events;
};

// A catalogue for the money tests: "refill_hint" is not sold.
const char* const kCatalogue = R"(<store>
  <item name="life" price="100" value="6" endless="1" annotation="store_life_note" image="data/share/image/shop life.png"/>
  <item name="error" price="150" value="4" annotation="store_error_note" image="data/share/image/shop error.png"/>
  <item name="life_refill" price="10" endless="1" annotation="store_life_refill_note" image="data/share/image/shop life_refill.png" InAppKey="life_refill"/>
  <item name="second_chance" price="10" endless="1" annotation="store_second_chance_note" image="data/share/image/shop second_chance.png" InAppKey="second_chance"/>
</store>)";

// The offscreen renderer is opened and installed in the engine callbacks before the base setup
// runs. TearDown removes it only after the base teardown.
class ShopScreen : public GameTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen_.open("shop", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        GameTest::SetUp();
        // The base setup leaves ready_ false when it could not prepare the game. Then nothing
        // below is loaded, and TearDown detaches nothing.
        if (!ready_) {
            return;
        }
        // ready_ stays false until the last step. If an ASSERT below returns early, TearDown skips
        // removing a listener and a store delegate that were never set.
        ready_ = false;
        for (const char* group : {"data/share/main/other", "data/share/main/windows", "data/share/image/shop",
                                  "data/share/image/purchase"}) {
            // Each of these groups must report exactly 1 from load, and the group's name is
            // streamed into the failure message.
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        // This result is not checked, so the tests run whether or not this group loads.
        repository_.load("data/share/image/ui");  // the shared kit, once it is there
        loadStrings();
        game_->templatePlayer().loadXml(xml("data/share/main/other player.xml").document_element());
        // An empty "inapp" makes this the money edition with no store. useShippedStore points it
        // at the shipped in-app file to make it the store edition.
        context_->edition().setString("heart", "true");
        context_->edition().setString("inapp", "");
        hub().players.setDelegate(game_.get());
        hub().players.markPlayersRead();
        // The spy hears the game's events from here on. TearDown removes it only when setup
        // reached the end.
        hub().events.addListener(&spy_);
        // The cast yields null when the file builds some other window type, and the assert stops
        // the setup there.
        shop_ = dynamic_cast<gcWindow_Shop*>(windows().loadWindow("data/share/main/windows shop.xml"));
        ASSERT_NE(shop_, nullptr);
        shop_->setGame(game_.get());
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            hub().events.removeListener(&spy_);
            QEL::JC_IGP_MANAGER::instance().setDelegate(nullptr);
        }
        GameTest::TearDown();
        QEL::gEngineCallbacks.renderer = nullptr;
        screen_.close();
    }

    // Looks up an already loaded resource by its "group file" name and returns its parsed
    // document.
    const pugi::xml_document& xml(const char* name) { return *repository_.find(name)->getXml(); }

    // The strings come from a spreadsheet XML in the built resources, with keys in column 1 and
    // texts in column 2. If the file does not load, no strings are set and nothing fails here.
    void loadStrings() {
        const fs::path file = built_.folder() / "Resources" / "data" / "en" / "strings.xml";
        if (strings_.load_file(file.c_str())) {
            hub().strings.setKeyColumn(1);
            hub().strings.setValueColumn(2);
            hub().strings.load(strings_.child("Workbook").child("Worksheet").child("Table").child("Row"));
        }
    }

    // Clearing first replaces the whole catalogue, so items from an earlier load or case do not
    // remain.
    void useCatalogue(const char* text) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text));
        hub().storeItems.clear();
        hub().storeItems.load(document.document_element());
    }
    // Setting "inapp" switches the edition to the store one. The store manager is a singleton that
    // outlives each test, so it is initialised only while "life_plus" is not yet known. Every
    // product is then marked valid so that prices and purchases are available at once. The game
    // becomes the store's delegate, and TearDown resets it to null.
    void useShippedStore() {
        hub().storeItems.clear();
        hub().storeItems.load(xml("data/share/main/other store.xml").document_element());
        context_->edition().setString("inapp", "data/share/main/other inapp.xml");
        QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
        if (store.findProductByName("life_plus") == nullptr) {
            ASSERT_TRUE(store.init(xml("data/share/main/other inapp.xml").document_element(), QEL::kDefaultStoreAppKey,
                                   nullptr));
        }
        for (const auto& product : store.products()) {
            product->valid = true;
        }
        store.setDelegate(game_.get());
    }

    // The check is EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros only work in
    // functions returning void. The money is written to the profile's "money" statistic, which
    // money() reads back.
    gcPlayer* player(std::int32_t money) {
        gcPlayer* made = game_->createPlayer(L"buyer");
        EXPECT_NE(made, nullptr);
        made->statistic().setInt("money", money);
        return made;
    }

    // The 30 frames let the window's show transition finish before anything is checked.
    void open(const char* name) {
        ASSERT_NE(windows().show(name), nullptr) << name;
        frames(30);
    }
    void close(const char* name) {
        ASSERT_NE(windows().findVisible(name), nullptr) << name;
        windows().findVisible(name)->hide(false);
        frames(30);
    }

    // Walks the shop's page items and returns the shop card whose type matches. When none matches,
    // it records a non-fatal failure and returns null.
    gcPagesItem_Shop* card(const std::string& type) {
        for (JCPagesItem* item : shop_->pages()->items) {
            if (auto* found = dynamic_cast<gcPagesItem_Shop*>(item); found != nullptr && found->type == type) {
                return found;
            }
        }
        ADD_FAILURE() << "no card " << type;
        return nullptr;
    }
    template <class Widget>
    Widget* widget(const std::string& type, std::int32_t id) {
        return card(type)->gui->rootWidget->findWidget<Widget>(id);
    }
    // All three must hold. A button can be visible yet disabled, or enabled yet drawn in its
    // DISABLED state.
    bool buyable(const std::string& type) {
        auto* button = widget<QEL::JC_GUI_BUTTON5>(type, gcPagesItem_Shop::kBuy);
        return button->visible && button->enabled && button->state != QEL::JC_GUI_BUTTON5::DISABLED;
    }
    std::wstring price(const std::string& type) {
        return widget<QEL::JC_GUI_WLABEL>(type, gcPagesItem_Shop::kPrice)->text;
    }
    // A sold-out card shows its nothing-to-buy marker and hides its buy button.
    bool soldOut(const std::string& type) {
        return widget<QEL::JC_GUI_OBJECT>(type, gcPagesItem_Shop::kNothingToBuy)->visible &&
               !widget<QEL::JC_GUI_OBJECT>(type, gcPagesItem_Shop::kBuy)->visible;
    }

    // A left click where a widget stands, through the window manager as the game hands input on.
    void clickAt(const QEL::JC_GUI_OBJECT& target) {
        // The click lands on the widget's world position, which clickAt treats as the point to
        // press.
        const QEL::JS_TRANSFORM world = target.transform->world();
        input_.mousePoint = {static_cast<std::int32_t>(world.position.x), static_cast<std::int32_t>(world.position.y)};
        windows().onMouseMove();
        windows().onMouseMove();
        // The key state goes 1 while pressed, -1 at release, then 0, so the game sees a full press
        // and release of key 1.
        input_.keys[1] = 1;
        game_->onKeyDown(1);
        input_.keys[1] = -1;
        game_->onKeyUp(1);
        input_.keys[1] = 0;
    }
    void clickBuy(const std::string& type) { clickAt(*widget<QEL::JC_GUI_BUTTON5>(type, gcPagesItem_Shop::kBuy)); }

    std::int32_t money(const gcPlayer& owner) const { return owner.statistic().find("money")->intValue(); }

    // Draws the game's windows and writes the frame to build-tests/screens/<name>.png.
    void picture(const std::string& name) {
        // beginFrame must return 1. The frame is captured after the game draws and before
        // endFrame, and then written as a PNG under the build folder.
        QEL::JC_RENDERER* renderer = screen_.renderer();
        ASSERT_EQ(renderer->beginFrame(), 1);
        game_->draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        renderer->endFrame();
        const fs::path folder = built_.folder() / "screens";
        fs::create_directories(folder);
        ASSERT_TRUE(os::writePng((folder / (name + ".png")).string(), screen_.image())) << name;
    }

    test::OffscreenRenderer screen_;
    pugi::xml_document strings_;
    EventSpy spy_;
    gcWindow_Shop* shop_ = nullptr;
};

// -------------------------------------------------------------------------------- cards

TEST_F(ShopScreen, BuyButtonsFollowTheMoneyTheLevelTheLivesAndTheStock) {
    useCatalogue(kCatalogue);
    gcPlayer* buyer = player(120);
    open("Shop");
    // The money label shows the profile's money as plain digits.
    EXPECT_EQ(shop_->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(gcWindow_Shop::kMoney)->text, L"120");

    struct Expect {
        const char* type;
        bool buyable;
    };
    // A failing row names its card and the phase given in when.
    const auto check = [&](const char* when, std::initializer_list<Expect> rows) {
        for (const Expect& row : rows) {
            EXPECT_EQ(buyable(row.type), row.buyable) << row.type << " " << when;
        }
    };
    check("in the menus", {{"life", true},             // 100 <= 120
                           {"error", false},           // 150 > 120
                           {"life_refill", false},     // every life there
                           {"second_chance", false}});  // only during a level
    // "refill_hint" is missing from this catalogue, yet its card still exists in the window. It
    // shows as sold out with an empty price.
    EXPECT_TRUE(soldOut("refill_hint"));
    EXPECT_EQ(price("refill_hint"), L"");
    EXPECT_EQ(price("life"), L"100");
    EXPECT_EQ(widget<QEL::JC_GUI_WLABEL>("life", gcPagesItem_Shop::kTitle)->text, L"More Lives");

    // Spending one life leaves one missing, which is what allows life_refill. Restarting inside a
    // level is what allows second_chance.
    ASSERT_TRUE(buyer->health().spendLife());
    close("Shop");
    startLevel();
    open("Shop");
    check("during a level with a life missing", {{"life_refill", true}, {"second_chance", true}});

    // Clicking a card whose entry is gone does nothing.
    shop_->onItemClicked(card("refill_hint"));
    // The card's catalogue entry is gone, so the money stays at 120.
    EXPECT_EQ(money(*buyer), 120);
}

TEST_F(ShopScreen, BuyingWithMoneySetsTheItemTellsThePuzzleScreenPaysSavesAndRefreshes) {
    useCatalogue(kCatalogue);
    gcPlayer* buyer = player(120);
    open("Shop");
    ASSERT_TRUE(buyable("life"));
    spy_.events.clear();

    clickBuy("life");

    // 120 - 100 = 20. The card's value 6 becomes the "life" item and also the current number of
    // lives.
    EXPECT_EQ(money(*buyer), 20);
    EXPECT_EQ(buyer->item("life"), 6);
    EXPECT_EQ(buyer->health().lives(), 6) << "the life bought is given too";
    EXPECT_TRUE(spy_.events.empty()) << "more lives are nothing the puzzle screen hears of";
    EXPECT_EQ(shop_->gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(gcWindow_Shop::kMoney)->text, L"20");
    // With 20 left, "life" at 100 and "error" at 150 are both out of reach.
    EXPECT_FALSE(buyable("life"));
    EXPECT_FALSE(buyable("error"));
    JCPlayerManager saved;
    // Reloading the players file from the save path shows that the purchase was saved, not just
    // held in memory.
    ASSERT_TRUE(loadPlayers(saved, context_->savePath(), systemWallClock()));
    EXPECT_EQ(saved.current()->item("life"), 6);

    // Too little money: a click on the (disabled) card buys nothing.
    clickBuy("life");
    // Neither the click on the disabled button nor a direct item click spends anything.
    shop_->onItemClicked(card("life"));
    EXPECT_EQ(money(*buyer), 20);
}

TEST_F(ShopScreen, TheStoreSellsAtItsPriceOnceItsProductIsValidAndHintsStayForMoney) {
    useShippedStore();
    gcPlayer* buyer = player(100);
    QEL::JS_IGP_PRODUCT* lifeRefill = QEL::JC_IGP_MANAGER::instance().findProductByName("life_refill");
    // An invalid product has no store price yet. Its card shows "Loading", and clicking it starts
    // no purchase.
    lifeRefill->valid = false;
    ASSERT_TRUE(buyer->health().spendLife());
    startLevel();
    open("Shop");
    EXPECT_EQ(price("life_refill"), L"Loading");
    EXPECT_FALSE(buyable("life_refill"));
    clickBuy("life_refill");
    EXPECT_FALSE(game_->isPurchaseRunning());

    lifeRefill->valid = true;
    // Once the products arrive, the store's price text replaces the money price on each card with
    // a store product.
    game_->onProductsReceived();
    EXPECT_EQ(price("life_refill"), L"TEST");
    EXPECT_EQ(price("life"), L"TEST");
    ASSERT_TRUE(buyable("life_refill"));
    clickBuy("life_refill");
    EXPECT_TRUE(game_->isPurchaseRunning());
    // Converts the simulated store's delay to frames at 60 a frame-second, with two spare frames,
    // so the purchase ends inside this wait.
    frames(static_cast<int>(QEL::JC_IGP_WRAPPER_TEST::kPurchaseDelay * 60.0f) + 2);
    EXPECT_FALSE(game_->isPurchaseRunning());
    EXPECT_EQ(buyer->health().lives(), buyer->health().maximum());
    // A store purchase leaves the profile's money untouched.
    EXPECT_EQ(money(*buyer), 100) << "paid in the store";
    EXPECT_FALSE(buyable("life_refill")) << "lives are full again";

    // The hint refill names no store product: it is sold for money, during a level without hints.
    ASSERT_EQ(price("refill_hint"), L"60");
    // The card waits until no hints are left. Using every hint makes it buyable.
    EXPECT_FALSE(buyable("refill_hint")) << "hints are left";
    while (game_->gameplay().result().hints > 0) {
        game_->gameplay().useHint();
    }
    // The card states are recomputed only on refresh, so they are stale after the hints change.
    shop_->onRefresh();
    ASSERT_TRUE(buyable("refill_hint"));
    spy_.events.clear();
    clickBuy("refill_hint");
    // 100 - 60 = 40. Unlike lives, the hint refill is announced to the listeners with its name.
    EXPECT_EQ(money(*buyer), 40);
    EXPECT_EQ(buyer->item("refill_hint"), 1);
    EXPECT_EQ(spy_.events, std::vector<std::string>{"bought refill_hint"});
}

// Restoring purchases asks the store: where everything is sold for money there is no store and the
// button is not offered; the store edition shows it.
TEST_F(ShopScreen, RestoreStandsOnlyWhereAStoreSells) {
    // Setup left "inapp" empty, so there is no store yet.
    player(100);
    auto* restore = shop_->gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(gcWindow_Shop::kRestore);
    ASSERT_NE(restore, nullptr);
    open("Shop");
    EXPECT_FALSE(restore->visible) << "no store: nothing to restore";
    EXPECT_FALSE(restore->enabled) << "nor a click that lands on it";
    // The button's child widgets, such as its label, must be hidden too, not only the button.
    for (const QEL::JC_GUI_OBJECT* part : restore->children) {
        EXPECT_FALSE(part->visible) << "nor its label";
    }
    close("Shop");
    // Extra frames let the close finish before the edition changes.
    frames(30);

    useShippedStore();
    open("Shop");
    EXPECT_TRUE(restore->visible);
    EXPECT_TRUE(restore->enabled);
}

// Every card the shipped catalogue sells for a profile's item or lives, bought in the menus and
// during a level, for money in the edition without the store and through the simulated store in
// the other: both give the same lives, allowed mistakes and trophy, and only money pays the price.
// The players file holds the same afterwards.
TEST_F(ShopScreen, EveryCardGivesWhatItsProductGivesInBothEditionsInTheMenusAndInALevel) {
    // Trophies and their announcement window are loaded so that a purchase can win the lives
    // trophy.
    ASSERT_EQ(repository_.load("data/share/image/trophies"), 1);
    ASSERT_TRUE(hub().trophies.parse(xml("data/share/main/other trophies.xml").document_element()));
    ASSERT_NE(windows().loadWindow("data/share/main/windows trophy_get.xml"), nullptr);
    constexpr std::int32_t kMoney = 1000;
    struct Case {
        const char* card;
        bool inLevel;
        bool sold;  // the card can be bought there
        // Afterwards, from 4 of 5 lives and 3 allowed mistakes:
        std::int32_t lives;
        std::int32_t maxLives;
        std::int32_t mistakes;
        std::int32_t price;  // paid in money where money buys it
        std::int32_t bonus;  // a trophy's money
    };
    // For example, "life" bought for money goes 1000 - 300 + 100 = 800. In the store edition it
    // goes 1000 + 100 = 1100. Second_chance in the menus cannot be bought, so every value keeps
    // its starting figure.
    const Case cases[] = {
        {"life_refill", false, true, 5, 5, 3, 120, 0},
        {"life_refill", true, true, 5, 5, 3, 120, 0},
        {"life", false, true, 6, 6, 3, 300, 100},  // the lives trophy
        {"life", true, true, 6, 6, 3, 300, 100},
        {"error", false, true, 4, 5, 4, 250, 0},
        {"error", true, true, 4, 5, 4, 250, 0},
        {"second_chance", false, false, 4, 5, 3, 0, 0},  // sold only during a level
        {"second_chance", true, true, 5, 5, 3, 150, 0},  // the level goes on, a life comes back
    };
    for (const bool store : {false, true}) {
        if (store) {
            useShippedStore();
        } else {
            // The money edition keeps "inapp" empty from setup and only loads the shipped
            // catalogue.
            hub().storeItems.load(xml("data/share/main/other store.xml").document_element());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.card) + (c.inLevel ? " in a level" : " in the menus") +
                         (store ? ", store edition" : ", for money"));
            // Each case starts from a fresh profile. saveAll writes its starting state, so the
            // reload below reflects only this purchase.
            hub().players.clear();
            gcPlayer* buyer = player(kMoney);
            ASSERT_TRUE(buyer->health().spendLife());
            game_->saveAll();
            if (c.inLevel) {
                startLevel();
            }
            open("Shop");
            EXPECT_EQ(buyable(c.card), c.sold);
            // The click happens even where the card is not sold. The expected values then equal
            // the starting ones.
            clickBuy(c.card);
            frames(static_cast<int>(QEL::JC_IGP_WRAPPER_TEST::kPurchaseDelay * 60.0f) + 2);

            EXPECT_EQ(buyer->health().lives(), c.lives);
            EXPECT_EQ(buyer->health().maximum(), c.maxLives);
            EXPECT_EQ(buyer->item("error"), c.mistakes);
            EXPECT_EQ(money(*buyer), kMoney - (store ? 0 : c.price) + c.bonus);
            if (c.inLevel) {
                // In a level, an "error" purchase also raises the running level's allowed
                // mistakes. The level stays active and unfinished.
                EXPECT_EQ(game_->gameplay().rules().errorsAllowed, c.mistakes);
                EXPECT_TRUE(game_->gameplay().isActive());
                EXPECT_FALSE(game_->gameplay().isEnded());
            }
            JCPlayerManager saved;
            ASSERT_TRUE(loadPlayers(saved, context_->savePath(), systemWallClock()));
            auto* kept = dynamic_cast<gcPlayer*>(saved.current());
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->health().lives(), c.lives);
            EXPECT_EQ(kept->item("life"), c.maxLives);
            EXPECT_EQ(kept->item("error"), c.mistakes);
            EXPECT_EQ(kept->money(), money(*buyer));

            close("Shop");
            // The level is closed after the shop, because a trophy is announced only once no level
            // runs.
            if (c.inLevel) {
                game_->gameplay().closeLevel();
            }
            // A trophy won is announced once no level runs, and its announcement closed.
            frames(30);
            EXPECT_EQ(visible("Trophy_Get"), c.bonus > 0);
            if (visible("Trophy_Get")) {
                close("Trophy_Get");
            }
            // Settling between cases keeps one case's windows and transitions from leaking into
            // the next.
            settle();
        }
    }
}

// -------------------------------------------------------------------------------- pausing

TEST_F(ShopScreen, TheShopPausesTheLevelAndResumesItOnlyWhenThePauseMenuIsNotBeneath) {
    useCatalogue(kCatalogue);
    gcPlayer* buyer = player(0);
    // The pause menu must exist before it can be shown beneath the shop.
    add("GP_Menu", 50);
    startLevel();

    // From the pause menu: the menu keeps the level paused.
    game_->sendCommand("gameplay::pause");
    // Opened over the pause menu, the shop reports its opening events but no closing event. The
    // level stays paused when it closes.
    windows().show("GP_Menu", true);
    spy_.events.clear();
    open("Shop");
    EXPECT_EQ(spy_.events, (std::vector<std::string>{"25", "26"}));
    buyer->setItem("refill_hint", 1);
    close("Shop");
    EXPECT_TRUE(game_->gameplay().isPaused());
    EXPECT_EQ(spy_.events, (std::vector<std::string>{"25", "26"}));
    // A hint refill set while the shop was open is gone after it closes.
    EXPECT_EQ(buyer->item("refill_hint"), 0) << "a bought hint refill does not outlive the shop";
    windows().findVisible("GP_Menu")->hide(true);
    frames(2);

    // From the puzzle screen's store button.
    game_->sendCommand("gameplay::resume");
    // Opened from a running level, the shop pauses it. Closing it resumes the level and adds the
    // third event.
    spy_.events.clear();
    open("Shop");
    EXPECT_TRUE(game_->gameplay().isPaused());
    close("Shop");
    EXPECT_FALSE(game_->gameplay().isPaused());
    EXPECT_EQ(spy_.events, (std::vector<std::string>{"25", "26", "27"}));
}

// -------------------------------------------------------------------------------- offer wall

TEST_F(ShopScreen, TheOfferWallOpensTheNewestOfferAndClosesOnAnyClick) {
    // The fake ad manager logs every call, so each check compares the log with the expected
    // provider, request and arguments.
    auto* wall = dynamic_cast<gcWindow_Offerwall*>(windows().loadWindow("data/share/main/windows offerwall.xml"));
    ASSERT_NE(wall, nullptr);
    test_ads::FakeAds ads;
    ads.add({"chartboost", "sponsorpay"});
    wall->setAdManager(&ads);
    auto* offers = wall->gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(gcWindow_Offerwall::kOffers);
    ASSERT_NE(offers, nullptr);

    // The shop's button opens it; without offers its offers button is off.
    player(0);
    open("Shop");
    shop_->onButtonClicked(gcWindow_Shop::kOfferwall);
    frames(30);
    ASSERT_TRUE(visible("Offerwall"));
    // With no offers listed, the offers button is disabled. The provider button closes the wall
    // and asks for an update.
    EXPECT_FALSE(offers->enabled);
    wall->onButtonClicked(gcWindow_Offerwall::kProvider);
    frames(30);
    EXPECT_FALSE(visible("Offerwall"));
    EXPECT_EQ(ads.log, (std::vector<test_ads::AdCall>{{AD_PROVIDER_SPONSORPAY, "update", -1, ""}}));

    ads.log.clear();
    wall->addOffer(AD_PROVIDER_CHARTBOOST);
    wall->addOffer(AD_PROVIDER_SPONSORPAY);
    // Offers are taken newest first: the provider added last is asked first. Each click uses up
    // one offer and closes the wall.
    for (const std::int32_t newest : {AD_PROVIDER_SPONSORPAY, AD_PROVIDER_CHARTBOOST}) {
        open("Offerwall");
        ASSERT_TRUE(offers->enabled);
        clickAt(*offers);
        frames(30);
        EXPECT_FALSE(visible("Offerwall"));
        ASSERT_FALSE(ads.log.empty());
        EXPECT_EQ(ads.log.back(), (test_ads::AdCall{newest, "offers", -1, ""}));
    }
    EXPECT_TRUE(wall->offers.empty());
    open("Offerwall");
    EXPECT_FALSE(offers->enabled);
    wall->onButtonClicked(gcWindow_Offerwall::kOffers);  // nothing listed: nothing asked
    // The log keeps the two offer requests and nothing more.
    EXPECT_EQ(ads.log.size(), 2u);
}

// -------------------------------------------------------------------------------- pictures

TEST_F(ShopScreen, PicturesOfTheShopAndThePurchaseWindows) {
    useShippedStore();
    for (const char* file : {"data/share/main/windows purchase_success.xml", "data/share/main/windows purchase_fail.xml"}) {
        ASSERT_NE(windows().loadWindow(file), nullptr) << file;
    }
    // Five "error" tiers already bought mean that card has nothing left to sell, so it shows sold
    // out.
    gcPlayer* buyer = player(1250);
    buyer->setItem("error", 5);  // every "error" tier bought: its card shows the seal
    ASSERT_TRUE(buyer->health().spendLife());
    open("Shop");
    ASSERT_NO_FATAL_FAILURE(picture("shop"));
    // The shop's paper covers the screen; a card's paper lies under the first card.
    EXPECT_TRUE(soldOut("error"));

    // A product built locally with only its name is enough to open the success window.
    QEL::JS_IGP_PRODUCT product;
    product.name = "life_refill";
    game_->onPurchaseSucceeded(&product);
    frames(30);
    ASSERT_NO_FATAL_FAILURE(picture("purchase_success"));
    close("purchase_success");

    // The purchase animation needs the "data" group, which must load before it.
    ASSERT_EQ(repository_.load("data"), 1);
    ASSERT_TRUE(game_->loadPurchaseAnimation());
    game_->onPurchaseStarted();
    frames(10);
    ASSERT_NO_FATAL_FAILURE(picture("purchase_running"));
    // A finish with no product and failure opens the failure window.
    game_->onPurchaseFinished(nullptr, false);
    frames(30);
    ASSERT_NO_FATAL_FAILURE(picture("purchase_fail"));
    EXPECT_TRUE(visible("purchase_fail"));
}

}  // namespace
