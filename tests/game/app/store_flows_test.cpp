// The game object as the store's delegate over the shipped catalogue, packs and purchase windows:
// what every product gives, with and without a profile and with full or missing lives; the
// simulated store's whole purchase; a paid product is the player's (and saved) as soon as the
// store reports it; a bought pack stays unlocked through a profile switch and a restart; a failed
// second chance goes back to its offer.

#include "game_fixture.h"

#include "engine/os/files.h"
#include "engine/ui/dialogs.h"
#include "game/app/purchases.h"
#include "game/app/store_catalogue.h"
#include "game/app/trophies.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using game_fixture::GameTest;
using game_fixture::StubWindow;

// Hears what the puzzle screen's "buy" verb reports (event 11).
class BoughtSpy : public QEL::gListener {
public:
    BoughtSpy() { addHandler(11, Closure<void(std::string)>::member<&BoughtSpy::onBought>(this)); }
    void onBought(std::string item) { items.push_back(std::move(item)); }
    std::vector<std::string> items;
};

const char* const kPackProduct = "pack_lanterns";

class StoreFlows : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        for (const char* group : {"data/share/main/other", "data/share/main/windows"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        ASSERT_TRUE(os::setCurrentFolder((built_.folder() / "Resources").string()));
        ASSERT_TRUE(hub().packs.load(nullptr, "pack.xml"));
        hub().storeItems.load(xml("data/share/main/other store.xml").document_element());
        game_->templatePlayer().loadXml(xml("data/share/main/other player.xml").document_element());
        JCPropertyMap& edition = context_->edition();
        edition.setString("heart", "true");
        edition.setString("unlock_pack_immediately", "true");
        edition.setString("inapp", "data/share/main/other inapp.xml");
        hub().players.setDelegate(game_.get());
        hub().players.markPlayersRead();
        hub().events.addListener(&bought_);
        // Two packs sell under one product and a third under another.
        JCPackList::Packs& normal = hub().packs.group(JCPackList::kNormalGroup);
        ASSERT_GE(normal.size(), 4u);
        for (std::size_t i = 1; i < 4; ++i) {
            normal[i].properties.setString("inapp", i < 3 ? kPackProduct : "pack_other");
        }
    }

    // The three packs locked with their first levels closed (a profile that becomes current puts
    // its own progress on the packs: lock them after that).
    void lockPacks() {
        for (std::size_t i = 1; i < 4; ++i) {
            pack(i).properties.setBool("is_lock", true);
            pack(i).firstLevel()->properties.setBool("is_open", false);
        }
    }

    void TearDown() override {
        if (ready_) {
            hub().events.removeListener(&bought_);
            QEL::JC_IGP_MANAGER::instance().setDelegate(nullptr);
        }
        GameTest::TearDown();
    }

    const pugi::xml_document& xml(const char* name) {
        const pugi::xml_document* document = repository_.find(name)->getXml();
        EXPECT_NE(document, nullptr) << name;
        return *document;
    }

    JCPack& pack(std::size_t index) { return hub().packs.group(JCPackList::kNormalGroup)[index]; }
    static bool flag(const JCPropertyMap& map, const char* key) {
        const JCProperty* property = map.find(key);
        return property != nullptr && property->intValue() != 0;
    }
    bool locked(std::size_t index) { return flag(pack(index).properties, "is_lock"); }
    bool firstLevelOpen(std::size_t index) { return flag(pack(index).firstLevel()->properties, "is_open"); }

    // The shipped store (its products, the simulated wrapper) with the game as its delegate.
    QEL::JC_IGP_MANAGER& store() {
        QEL::JC_IGP_MANAGER& manager = QEL::JC_IGP_MANAGER::instance();
        if (manager.findProductByName("life_plus") == nullptr) {
            EXPECT_TRUE(manager.init(xml("data/share/main/other inapp.xml").document_element(),
                                     QEL::kDefaultStoreAppKey, nullptr));
        }
        manager.setDelegate(game_.get());
        return manager;
    }
    void loadShippedWindow(const char* file) { ASSERT_NE(windows().loadWindow(file), nullptr) << file; }
    void waitForTheStore() { frames(static_cast<int>(QEL::JC_IGP_WRAPPER_TEST::kPurchaseDelay * 60.0f) + 2); }

    // The profile as the players file holds it now.
    std::unique_ptr<JCPlayerManager> savedPlayers() {
        auto saved = std::make_unique<JCPlayerManager>();
        EXPECT_TRUE(loadPlayers(*saved, context_->savePath(), systemWallClock()));
        return saved;
    }

    BoughtSpy bought_;
};

// -------------------------------------------------------------------------------- what products give

