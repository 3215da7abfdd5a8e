// The game object's frame, input and profile roads over the shipped puzzle screen and stub windows:
// input to the windows and then the board, purchase mode holding input, updates and queued events,
// purchases refused without a profile, the option events, the lives countdown, and the display
// work that the loader thread hands over to the main thread.

#include "game_fixture.h"

#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "game/app/purchases.h"
#include "support/offscreen_renderer.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

using game_fixture::GameTest;
using game_fixture::StubWindow;

class GameObject : public GameTest {
protected:
    void pointAtCell(std::int32_t column, std::int32_t row) {
        const QEL::JS_VECTOR2 centre = game_->gameplay().settings().cellCentre(column, row);
        input_.mousePoint = {static_cast<std::int32_t>(centre.x), static_cast<std::int32_t>(centre.y)};
    }
    void press(std::int32_t key) {
        input_.keys[key] = 1;
        game_->onKeyDown(key);
    }
    void release(std::int32_t key) {
        input_.keys[key] = -1;
        game_->onKeyUp(key);
        input_.keys[key] = 0;
    }
};

TEST_F(GameObject, InputReachesTheWindowsAndThenTheBoard) {
    StubWindow* options = add("Options");
    windows().show("Options", true);
    startLevel();
    pointAtCell(0, 0);
    press(1);
    EXPECT_EQ(options->downs, std::vector<std::int32_t>{1});
    EXPECT_EQ(game_->gameplay().board().selection().size(), 1u);  // the board heard it too
    game_->onMouseMove();
    EXPECT_EQ(options->moves, 1);
    release(1);
    EXPECT_EQ(options->ups, std::vector<std::int32_t>{1});
    EXPECT_TRUE(game_->gameplay().board().selection().empty());  // the selection was opened

    // A paused level keeps its board to itself.
    game_->sendCommand("gameplay::pause");
    press(1);
    EXPECT_TRUE(game_->gameplay().board().selection().empty());
    release(1);
}

TEST_F(GameObject, APurchaseHoldsInputUpdatesAndQueuedEvents) {
    addPlayer();
    StubWindow* options = add("Options");
    windows().show("Options", true);
    startLevel();
    frames(1);
    const int updates = options->updates;
    const float levelTime = game_->gameplay().result().levelTime;

    QEL::G_ANIMATION& animation = game_->purchaseAnimation();
    animation.setFrameCount(8);
    animation.fps = 30.0f;
    game_->onPurchaseStarted();
    ASSERT_TRUE(game_->isPurchaseRunning());
    hub().events.post(7, true);
    press(1);
    game_->onMouseMove();
    release(1);
    frames(10);
    EXPECT_TRUE(options->downs.empty());
    EXPECT_TRUE(options->ups.empty());
    EXPECT_EQ(options->moves, 0);
    EXPECT_EQ(options->updates, updates);
    EXPECT_EQ(game_->gameplay().result().levelTime, levelTime);
    EXPECT_EQ(hub().events.queue().size(), 1u);  // waits
    EXPECT_NE(animation.currentFrame(), 0);      // the purchase animation plays over everything

    game_->onPurchaseFinished(nullptr, true);
    EXPECT_FALSE(game_->isPurchaseRunning());
    EXPECT_FALSE(animation.playing);
    frames(1);
    EXPECT_EQ(options->updates, updates + 1);
    EXPECT_GT(game_->gameplay().result().levelTime, levelTime);
    EXPECT_TRUE(hub().events.queue().empty());
    press(1);
    EXPECT_EQ(options->downs, std::vector<std::int32_t>{1});
    release(1);
}

TEST_F(GameObject, APurchaseNeedsACurrentProfile) {
    QEL::JC_IGP_MANAGER& store = QEL::JC_IGP_MANAGER::instance();
    pugi::xml_document products;
    ASSERT_TRUE(products.load_string(R"(<inapp><item name="life_refill" product_id="test.life" type="c"/></inapp>)"));
    ASSERT_TRUE(store.init(products.document_element(), QEL::kDefaultStoreAppKey, nullptr));
    store.setDelegate(game_.get());
    StubWindow* success = add("purchase_success");

    // Without a profile the store would never run its update: the purchase is refused and the
    // input stays free.
    EXPECT_FALSE(game_->purchase("life_refill"));
    EXPECT_FALSE(game_->isPurchaseRunning());
    EXPECT_EQ(static_cast<QEL::JC_IGP_WRAPPER_TEST*>(store.wrapper())->pending(), nullptr);

    addPlayer();
    EXPECT_FALSE(game_->purchase("unknown"));
    ASSERT_TRUE(game_->purchase("life_refill"));
    EXPECT_TRUE(game_->isPurchaseRunning());
    frames(static_cast<int>(QEL::JC_IGP_WRAPPER_TEST::kPurchaseDelay * 60.0f) + 2);
    EXPECT_FALSE(game_->isPurchaseRunning());
    EXPECT_TRUE(game_->isPurchaseSucceeded());
    EXPECT_TRUE(visible("purchase_success"));
    EXPECT_TRUE(game_->templatePlayer().inappBought());
    (void)success;
    store.setDelegate(nullptr);
}

