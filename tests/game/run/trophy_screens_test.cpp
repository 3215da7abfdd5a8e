// The trophy screens in the real game: the trophy list with the bars of the menu screens, and the
// announcement of a won trophy, drawn and written as pictures into the build folder.

#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/trophies.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TrophyScreens = test::GameRunTest;

TEST_F(TrophyScreens, TheListTheBarsAndTheAnnouncementAreDrawn) {
    test::GamePlayer player;
    player.waitFor([] { return test::gameLoaded(); });
    player.act([] {
        gcAppServices& hub = *test::runningServices();
        gcGame& game = *hub.game;
        ASSERT_NE(game.createPlayer(L"Ada"), nullptr);
        static_cast<gcPlayer*>(hub.players.current())->addStatistic("money", 640);
        for (const char* name : {"tr_complete_tutorial", "m_tr_time", "tr_bronze_coin"}) {
            hub.trophies.find(name)->achieved = true;
            QEL::G_TROPHY_MANAGER::notifyAchieved(&hub.events, hub.trophies.find(name));
        }
        game.openTrophies();
        game.showMenuBars();
    });
    player.waitShown("Trophy");
    player.waitFrames(30);
    player.capture("trophies");
    player.act([] { EXPECT_TRUE(test::runningGame()->onTrophyAchieved("tr_silver_coin")); });
    player.waitShown("Trophy_Get");
    player.capture("trophy_get");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(player.pictures(), (std::vector<std::string>{"trophies", "trophy_get"}));
}

}  // namespace
