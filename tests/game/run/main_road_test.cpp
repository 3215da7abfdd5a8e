// The main road of the game played in this process through SDL's event queue, as a player would:
// a first profile typed at the title, a second one added and chosen in the profile list, the pack
// list, the level list, the level start, the store bag and the pause menu; then the first level
// solved cell by cell with one wrong fill (two stars), the next level opened, left through the
// pause menu (a life spent) and lost by errors (no second chance). The game is ended and started again on the
// same save folder, and the progress it shows then is the progress it had. Every screen passed is
// written as a picture road_<screen>.png into <build>/screens/.
#include "engine/ui/dialogs.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/play/element.h"
#include "game/play/process.h"
#include "run_steps.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using MainRoad = test::GameRunTest;
using Point = std::pair<int, int>;

gcAppServices& hub() { return *test::runningServices(); }
gcGame& game() { return *test::runningGame(); }

gcPlayer* current() { return static_cast<gcPlayer*>(hub().players.current()); }

bool cellPoint(gcCellPos cell, Point& point) {
    const QEL::JS_VECTOR2 centre = game().gameplay().settings().cellCentre(cell.column, cell.row);
    point = {static_cast<int>(centre.x + 0.5f), static_cast<int>(centre.y + 0.5f)};
    return true;
}

// The level's cells of one kind (filled or empty in the picture) that are still closed.
std::vector<gcCellPos> closedCells(GEElement::Type type) {
    std::vector<gcCellPos> found;
    for (const gcElement* cell : game().gameplay().board().cells(gcProcess::ALL)) {
        if (cell->type == type && !cell->opened && !cell->isOpening()) {
            found.push_back(cell->pos());
        }
    }
    return found;
}

// Fills closed cells of the kind one after the other, each clicked and waited for until it is open,
// until `count` were filled, none is left or the level ended. One step that runs the clicks itself.
void fillCells(test::GamePlayer& player, GEElement::Type type, std::int32_t count) {
    struct Run {
        explicit Run(std::int32_t count) : left(count) {}
        std::int32_t left;
        std::int32_t phase = 0;  // 0 pick, 1 pointing, 2 pressed, 3 opening
        std::int32_t until = 0;
        gcCellPos cell;
        Point point;
    };
    auto run = std::make_shared<Run>(count);
    player.then([&player, run, type] {
        gcGameplay& play = game().gameplay();
        switch (run->phase) {
            case 0: {
                const std::vector<gcCellPos> cells = closedCells(type);
                if (run->left == 0 || cells.empty() || play.isEnded()) {
                    return true;
                }
                if (play.isInputBlocked() || play.isPaused()) {
                    return false;
                }
                run->cell = cells.front();
                cellPoint(run->cell, run->point);
                test::pushMouseMove(test::GamePlayer::native(), run->point.first, run->point.second);
                run->until = player.frames() + 4;
                run->phase = 1;
                return false;
            }
            case 1:
                if (player.frames() < run->until) {
                    return false;
                }
                test::pushButton(test::GamePlayer::native(), true, SDL_BUTTON_LEFT, run->point.first, run->point.second);
                run->until = player.frames() + 2;
                run->phase = 2;
                return false;
            case 2:
                if (player.frames() < run->until) {
                    return false;
                }
                test::pushButton(test::GamePlayer::native(), false, SDL_BUTTON_LEFT, run->point.first, run->point.second);
                run->phase = 3;
                return false;
            default: {
                const gcElement* element = play.board().cellAt(run->cell);
                if (element == nullptr || !element->opened) {
                    return false;
                }
                --run->left;
                run->phase = 0;
                return false;
            }
        }
    });
}

void waitQuiet(test::GamePlayer& player) {
    player.waitFor([] { return !test::isVisible(gcGame::kFadeTransition); });
}

JCLevel* levelOfFirstPack(std::size_t index) {
    const JCPackList::Packs& packs = hub().packs.group(JCPackList::kNormalGroup);
    return packs.empty() ? nullptr : packs.front().levelAt(index);
}

struct Progress {
    std::int32_t stars = -1;
    float bestTime = -1.0f;
    std::vector<bool> open;
    std::int32_t lives = -1;
    std::int32_t money = -1;
    std::wstring profile;
};

Progress readProgress() {
    Progress progress;
    if (JCLevel* first = levelOfFirstPack(0)) {
        const JCProperty* stars = first->properties.find("stars");
        const JCProperty* time = first->properties.find("time");
        progress.stars = stars != nullptr ? stars->intValue() : 0;
        progress.bestTime = time != nullptr ? time->floatValue() : -1.0f;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const JCLevel* level = levelOfFirstPack(i);
        const JCProperty* open = level != nullptr ? level->properties.find("is_open") : nullptr;
        progress.open.push_back(open != nullptr && (open->intValue() != 0 || open->text() == "true"));
    }
    if (gcPlayer* player = current()) {
        progress.profile = player->name();
        progress.lives = player->health().lives();
        const JCProperty* money = player->statistic().find("money");
        progress.money = money != nullptr ? money->intValue() : -1;
    }
    return progress;
}