TEST_F(GameObject, OptionEventsSetTheCursorAndTheWindowMode) {
    gcPlayer* player = addPlayer();
    player->setGameCursor(false);
    hub().events.post(3);
    EXPECT_GE(display_.count, 1);  // the system cursor is shown
    EXPECT_FALSE(game_->cursor().ownCursor);
    player->setGameCursor(true);
    hub().events.post(3);
    EXPECT_LT(display_.count, -1);
    EXPECT_TRUE(game_->cursor().ownCursor);

    hub().events.post(2);
    EXPECT_EQ(display_.videoModes, 1);

    // Mobile platforms keep no cursor of their own.
    context_->edition().setString("platform", "iphone");
    const int count = display_.count;
    player->setGameCursor(false);
    hub().events.post(3);
    EXPECT_EQ(display_.count, count);
}

TEST_F(GameObject, LivesComeBackThroughTheFrameCountdown) {
    gcPlayer* player = addPlayer();
    player->setItem("life", 3);
    player->health().setLives(3);
    player->health().setRefillPeriod(600);
    ASSERT_TRUE(player->health().spendLife());
    ASSERT_TRUE(player->health().refilling());
    const double countdown = player->health().countdown();
    frames(6);
    EXPECT_NEAR(player->health().countdown(), countdown - 6.0 / 60.0, 1e-4);
}

// A profile chosen on the loader thread (the saved profiles are read there): the pack progress and
// the statistic hook are set at once, the cursor and the window mode wait for the main thread, the
// windows' refresh for its first update after the set-up.
TEST_F(GameObject, TheLoaderThreadHandsDisplayWorkToTheMainThread) {
    StubWindow* options = add("Options");
    auto owned = std::make_unique<gcPlayer>();
    owned->setName(L"saved");
    owned->setGameCursor(true);
    gcPlayer* player = static_cast<gcPlayer*>(hub().players.addPlayer(std::move(owned)));
    hub().players.setDelegate(game_.get());

    std::thread loader([&]() { hub().players.selectPlayer(player); });
    loader.join();
    EXPECT_TRUE(display_.threads.empty());
    EXPECT_TRUE(options->refreshThreads.empty());
    EXPECT_EQ(player->statistic().listener() != nullptr, true);
    EXPECT_GT(game_->mainThread().size(), 0u);

    // The loading frame runs the handed-over work while the loader may still be loading windows:
    // the window list is not walked then.
    game_->runMainThreadTasks();
    EXPECT_TRUE(options->refreshThreads.empty());

    game_->update();
    const std::thread::id main = std::this_thread::get_id();
    ASSERT_FALSE(display_.threads.empty());
    for (const std::thread::id& thread : display_.threads) {
        EXPECT_EQ(thread, main);
    }
    EXPECT_EQ(display_.videoModes, 1);
    EXPECT_LT(display_.count, -1);  // the profile draws the game's own cursor
    EXPECT_EQ(options->refreshThreads, std::vector<std::thread::id>{main});
    EXPECT_EQ(game_->mainThread().size(), 0u);
}

TEST_F(GameObject, AFirstStartMakesTheDefaultProfile) {
    context_->edition().setString("default_player", "true");
    hub().players.setDelegate(game_.get());
    game_->templatePlayer().setItem("life", 4);
    game_->onPlayersLoaded(&hub().players);
    ASSERT_NE(hub().players.current(), nullptr);
    EXPECT_EQ(hub().players.current()->name(), L"player");
    EXPECT_EQ(hub().players.current()->item("life"), 4);  // a copy of the template

    // Without the switch and without a profile, the template's cursor applies.
    hub().players.clear();
    context_->edition().setString("default_player", "false");
    game_->templatePlayer().setGameCursor(false);
    game_->onPlayersLoaded(&hub().players);
    EXPECT_EQ(hub().players.current(), nullptr);
    EXPECT_GE(display_.count, 1);
    EXPECT_FALSE(game_->cursor().ownCursor);
}

