// The tutorial inside the whole game from the shipped Resources folder: the set-up installs the
// tutorial manager with the game as its host and loads every lesson's steps; starting a tutorial
// level shows its first step, the router's "next_step" command moves on, a wrong move is undone
// through the router, leaving the level ends the tutorial; the first level of the game asks the
// tutorial question first and waits paused.

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/tutorial.h"
#include "support/built_resources.h"
#include "support/fake_engine_platform.h"
#include "support/offscreen_renderer.h"
#include "support/repository_scope.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

class QuietDisplay : public gcGameDisplay {
public:
    int showCursor(bool show) override { return count += show ? 1 : -1; }
    void applyVideoMode() override {}
    int count = 0;
};

TEST(TutorialInGame, TheSetUpInstallsTheLessonsAndTheGameRunsThem) {
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("game.xml"));
    const fs::path dataHome = fs::temp_directory_path() / ("quelmar_tutorial_game_" + std::to_string(getpid()));
    fs::remove_all(dataHome);
    test::ScopedEnv dataHomeEnv("XDG_DATA_HOME", dataHome.c_str());
    test::FakeEnginePlatform platform;
    test::RepositoryScope scope;
    test::OffscreenRenderer screen;
    ASSERT_NO_FATAL_FAILURE(screen.open("tutorial in the game", 1024, 768));
    QEL::gEngineCallbacks.renderer = screen.renderer();
    QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    QEL::JC_INPUT input;
    QuietDisplay display;
    {
        gcAppContext app;
        ASSERT_TRUE(app.init());
        gcGame* game = app.services()->game;
        ASSERT_NE(game, nullptr);
        game->setDisplay(&display);
        gcAppServices& hub = *app.services();
        bool ready = false;
        std::thread loader([&]() { ready = game->init() && game->activateMenuWindows(); });
        loader.join();
        ASSERT_TRUE(ready);
        gcTutorialManager& tutorials = gcTutorialManager::instance();
        ASSERT_EQ(game->tutorials(), &tutorials);
        EXPECT_EQ(tutorials.tutorials().size(), 3u);
        ASSERT_NE(game->createPlayer(L"learner"), nullptr);
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                game->update();
            }
        };

        ASSERT_TRUE(game->startLevel("tutorial01.01_tree"));
        frames(30);
        EXPECT_NE(hub.windows.findVisible("tutorial01.01_tree.step1"), nullptr);
        EXPECT_EQ(hub.windows.findVisible("GP_Tutorial_Question"), nullptr);
        // The reading step locks the board; the next one frees it.
        EXPECT_TRUE(game->gameplay().board().cellAt(0, 1)->locked);
        game->sendCommand("gameplay::tutorial::next_step");
        frames(30);
        EXPECT_EQ(tutorials.currentStep()->name, "tutorial01.01_tree.step2");
        EXPECT_FALSE(game->gameplay().board().cellAt(0, 1)->locked);

        // A cross on a filled cell of the awaited row: undone through the router, no error counted.
        ASSERT_TRUE(game->gameplay().board().beginSelectionAt(GEElement::EMPTY, {0, 1}, false));
        ASSERT_TRUE(game->gameplay().board().openSelection(GEElement::EMPTY, false));
        frames(10);
        EXPECT_FALSE(game->gameplay().board().cellAt(0, 1)->opened);
        EXPECT_EQ(game->gameplay().result().errors, 0);
        EXPECT_EQ(tutorials.currentStep()->name, "tutorial01.01_tree.step2");

        // Restarting the level starts the lesson over; leaving it ends the lesson.
        game->sendCommand("gameplay::restart");
        frames(30);
        EXPECT_EQ(tutorials.currentStep()->name, "tutorial01.01_tree.step1");
        game->openPacks();
        frames(30);
        EXPECT_EQ(tutorials.currentStep(), nullptr);
        EXPECT_EQ(hub.windows.findVisible("tutorial01.01_tree.step1"), nullptr);

        // Before any lesson was played the first level asks first, paused; "no" starts it.
        ASSERT_TRUE(game->startLevel("pack01.01_leaf"));
        frames(30);
        auto* question = dynamic_cast<JCWindow_Confirm*>(hub.windows.findVisible("GP_Tutorial_Question"));
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(game->gameplay().isPaused());
        question->onButtonClicked(JCWindow_Confirm::kNoId);
        frames(30);
        EXPECT_EQ(hub.windows.findVisible("GP_Tutorial_Question"), nullptr);
        app.shutdown();
    }
    EXPECT_EQ(gcTutorialManager::instance().windows(), nullptr);  // the game let go of it
    QEL::gEngineCallbacks.renderer = nullptr;
    QEL::gEngineCallbacks.frameTime = 0.0f;
    screen.close();
    fs::remove_all(dataHome);
}

}  // namespace
