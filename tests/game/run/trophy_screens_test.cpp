// The trophy screens in the real game: the trophy list with the money and stars bars, and the
// announcement of a won trophy, drawn and written as pictures into the build folder.

#include "engine/core/engine.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_main.h"
#include "game/app/trophies.h"
#include "support/built_resources.h"
#include "support/game_driver.h"
#include "support/scoped_env.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(TrophyScreens, TheListTheBarsAndTheAnnouncementAreDrawn) {
    const fs::path dataHome = fs::temp_directory_path() / ("quelmar_trophy_screens_" + std::to_string(getpid()));
    fs::remove_all(dataHome);
    test::ScopedEnv env("XDG_DATA_HOME", dataHome.c_str());
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("data"));
    const fs::path pictures = test::buildFolder() / "screens";
    fs::create_directories(pictures);

    std::string capture;  // the picture the next drawn frame goes to
    std::int32_t startedAt = -1;
    bool done = false;
    test::GameDriver driver(
        [&](std::int32_t pass) {
            if (done || appRun().state != gcAppState::game) {
                if (!done && pass > 60 * 60) {
                    ADD_FAILURE() << "the game did not finish loading";
                    done = true;
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
                return;
            }
            gcAppServices& hub = *gcAppContext::instance()->services();
            gcGame& game = *hub.game;
            if (startedAt < 0) {
                startedAt = pass;
                ASSERT_NE(game.createPlayer(L"Ada"), nullptr);
                static_cast<gcPlayer*>(hub.players.current())->addStatistic("money", 640);
                for (const char* name : {"tr_complete_tutorial", "m_tr_time", "tr_bronze_coin"}) {
                    hub.trophies.find(name)->achieved = true;
                    QEL::G_TROPHY_MANAGER::notifyAchieved(&hub.events, hub.trophies.find(name));
                }
                game.openTrophies();
                hub.windows.show("Back", true);
                hub.windows.show("Sumie", true);
                hub.windows.show("Stars", true);
            }
            const std::int32_t step = pass - startedAt;
            if (step == 60) {
                capture = (pictures / "trophies.png").string();
            } else if (step == 70) {
                EXPECT_TRUE(game.onTrophyAchieved("tr_silver_coin"));
            } else if (step == 130) {
                capture = (pictures / "trophy_get.png").string();
            } else if (step == 140) {
                done = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        },
        [&]() {
            if (!capture.empty()) {
                EXPECT_TRUE(test::GameDriver::captureFrame(capture)) << capture;
                capture.clear();
            }
        });
    EXPECT_EQ(driver.run(), 100500);
    EXPECT_TRUE(fs::exists(pictures / "trophies.png"));
    EXPECT_TRUE(fs::exists(pictures / "trophy_get.png"));
    built.leave();
    fs::remove_all(dataHome);
}

}  // namespace