TEST_F(GameObject, StatisticChangesOfTheCurrentProfileArePosted) {
    struct Heard : QEL::gListener {
        void onChanged(std::string key, const JCProperty*) { keys.push_back(std::move(key)); }
        std::vector<std::string> keys;
    } heard;
    heard.addHandler(28, Closure<void(std::string, const JCProperty*)>::member<&Heard::onChanged>(&heard));
    hub().events.addListener(&heard);
    hub().players.setDelegate(game_.get());
    gcPlayer* player = addPlayer();
    player->addStatistic("money", 5);
    ASSERT_FALSE(heard.keys.empty());
    EXPECT_EQ(heard.keys.front(), "money");
    hub().events.removeListener(&heard);
}

}  // namespace

namespace {

// The set-up over the shipped Resources folder, run on a worker thread while the main thread
// holds the real renderer: the groups, the edition and the gameplay map as the context registers
// and reads them, then the game's init. Nothing of the display is touched from the worker; what
// the profiles ask of it waits for the main thread.
class GameSetUp : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(screen_.open("game set-up", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        ASSERT_EQ(repository_.load(""), 1);
        ASSERT_EQ(repository_.load("data"), 1);
        // Every folder under data/share, the deepest first, then the language.
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::recursive_directory_iterator("data/share")) {
            if (entry.is_directory()) {
                folders.push_back(entry.path());
            }
        }
        std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
            const auto depth = [](const std::filesystem::path& path) { return std::distance(path.begin(), path.end()); };
            return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
        });
        for (const auto& folder : folders) {
            repository_.load(folder.generic_string());
        }
        repository_.load("data/en");
        pugi::xml_document* editions = repository_.acquireXml("data/share/main/other editions.xml");
        ASSERT_NE(editions, nullptr);
        // The store edition: its set-up starts the store and reads the purchase cover too.
        for (const pugi::xml_node& entry : editions->document_element().children()) {
            context_->edition().loadXml(entry);
            if (context_->edition().find("type")->text() == "pc_full") {
                break;
            }
        }
        repository_.releaseXmlByHandle(editions);
        pugi::xml_document* strings = repository_.acquireXml("data/en strings.xml");
        ASSERT_NE(strings, nullptr);
        hub().strings.load(strings->document_element().child("Worksheet").child("Table").child("Row"));
        repository_.releaseXmlByHandle(strings);
    }
    void TearDown() override {
        if (ready_) {
            game_->gameplay().closeLevel();
            game_->gameplay().releaseResources();
            game_->purchaseAnimation().releaseTexture();
            game_->purchaseBackground().releaseTexture();
            game_->cursor().release();
        }
        QEL::gEngineCallbacks.renderer = nullptr;
        GameTest::TearDown();
        screen_.close();
    }

    test::OffscreenRenderer screen_;
};

TEST_F(GameSetUp, RunsOnTheLoaderThreadAndLeavesTheDisplayToTheMainThread) {
    // A saved profile, so that reading the profiles chooses a current one on the worker.
    {
        gcPlayer saved;
        saved.setName(L"saved");
        saved.setGameCursor(true);
        JCPlayerManager manager;
        manager.addPlayer(std::make_unique<gcPlayer>(saved));
        manager.selectByName(L"saved");
        manager.markPlayersRead();
        ASSERT_EQ(manager.save(context_->savePath()), "");
    }
    bool result = false;
    std::thread loader([&]() { result = game_->init() && game_->activateMenuWindows(); });
    loader.join();
    ASSERT_TRUE(result);
    EXPECT_TRUE(display_.threads.empty());
    ASSERT_NE(hub().players.current(), nullptr);
    EXPECT_EQ(hub().players.current()->name(), L"saved");
    EXPECT_GT(game_->mainThread().size(), 0u);

    // What the set-up read.
    EXPECT_TRUE(hub().packs.loaded());
    EXPECT_FALSE(hub().storeItems.empty());
    EXPECT_FALSE(hub().trophies.trophies().empty());
    ASSERT_NE(game_->cursor().sprite(), nullptr);
    EXPECT_NE(QEL::JC_IGP_MANAGER::instance().findProductByName("life_refill"), nullptr);
    EXPECT_GT(game_->templatePlayer().item("life"), 0);

    // The main thread's first frame applies the profile and uploads what the worker decoded.
    game_->update();
    EXPECT_EQ(game_->mainThread().size(), 0u);
    for (const std::thread::id& thread : display_.threads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_GE(display_.videoModes, 1);
    EXPECT_TRUE(game_->cursor().ownCursor);
    ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
    game_->draw();
    screen_.renderer()->endFrame();
    EXPECT_TRUE(game_->purchaseBackground().hasTexture());
    QEL::JC_IGP_MANAGER::instance().setDelegate(nullptr);
}

}  // namespace