struct ProductCase {
    const char* product;
    bool profile;
    bool fullLives;
    // Expected afterwards (profile rows only for the profile's values).
    std::int32_t life;
    std::int32_t error;
    std::int32_t lives;
    std::vector<std::string> bought;
    bool packsUnlocked;
};

TEST_F(StoreFlows, EveryProductGivesWhatItSellsInTheCheckedOrder) {
    // The template starts with 5 lives and 3 allowed errors; a player with missing lives has 2.
    const std::vector<ProductCase> cases = {
        {"pack_lanterns", true, false, 5, 3, 2, {}, true},
        {"pack_lanterns", false, false, 0, 0, 0, {}, true},
        {"life_refill", true, false, 5, 3, 5, {}, false},
        {"life_refill", true, true, 5, 3, 5, {}, false},
        {"life_plus", true, false, 6, 3, 6, {}, false},  // "life" prefix: the next tier, all lives back
        {"life_plus", true, true, 6, 3, 6, {}, false},
        {"life_plus", false, false, 0, 0, 0, {}, false},
        {"error_plus", true, true, 5, 4, 5, {"error"}, false},
        {"error_plus", false, false, 0, 0, 0, {}, false},
        {"second_chance", true, false, 5, 3, 3, {"secondchance"}, false},
        {"second_chance", true, true, 5, 3, 5, {"secondchance"}, false},
        {"second_chance", false, false, 0, 0, 0, {"secondchance"}, false},
        {"coins_500", true, false, 5, 3, 2, {}, false},
    };
    for (const ProductCase& row : cases) {
        SCOPED_TRACE(std::string(row.product) + (row.profile ? " with a profile" : " without a profile") +
                     (row.fullLives ? ", full lives" : ", missing lives"));
        hub().players.clear();
        bought_.items.clear();
        gcPlayer* player = nullptr;
        if (row.profile) {
            player = game_->createPlayer(L"buyer");
            ASSERT_NE(player, nullptr);
            if (!row.fullLives) {
                for (int i = 0; i < 3; ++i) {
                    ASSERT_TRUE(player->health().spendLife());
                }
            }
        }
        lockPacks();

        game_->applyProduct(row.product);

        EXPECT_EQ(bought_.items, row.bought);
        EXPECT_EQ(!locked(1) && !locked(2), row.packsUnlocked);
        EXPECT_EQ(firstLevelOpen(1) && firstLevelOpen(2), row.packsUnlocked);
        EXPECT_TRUE(locked(3)) << "a pack sold under another product stays locked";
        if (player != nullptr) {
            EXPECT_EQ(player->item("life"), row.life);
            EXPECT_EQ(player->item("error"), row.error);
            EXPECT_EQ(player->health().lives(), row.lives);
        }
    }
}

TEST_F(StoreFlows, TheLastTierIsNotSoldAgainAndABelowZeroValueKeepsTheItem) {
    gcPlayer* player = game_->createPlayer(L"buyer");
    player->setItem("life", 8);  // every "life" tier bought
    player->health().refillAll();
    ASSERT_TRUE(player->health().spendLife());
    game_->applyProduct("life_plus");
    EXPECT_EQ(player->item("life"), 8);
    EXPECT_EQ(player->health().lives(), 7) << "nothing of the row happens";

    // A tier whose value is below 0 leaves the item but still refills and feeds the trophy.
    hub().storeItems.clear();
    pugi::xml_document catalogue;
    ASSERT_TRUE(catalogue.load_string(R"(<store><item name="life" price="1" value="-1" endless="1"/></store>)"));
    hub().storeItems.load(catalogue.document_element());
    pugi::xml_document trophies;
    ASSERT_TRUE(trophies.load_string(
        R"(<trophies><trophy name="m_tr_lifes"><condition name="" value_type="int" value="8" operator="&gt;="/></trophy></trophies>)"));
    ASSERT_TRUE(hub().trophies.parse(trophies.document_element()));
    game_->applyProduct("life_plus");
    EXPECT_EQ(player->item("life"), 8);
    EXPECT_EQ(player->health().lives(), 8);
    EXPECT_TRUE(hub().trophies.find("m_tr_lifes")->achieved);
}

// -------------------------------------------------------------------------------- the store's roads

