// The level finish window in the real game, played through SDL's event queue: again starts the won
// level once more from an empty board at no cost in lives, next starts the pack's next level, and
// next on the pack's last level leaves the level behind for the pack list. The stars won are there
// after the game is started again. The trophies a win brings are announced whichever way the player
// goes on. Pictures go to <build>/screens/finish_*.png.
#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/screens/game_finish.h"
#include "game/screens/trophy_windows.h"
#include "run_steps.h"
#include "support/game_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using run::gameplay;
using run::levelName;
using run::levelRunning;
using run::lives;
using run::openedCells;

using FinishRun = test::GameRunTest;

constexpr std::int32_t kYes = JCWindow_Confirm::kYesId;

std::string stage;
void mark(test::GamePlayer& player, const char* name) {
    player.act([name] { stage = name; });
}

JCPack& firstPack() { return test::runningServices()->packs.group(JCPackList::kNormalGroup).front(); }

std::string levelNameAt(std::size_t index) {
    const JCLevel* level = firstPack().levelAt(index);
    const JCProperty* name = level != nullptr ? level->properties.find("name") : nullptr;
    return name != nullptr ? name->text() : std::string();
}

std::vector<std::int32_t> firstPackStars() {
    std::vector<std::int32_t> stars;
    for (std::size_t i = 0; i < firstPack().levelCount(); ++i) {
        const JCProperty* won = firstPack().levelAt(i)->properties.find("stars");
        stars.push_back(won != nullptr ? won->intValue() : 0);
    }
    return stars;
}

// The names of the trophies won and not yet announced.
std::vector<std::string> waitingTrophies() {
    std::vector<std::string> names;
    if (auto* announcement = dynamic_cast<gcWindow_TrophyGet*>(test::loadedWindow("Trophy_Get"))) {
        for (const QEL::G_TROPHY* trophy : announcement->pending()) {
            names.push_back(trophy->name);
        }
    }
    return names;
}

void startFromStartWindow(test::GamePlayer& player) {
    player.waitShown("GP_Start");
    player.clickWidget("GP_Start", 1);
    player.waitGone("GP_Start");
    player.waitFor(levelRunning);
}

