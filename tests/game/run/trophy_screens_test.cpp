// The trophy list in the real game, reached as a player reaches it: a first profile at the title,
// then the side bar's trophy button from the pack list. The list stands with the bars of the menu
// screens and nothing of the title; it is written as a picture into the build folder. A trophy's
// announcement is drawn where a player wins one, after a level's finish (trophyrun_trophy_get of
// the trophy run).

#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game_profile.h"
#include "game/app/trophies.h"
#include "game/screens/sidebar.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TrophyScreens = test::GameRunTest;

TEST_F(TrophyScreens, TheListIsReachedThroughTheSideBar) {
    test::GamePlayer player;
    bool titleUnderTrophies = true;
    run::newProfile(player, "Ada");
    // Coins and three trophies, as a player has them after a while.
    player.act([] {
        gcAppServices& hub = *test::runningServices();
        static_cast<gcPlayer*>(hub.players.current())->addStatistic("money", 640);
        for (const char* name : {"tr_complete_tutorial", "m_tr_time", "tr_bronze_coin"}) {
            hub.trophies.find(name)->achieved = true;
            QEL::G_TROPHY_MANAGER::notifyAchieved(&hub.events, hub.trophies.find(name));
        }
    });
    player.clickWidget("Sidebar", gcWindow_Sidebar::kTrophies);
    player.waitShown("Trophy");
    player.waitFor([] { return !test::isVisible("Packs") && test::screenStill(); });
    player.act([&] { titleUnderTrophies = test::isVisible("Title") || test::isVisible("Title_Top"); });
    player.capture("trophies");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_FALSE(titleUnderTrophies);
    EXPECT_EQ(player.pictures(), (std::vector<std::string>{"trophies"}));
}

}  // namespace