TEST_F(MainRoad, FromTheTitleThroughTwoLevelsAndARestart) {
    // The road of the store edition: the store's bag stands where the hints would.
    useEdition("pc_full");
    test::GamePlayer player;
    // A long road: two profiles, three levels and a restart.
    player.setPassLimit(60 * 900);
    std::wstring firstCurrent;
    std::vector<std::wstring> profiles;
    std::wstring chosenFirst;
    std::int32_t hintsUsed = -1;  // the hints the level starts with
    bool pausedInMenu = false;
    bool resumed = false;
    std::int32_t finishErrors = -1;
    Progress atWin;
    bool secondOpenAtFinish = false;
    std::int32_t livesBeforeLeave = -1;
    bool announcedAfterNext = false;
    std::int32_t livesAfterLeave = -1;
    std::int32_t livesAfterLoss = -1;
    Progress atEnd;

    // ---------------------------------------------------------------- profiles
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.capture("road_title");
    player.clickWidget("Title", 1);
    player.waitShown("Players_EditBox");
    player.type("Ada");
    player.waitFrames(2);
    player.capture("road_name_entry");
    player.clickWidget("Players_EditBox", 3);
    player.waitShown("Packs");
    waitQuiet(player);
    player.act([&] { firstCurrent = current() != nullptr ? current()->name() : L""; });
    player.capture("road_packs_first");

    // Back to the title through the side bar; the greeting's change text opens the profile list.
    player.clickWidget("Sidebar", 5);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top") && !test::isVisible("Packs"); });
    waitQuiet(player);
    player.capture("road_title_ada");
    run::clickAt(player, run::changePlayerPoint);
    player.waitShown("Players");
    player.capture("road_players");
    player.clickWidget("Players", 5);
    player.waitShown("Players_EditBox");
    player.type("Ben");
    player.waitFrames(2);
    player.capture("road_name_entry_second");
    player.clickWidget("Players_EditBox", 3);
    player.waitGone("Players_EditBox");
    player.waitFrames(4);
    player.capture("road_players_two");
    player.act([&] { profiles = hub().players.playerNames(); });
    // Ben is chosen; then, through the profile list again, Ada.
    run::clickAt(player, [](int& x, int& y) { return run::profileRowPoint(L"Ben", x, y); });
    player.clickWidget("Players", 8);
    player.waitGone("Players");
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { chosenFirst = current() != nullptr ? current()->name() : L""; });
    player.capture("road_title_ben");
    run::clickAt(player, run::changePlayerPoint);
    player.waitShown("Players");
    run::clickAt(player, [](int& x, int& y) { return run::profileRowPoint(L"Ada", x, y); });
    player.clickWidget("Players", 8);
    player.waitGone("Players");
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });

    // ---------------------------------------------------------------- packs, levels, the first level
    player.clickWidget("Title", 1);
    player.waitShown("Packs");
    waitQuiet(player);
    player.capture("road_packs");
    run::clickAt(player, [](int& x, int& y) { return run::packCardPoint(0, x, y); });
    player.waitShown("Levels");
    waitQuiet(player);
    player.capture("road_levels");
    run::clickAt(player, [](int& x, int& y) { return run::levelCardPoint(0, x, y); });
    // Before the first level without a tutorial played, the game offers the tutorial: declined.
    player.waitShown("GP_Tutorial_Question");
    player.capture("road_tutorial_question");
    player.clickWidget("GP_Tutorial_Question", 4);
    player.waitShown("GP_Start");
    player.capture("road_gp_start");
    player.clickWidget("GP_Start", 1);
    player.waitGone("GP_Start");
    player.waitFor([] { return game().gameplay().isActive() && !game().gameplay().isPaused(); });
    player.capture("road_puzzle");
    // The store edition sells through its store, which freezes the hint count at none: the HUD
    // shows the store's bag where the hint button stands, and a click there opens the shop.
    player.act([&] { hintsUsed = game().gameplay().result().hints; });
    player.click(932, 566);
    player.waitShown("Shop");
    player.capture("road_shop");
    player.clickWidget("Shop", 1);
    player.waitGone("Shop");
    player.waitFor([] { return !game().gameplay().isPaused(); });
    // The HUD's pause button opens the pause menu; resume goes on.
    player.click(932, 96);
    player.waitShown("GP_Menu");
    player.act([&] { pausedInMenu = game().gameplay().isPaused(); });
    player.capture("road_gp_menu");
    player.clickWidget("GP_Menu", 1);
    player.waitGone("GP_Menu");
    player.act([&] { resumed = !game().gameplay().isPaused(); });

    // One wrong fill, then every cell of the picture.
    fillCells(player, GEElement::EMPTY, 1);
    player.waitFor([] { return game().gameplay().result().errors == 1; });
    player.capture("road_puzzle_error");
    fillCells(player, GEElement::FILLED, -1);
    player.waitShown("GP_Finish");
    player.waitFrames(60);
    player.act([&] {
        finishErrors = game().gameplay().result().errors;
        atWin = readProgress();
        secondOpenAtFinish = atWin.open.size() > 1 && atWin.open[1];
    });
    player.capture("road_gp_finish");

    // ---------------------------------------------------------------- the next level, left
    player.clickWidget("GP_Finish", 1);
    // The first win's trophies are announced over the next level's start window.
    run::waitPastTrophies(player, [&announcedAfterNext] {
        announcedAfterNext = announcedAfterNext || test::fullyShown("Trophy_Get");
        return test::fullyShown("GP_Start");
    });
    player.capture("road_gp_start_next");
    player.clickWidget("GP_Start", 1);
    player.waitGone("GP_Start");
    player.waitFor([] { return game().gameplay().isActive() && !game().gameplay().isPaused(); });
    player.capture("road_puzzle_next");
    player.act([&] { livesBeforeLeave = current()->health().lives(); });
    player.click(932, 96);
    player.waitShown("GP_Menu");
    player.clickWidget("GP_Menu", 3);
    player.waitShown("Confirm_Close_Lvl");
    player.capture("road_confirm_close_lvl");
    player.clickWidget("Confirm_Close_Lvl", 3);
    player.waitShown("Levels");
    waitQuiet(player);
    player.act([&] { livesAfterLeave = current()->health().lives(); });
    player.capture("road_levels_after_leave");

    // ---------------------------------------------------------------- a level lost by errors
    run::clickAt(player, [](int& x, int& y) { return run::levelCardPoint(1, x, y); });
    player.waitShown("GP_Start");
    player.clickWidget("GP_Start", 1);
    player.waitGone("GP_Start");
    player.waitFor([] { return game().gameplay().isActive() && !game().gameplay().isPaused(); });
    fillCells(player, GEElement::EMPTY, -1);
    player.waitShown("Confirm_SecondChance");
    player.capture("road_confirm_secondchance");
    // Its close button refuses both the retry and the second chance: back to the level list.
    player.clickWidget("Confirm_SecondChance", JCWindow_Confirm::kCancelId);
    player.waitShown("Levels");
    waitQuiet(player);
    player.act([&] {
        livesAfterLoss = current()->health().lives();
        atEnd = readProgress();
    });
    player.capture("road_levels_after_loss");

    // ---------------------------------------------------------------- the end, through the title
    player.clickWidget("Sidebar", 5);
    player.waitShown("Packs");
    waitQuiet(player);
    player.clickWidget("Sidebar", 5);
    player.waitFor([] { return test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    waitQuiet(player);
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.capture("road_confirm_exit");
    player.clickWidget("Confirm_Exit", 3);

    EXPECT_EQ(player.run(), 100500);
    ASSERT_FALSE(player.stuck());
    ASSERT_TRUE(player.done());

    EXPECT_EQ(firstCurrent, L"Ada");
    EXPECT_EQ(profiles, (std::vector<std::wstring>{L"Ada", L"Ben"}));
    EXPECT_EQ(chosenFirst, L"Ben");
    EXPECT_EQ(hintsUsed, 0) << "no hints in an edition with a store";
    EXPECT_TRUE(pausedInMenu);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(finishErrors, 1);
    EXPECT_EQ(atWin.stars, 2);
    EXPECT_GT(atWin.bestTime, 0.0f);
    EXPECT_TRUE(secondOpenAtFinish);
    EXPECT_TRUE(announcedAfterNext) << "the first win's trophies are announced after next";
    EXPECT_EQ(livesAfterLeave, livesBeforeLeave - 1) << "leaving a level through the pause menu costs a life";
    EXPECT_EQ(livesAfterLoss, livesAfterLeave - 1) << "a lost level costs a life";
    EXPECT_EQ(atEnd.profile, L"Ada");
    EXPECT_EQ(atEnd.stars, 2);
    EXPECT_EQ(atEnd.open, (std::vector<bool>{true, true, false, false}));
    EXPECT_GT(atEnd.money, 0);

    // ---------------------------------------------------------------- a restart on the same saves
    Progress afterRestart;
    player.waitFor([] {
        return test::gameLoaded() && current() != nullptr && test::fullyShown("Title") && test::fullyShown("Title_Top");
    });
    player.act([&] { afterRestart = readProgress(); });
    player.capture("road_title_restart");
    player.clickWidget("Title", 3);
    player.waitShown("Confirm_Exit");
    player.clickWidget("Confirm_Exit", 3);

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_EQ(afterRestart.profile, L"Ada");
    EXPECT_EQ(afterRestart.stars, atEnd.stars);
    EXPECT_NEAR(afterRestart.bestTime, atEnd.bestTime, 0.01f);
    EXPECT_EQ(afterRestart.open, atEnd.open);
    EXPECT_EQ(afterRestart.lives, atEnd.lives);
    EXPECT_EQ(afterRestart.money, atEnd.money);
}
}  // namespace