TEST_F(FinishRun, AgainNextAndNextAfterThePacksLastLevel) {
    test::GamePlayer player;
    player.setPassLimit(60 * 600);
    struct Seen {
        std::string first;
        std::int32_t livesAtWin = -1;
        std::string levelAgain;
        std::size_t openedAgain = 99;
        std::int32_t errorsAgain = -1;
        std::int32_t livesAgain = -1;
        bool finishGoneAgain = false;
        bool highlightAgain = true;
        bool highlightNext = true;
        std::string levelAfterNext;
        std::string secondLevel;
        std::string levelOfLast;
        std::string lastLevel;
        bool packsAfterLast = false;
        bool levelAfterLast = true;
        bool levelsAfterLast = true;
        std::vector<std::int32_t> stars;
    } seen;

    run::startFirstLevel(player, "Jun");

    // The first level won; again, confirmed: the same level from an empty board, no life spent.
    mark(player, "first level");
    player.act([&] { seen.first = levelName(); });
    run::solve(player);
    player.waitShown("GP_Finish");
    player.waitFrames(60);
    player.act([&] { seen.livesAtWin = lives(); });
    player.capture("finish_won");
    player.clickWidget("GP_Finish", gcWindow_GameFinish::kRestartId);
    player.waitShown(gcWindow_GameFinish::kConfirmRestart);
    player.capture("finish_confirm_again");
    player.clickWidget(gcWindow_GameFinish::kConfirmRestart, kYes);
    player.waitGone("GP_Finish");
    // The first win's trophies are announced over the level once the finish window has gone.
    run::waitPastTrophies(player, levelRunning);
    player.act([&] {
        seen.levelAgain = levelName();
        seen.openedAgain = openedCells();
        seen.errorsAgain = gameplay().result().errors;
        seen.livesAgain = lives();
        seen.finishGoneAgain = !test::isVisible("GP_Finish");
        seen.highlightAgain = run::highlightShown();
    });
    player.capture("finish_again");

    // Won again; next starts the pack's second level.
    mark(player, "next");
    run::solve(player);
    player.waitShown("GP_Finish");
    player.clickWidget("GP_Finish", gcWindow_GameFinish::kNextId);
    player.waitShown("GP_Start");
    player.act([&] {
        seen.levelAfterNext = levelName();
        seen.secondLevel = levelNameAt(1);
        seen.highlightNext = run::highlightShown();
    });
    player.capture("finish_next_start");
    startFromStartWindow(player);
    run::solve(player);
    player.waitShown("GP_Finish");
    player.clickWidget("GP_Finish", gcWindow_GameFinish::kLevelListId);
    run::waitShownPastTrophies(player, "Levels");

    // The pack played up to its last level: the other levels open as the main road's wins open
    // them one after another. The last card stands on the grid's second page.
    mark(player, "last level");
    player.act([] {
        for (std::size_t i = 0; i < firstPack().levelCount(); ++i) {
            firstPack().levelAt(i)->properties.setBool("is_open", true);
        }
        test::loadedWindow("Levels")->onRefresh();
    });
    player.clickWidget("Levels", 30, 96, 0);
    player.waitFor([] {
        int x = 0;
        int y = 0;
        return run::levelCardPoint(11, x, y) && x > 200 && x < 920;
    });
    player.waitFrames(10);
    run::clickAt(player, [](int& x, int& y) { return run::levelCardPoint(11, x, y); });
    startFromStartWindow(player);
    player.act([&] {
        seen.levelOfLast = levelName();
        seen.lastLevel = levelNameAt(firstPack().levelCount() - 1);
    });
    run::solve(player);
    player.waitShown("GP_Finish");
    player.waitFrames(60);
    player.capture("finish_last_level");
    player.clickWidget("GP_Finish", gcWindow_GameFinish::kNextId);
    run::waitShownPastTrophies(player, "Packs");
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
    player.act([&] {
        seen.packsAfterLast = test::fullyShown("Packs");
        seen.levelAfterLast = gameplay().isActive() || test::isVisible("GP_Start");
        seen.levelsAfterLast = test::isVisible("Levels");
        seen.stars = firstPackStars();
    });
    player.capture("finish_after_last_level");

    player.clickWidget("Sidebar", 5);
    run::exitFromTitle(player);

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck()) << "stuck after " << stage;

    EXPECT_EQ(seen.levelAgain, seen.first) << "again starts the won level";
    EXPECT_EQ(seen.openedAgain, 0u);
    EXPECT_EQ(seen.errorsAgain, 0);
    EXPECT_EQ(seen.livesAgain, seen.livesAtWin) << "again after a win costs no life";
    EXPECT_TRUE(seen.finishGoneAgain);
    // The bands over the last cell of the won level do not stay up, at the screen's edges, over the
    // next start of a level.
    EXPECT_FALSE(seen.highlightAgain);
    EXPECT_FALSE(seen.highlightNext);
    EXPECT_EQ(seen.levelAfterNext, seen.secondLevel);
    EXPECT_EQ(seen.levelOfLast, seen.lastLevel);
    EXPECT_TRUE(seen.packsAfterLast) << "next after the pack's last level goes to the pack list";
    EXPECT_FALSE(seen.levelAfterLast);
    EXPECT_FALSE(seen.levelsAfterLast);
    ASSERT_EQ(seen.stars.size(), 12u);
    EXPECT_EQ(seen.stars[0], 3);
    EXPECT_EQ(seen.stars[1], 3);
    EXPECT_EQ(seen.stars[11], 3);

    // Started again: the stars are there.
    std::vector<std::int32_t> starsAgain;
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { starsAgain = firstPackStars(); });
    run::exitFromTitle(player);

    ASSERT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_EQ(starsAgain, seen.stars);
}

// The first win brings trophies, which wait behind the finish window; next starts the following
// level, and they are announced over its start window rather than lost with the queue.
TEST_F(FinishRun, TheTrophiesOfAWinAreAnnouncedWhenNextStartsTheFollowingLevel) {
    test::GamePlayer player;
    player.setPassLimit(60 * 300);
    struct Seen {
        std::vector<std::string> waitingAtWin;
        bool announced = false;
        std::string levelAfterNext;
        std::string secondLevel;
        std::vector<std::string> waitingAfter{"?"};
    } seen;

    run::startFirstLevel(player, "Kit");
    mark(player, "first win");
    run::solve(player);
    player.waitShown("GP_Finish");
    player.waitFrames(30);
    player.act([&] { seen.waitingAtWin = waitingTrophies(); });
    player.clickWidget("GP_Finish", gcWindow_GameFinish::kNextId);
    mark(player, "next");
    run::waitPastTrophies(player, [&seen] {
        seen.announced = seen.announced || test::fullyShown("Trophy_Get");
        return test::fullyShown("GP_Start");
    });
    player.act([&] {
        seen.levelAfterNext = levelName();
        seen.secondLevel = levelNameAt(1);
        seen.waitingAfter = waitingTrophies();
    });
    player.capture("finish_next_after_trophies");
    startFromStartWindow(player);
    player.quit();

    ASSERT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck()) << "stuck after " << stage;
    ASSERT_FALSE(seen.waitingAtWin.empty()) << "the first win brings trophies";
    EXPECT_TRUE(seen.announced) << "the trophies of the win are announced after next";
    EXPECT_TRUE(seen.waitingAfter.empty());
    EXPECT_EQ(seen.levelAfterNext, seen.secondLevel);
}

}  // namespace
