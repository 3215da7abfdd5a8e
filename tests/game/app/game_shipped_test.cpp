// The whole game object from the shipped Resources folder: the application context starts and makes
// it, its set-up runs on a worker thread while the real renderer (offscreen) waits on the main
// thread, a profile is made, a shipped level runs on the puzzle screen under a shown window,
// commands are routed, everything is saved into a temporary save folder and read back.

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "support/built_resources.h"
#include "support/fake_engine_platform.h"
#include "support/offscreen_renderer.h"
#include "support/repository_scope.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;


class NullDisplay : public gcGameDisplay {
public:
    int showCursor(bool show) override { return count += show ? 1 : -1; }
    void applyVideoMode() override {}
    int count = 0;
};

TEST(ShippedGame, RunsALevelRoutesCommandsAndSaves) {
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("game.xml"));
    ASSERT_TRUE(test::BuiltResources::has("data/share/main/other/editions.xml"));
    const fs::path dataHome = fs::temp_directory_path() / ("quelmar_game_shipped_" + std::to_string(getpid()));
    fs::remove_all(dataHome);
    test::ScopedEnv dataHomeEnv("XDG_DATA_HOME", dataHome.c_str());

    test::FakeEnginePlatform platform;
    test::RepositoryScope scope;
    test::OffscreenRenderer screen;
    ASSERT_NO_FATAL_FAILURE(screen.open("whole game", 1024, 768));
    QEL::gEngineCallbacks.renderer = screen.renderer();
    QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    QEL::JC_INPUT input;
    NullDisplay display;
    std::string saveFolder;
    {
        gcAppContext app;
        ASSERT_TRUE(app.init());
        gcGame* game = app.services()->game;
        ASSERT_NE(game, nullptr);
        game->setDisplay(&display);
        gcAppServices& hub = *app.services();
        saveFolder = app.savePath();

        // The set-up on its own thread, as the loading screen runs it.
        bool ready = false;
        std::thread loader([&]() { ready = game->init() && game->activateMenuWindows(); });
        loader.join();
        ASSERT_TRUE(ready);
        EXPECT_EQ(hub.players.current(), nullptr);  // a first start: no saved profile, none made
        ASSERT_NE(hub.windows.find("Fade_Transition"), nullptr);

        gcPlayer* player = game->createPlayer(L"tester");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(hub.players.current(), player);
        EXPECT_EQ(player->item("life"), game->templatePlayer().item("life"));

        // A level of the first pack on the puzzle screen, under the fade window.
        ASSERT_TRUE(hub.packs.selectLevel("pack01.01_leaf"));
        ASSERT_TRUE(game->gameplay().loadLevel("pack01 01_leaf.xml"));
        game->gameplay().loadResources();
        game->sendCommand("windows::open::Fade_Transition");
        for (int frame = 0; frame < 10; ++frame) {
            game->update();
            ASSERT_EQ(screen.renderer()->beginFrame(), 1);
            game->draw();
            screen.renderer()->endFrame();
        }
        EXPECT_NE(hub.windows.findVisible("Fade_Transition"), nullptr);
        EXPECT_TRUE(game->gameplay().isActive());
        EXPECT_GT(game->gameplay().result().levelTime, 0.0f);

        game->sendCommand("gameplay::pause");
        EXPECT_TRUE(game->gameplay().isPaused());
        game->sendCommand("windows::close::Fade_Transition");
        game->openPacks();
        EXPECT_FALSE(game->gameplay().isActive());
        for (int frame = 0; frame < 60; ++frame) {
            game->update();
        }
        EXPECT_EQ(hub.windows.findVisible("Fade_Transition"), nullptr);

        // The level's progress goes into the profile and both save files are written.
        player->setMusicVolume(0.25f);
        game->saveAll();
        app.shutdown();
    }
    QEL::gEngineCallbacks.renderer = nullptr;
    QEL::gEngineCallbacks.frameTime = 0.0f;
    screen.close();

    // Read back.
    JCPlayerManager players;
    ASSERT_TRUE(loadPlayers(players, saveFolder, systemWallClock()));
    ASSERT_NE(players.current(), nullptr);
    EXPECT_EQ(players.current()->name(), L"tester");
    EXPECT_FLOAT_EQ(players.current()->musicVolume(), 0.25f);
    EXPECT_NE(players.current()->findLevelProgress("pack01.01_leaf"), nullptr);
    pugi::xml_document settings;
    ASSERT_TRUE(settings.load_file((fs::path(saveFolder) / "game.xml").c_str()));
    bool fullscreenSaved = false;
    for (const pugi::xml_node param : settings.document_element().children("param")) {
        fullscreenSaved |= std::string(param.attribute("key").value()) == "fullscreen";
    }
    EXPECT_TRUE(fullscreenSaved);

    fs::remove_all(dataHome);
}

}  // namespace
