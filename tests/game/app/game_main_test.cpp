// The game's start-up, frame routing and exit, run for real through the application's main
// function.
#include "game/app/game_main.h"

#include "engine/core/engine.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/loader_screen.h"
#include "support/built_resources.h"
#include "support/game_driver.h"
#include "support/scoped_env.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------------------------ whole runs

// The real game in this process: offscreen video, null sound, a save folder of its own and the
// built Resources folder as working folder.
class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        dataHome_ = fs::temp_directory_path() / ("quelmar_game_main_" + std::to_string(getpid()));
        fs::remove_all(dataHome_);
        env_ = std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", dataHome_.c_str());
        ASSERT_TRUE(built_.enter("data"));
    }
    void TearDown() override {
        built_.leave();
        env_.reset();
        fs::remove_all(dataHome_);
    }

    std::string saveFolder() { return gcAppContext::instance()->savePath(); }

    static void quit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    fs::path dataHome_;
    std::unique_ptr<test::ScopedEnv> env_;
    test::BuiltResources built_;
};

TEST_F(GameRun, LoadsPlaysRoutesFocusAndEndsOnAQuitEvent) {
    bool quitSent = false;
    bool played = false;
    std::int32_t frames = 0;
    bool captured = false;
    const std::string picture = (test::buildFolder() / "game_loading.png").string();
    fs::remove(picture);
    test::GameDriver driver(
        [&](std::int32_t pass) {
            if (quitSent) {
                return;
            }
            if (appRun().state != gcAppState::game) {
                if (pass >= 60 * 60) {
                    quit();
                    quitSent = true;
                }
                return;
            }
            played = true;
            gcAppServices& hub = *gcAppContext::instance()->services();
            gcGame& game = *hub.game;
            EXPECT_EQ(QEL::gEngineObjects.loaderScreen, nullptr);

            // Focus lost outside a level saves and mutes; focus gained brings the volumes back
            // (0.8 without a profile).
            EXPECT_EQ(onFocusLost(), 0);
            JCSoundGroup* music = hub.sounds.find("music");
            ASSERT_NE(music, nullptr);
            EXPECT_EQ(music->volume(), 0.0f);
            EXPECT_TRUE(fs::exists(saveFolder() + "game.xml"));
            EXPECT_EQ(onFocusGained(), 0);
            EXPECT_FLOAT_EQ(music->volume(), 0.8f);

            // Focus lost in a running, unsolved level pauses it.
            ASSERT_NE(game.createPlayer(L"tester"), nullptr);
            ASSERT_TRUE(hub.packs.selectLevel("pack01.01_leaf"));
            ASSERT_TRUE(game.gameplay().loadLevel("pack01 01_leaf.xml"));
            game.gameplay().loadResources();
            ASSERT_TRUE(game.gameplay().isActive());
            EXPECT_FALSE(game.gameplay().isPaused());
            onFocusLost();
            EXPECT_TRUE(game.gameplay().isPaused());
            quit();
            quitSent = true;
        },
        [&] {
            // A frame of the loading screen with its first splash up.
            if (appRun().state == gcAppState::loading && ++frames == 60) {
                captured = test::GameDriver::captureFrame(picture);
            }
        });
    EXPECT_EQ(driver.run(), 100500);
    EXPECT_TRUE(played) << "loading never ended";
    EXPECT_TRUE(captured) << picture;
    EXPECT_EQ(QEL::gEngineObjects.loaderScreen, nullptr);
    // The profile made in play was saved at the exit.
    EXPECT_TRUE(fs::exists(saveFolder() + "players.xml"));
    // Focus events after the exit find nothing to work on.
    EXPECT_EQ(onFocusLost(), 0);
    EXPECT_EQ(onFocusGained(), 0);
}

TEST_F(GameRun, ClosingDuringLoadingWaitsForTheSetUpAndEnds) {
    static std::atomic<bool> release{false};
    appRun().routine = [](QEL::JC_LOADER* loader) -> std::int32_t {
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return loaderWork(loader);
    };
    bool closed = false;
    test::GameDriver driver([&](std::int32_t pass) {
        if (pass == 2) {
            EXPECT_EQ(appRun().state, gcAppState::loading);
            // Key releases, moves and focus changes are ignored while loading.
            EXPECT_EQ(onKeyUp(65), 1);
            EXPECT_EQ(onMouseMove(), 1);
            EXPECT_EQ(onFocusLost(), 1);
            EXPECT_EQ(onFocusGained(), 1);
            // A key press leaves the splash on screen and reaches nothing else.
            auto* screen = static_cast<gcLoaderScreen*>(QEL::gEngineObjects.loaderScreen);
            ASSERT_NE(screen, nullptr);
            const std::int32_t splash = screen->splashIndex;
            EXPECT_EQ(onKeyDown(65), 1);
            EXPECT_EQ(screen->splashIndex, std::min(splash + 1, screen->splashCount()));
            quit();
            closed = true;
            // The set-up goes on while the main loop ends.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                release = true;
            }).detach();
        }
    });
    EXPECT_EQ(driver.run(), 100500);
    EXPECT_TRUE(closed);
    EXPECT_EQ(QEL::gEngineObjects.loaderScreen, nullptr);
    appRun().routine = &loaderWork;
}

TEST_F(GameRun, AFailedSetUpEndsTheRunAndLeavesTheStoredProfilesAlone) {
    // Never read by this run, only compared byte for byte: any good players file does.
    const std::string stored = "<Players current=\"Ann\"><player name=\"Ann\"/></Players>";
    fs::create_directories(saveFolder());
    const std::string playersPath = saveFolder() + "players.xml";
    std::ofstream(playersPath, std::ios::binary) << stored;

    appRun().routine = [](QEL::JC_LOADER* loader) -> std::int32_t { return loader->finish(-112); };
    test::GameDriver driver([&](std::int32_t pass) {
        if (pass == 60 * 60) {
            ADD_FAILURE() << "the run never ended";
            quit();
        }
    });
    EXPECT_EQ(driver.run(), -100500);
    EXPECT_TRUE(appRun().setupFailed);
    appRun().routine = &loaderWork;

    std::ifstream file(playersPath, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, stored);
}

}  // namespace