TEST_F(StoreFlows, TheSimulatedStoreBuysTakesInputForTwoSecondsAndShowsOnlySuccess) {
    loadShippedWindow("data/share/main/windows purchase_success.xml");
    loadShippedWindow("data/share/main/windows purchase_fail.xml");
    StubWindow* shop = add("Shop");
    store();
    gcPlayer* player = game_->createPlayer(L"buyer");
    ASSERT_TRUE(player->health().spendLife());

    ASSERT_TRUE(game_->purchase("life_refill"));
    EXPECT_TRUE(game_->isPurchaseRunning());
    frames(static_cast<int>(QEL::JC_IGP_WRAPPER_TEST::kPurchaseDelay * 60.0f) - 6);
    EXPECT_TRUE(game_->isPurchaseRunning()) << "still waiting for the store";
    EXPECT_EQ(player->health().lives(), 4);
    frames(8);
    EXPECT_FALSE(game_->isPurchaseRunning());
    EXPECT_TRUE(game_->isPurchaseSucceeded());
    EXPECT_TRUE(visible("purchase_success"));
    EXPECT_FALSE(visible("purchase_fail"));
    EXPECT_TRUE(game_->templatePlayer().inappBought());
    EXPECT_EQ(player->health().lives(), 5);
    EXPECT_FALSE(shop->refreshThreads.empty());

    // Closing the window (any button) gives nothing a second time and refreshes the shop.
    shop->refreshThreads.clear();
    auto* success = dynamic_cast<JCWindow_Confirm*>(windows().find("purchase_success"));
    ASSERT_NE(success, nullptr);
    ASSERT_TRUE(player->health().spendLife());
    success->onButtonClicked(JCWindow_Confirm::kNoId);
    EXPECT_EQ(player->health().lives(), 4);
    EXPECT_EQ(shop->refreshThreads.size(), 1u);
}

TEST_F(StoreFlows, APaidProductIsAppliedAndSavedBeforeItsWindowCloses) {
    loadShippedWindow("data/share/main/windows purchase_success.xml");
    store();
    gcPlayer* player = game_->createPlayer(L"buyer");
    ASSERT_TRUE(game_->purchase("error_plus"));
    waitForTheStore();
    ASSERT_TRUE(visible("purchase_success"));

    // A quit or a crash now: the players file already holds the item.
    EXPECT_EQ(player->item("error"), 4);
    std::unique_ptr<JCPlayerManager> saved = savedPlayers();
    ASSERT_NE(saved->current(), nullptr);
    EXPECT_EQ(saved->current()->item("error"), 4);
}

TEST_F(StoreFlows, WithoutASuccessWindowAPurchaseStillApplies) {
    store();
    gcPlayer* player = game_->createPlayer(L"buyer");
    ASSERT_TRUE(game_->purchase("life_plus"));
    waitForTheStore();
    EXPECT_TRUE(game_->isPurchaseSucceeded());
    EXPECT_EQ(player->item("life"), 6);
    EXPECT_EQ(savedPlayers()->current()->item("life"), 6);
}

TEST_F(StoreFlows, ABoughtPackStaysUnlockedThroughAProfileSwitchAndARestart) {
    gcPlayer* ann = game_->createPlayer(L"Ann");
    gcPlayer* bob = game_->createPlayer(L"Bob");
    // Both profiles have saved the packs locked.
    lockPacks();
    hub().packs.storeProgress(ann);
    hub().packs.storeProgress(bob);
    ASSERT_EQ(hub().players.current(), ann);

    QEL::JS_IGP_PRODUCT product;
    product.name = kPackProduct;
    game_->onPurchaseSucceeded(&product);
    EXPECT_FALSE(locked(1));

    ASSERT_TRUE(hub().players.selectPlayer(bob));
    EXPECT_TRUE(locked(1)) << "Bob did not buy it";
    ASSERT_TRUE(hub().players.selectPlayer(ann));
    EXPECT_FALSE(locked(1));
    EXPECT_TRUE(firstLevelOpen(1));

    // A restart reads the players file that the purchase wrote.
    std::unique_ptr<JCPlayerManager> saved = savedPlayers();
    ASSERT_TRUE(saved->selectByName(L"Ann"));
    hub().packs.applyProgress(saved->current());
    EXPECT_FALSE(locked(1));
    EXPECT_FALSE(locked(2));
    EXPECT_TRUE(locked(3));
}

TEST_F(StoreFlows, AFailedSecondChanceGoesBackToItsOfferAndSaysSo) {
    add("purchase_success");
    add("purchase_fail");
    add<JCWindow_Confirm>("Confirm_SecondChance");
    store();
    game_->createPlayer(L"buyer");
    startLevel();
    QEL::JS_IGP_PRODUCT product;
    product.name = "second_chance";

    game_->onPurchaseStarted();
    game_->onPurchaseFinished(&product, false);
    EXPECT_FALSE(game_->isPurchaseRunning());
    EXPECT_TRUE(visible("Confirm_SecondChance"));
    EXPECT_TRUE(visible("purchase_fail"));
    EXPECT_FALSE(visible("purchase_success"));
    EXPECT_TRUE(bought_.items.empty());
}

}  // namespace
