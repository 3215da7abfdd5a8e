// A trophy won by play and kept over a restart: from the title a new profile is typed, the first
// level of the first pack is solved fast (whole runs of a row dragged at once), "Swift Brush" is
// announced once after the level's finish window, the trophy list shows its card achieved, and
// after the game is started again on the same saves the card is still achieved (derived again
// from the saved statistics). Pictures of the screens passed go to <build>/screens/trophyrun_*.png, and the menu
// screens with their bars to bars_*.png.

#include "engine/ui/pages.h"
#include "engine/ui/widget.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/game_profile.h"
#include "game/app/levels.h"
#include "game/app/pack_list.h"
#include "game/app/trophies.h"
#include "game/play/gameplay.h"
#include "game/screens/trophy_windows.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSwiftBrush = "m_tr_time";
// The side bar's trophy button.
constexpr std::int32_t kSidebarTrophies = 3;

using Point = std::pair<int, int>;

Point rounded(const QEL::JS_VECTOR2& point) {
    return {static_cast<int>(point.x + 0.5f), static_cast<int>(point.y + 0.5f)};
}

// Where a card of a paged grid stands on screen: the centre of its transform.
Point cardCentre(const JCPagesItem& card) {
    const QEL::JS_TRANSFORM world = card.transform.world();
    return rounded({world.position.x, world.position.y});
}

// Moves to the point the function finds when the step runs, rests there, presses and releases the
// left button.
void clickAt(test::GamePlayer& player, std::function<Point()> where) {
    auto point = std::make_shared<Point>();
    player.waitStill();
    player.act([where = std::move(where), point] {
        *point = where();
        test::pushMouseMove(test::GamePlayer::native(), point->first, point->second);
    });
    player.waitFrames(8);
    player.act([point] { test::pushButton(test::GamePlayer::native(), true, SDL_BUTTON_LEFT, point->first, point->second); });
    player.waitFrames(2);
    player.act([point] { test::pushButton(test::GamePlayer::native(), false, SDL_BUTTON_LEFT, point->first, point->second); });
}

JCPack& firstPack() { return test::runningServices()->packs.group(JCPackList::kNormalGroup).front(); }

// The runs of filled cells of the running level's solution, row by row: first and last column.
struct Run {
    std::int32_t row;
    std::int32_t first;
    std::int32_t last;
};

std::vector<Run> solutionRuns() {
    gcGameplay& level = test::runningGame()->gameplay();
    std::map<std::int32_t, std::vector<std::int32_t>> rows;
    for (const gcElement* cell : level.board().cells(gcProcess::SOLUTION)) {
        rows[cell->pos().row].push_back(cell->pos().column);
    }
    std::vector<Run> runs;
    for (auto& [row, columns] : rows) {
        std::sort(columns.begin(), columns.end());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i == 0 || columns[i] != columns[i - 1] + 1) {
                runs.push_back({row, columns[i], columns[i]});
            } else {
                runs.back().last = columns[i];
            }
        }
    }
    return runs;
}

// Fills the whole solution: each run pressed on its first cell, dragged over its cells and
// released on its last, as a player who knows the picture would.
void fillSolution(test::GamePlayer& player) {
    auto runs = std::make_shared<std::vector<Run>>();
    auto next = std::make_shared<std::size_t>(0);
    auto cell = std::make_shared<std::int32_t>(0);
    player.act([runs] { *runs = solutionRuns(); });
    player.waitFor([runs, next, cell] {
        void* window = test::GamePlayer::native();
        if (*next >= runs->size()) {
            return true;
        }
        const Run& run = (*runs)[*next];
        gcBoardSettings& settings = test::runningGame()->gameplay().settings();
        const Point at = rounded(settings.cellCentre(run.first + std::max(*cell - 1, 0), run.row));
        // Pass 0 points at the first cell, pass 1 presses there, the passes after it drag over
        // the run's cells, the last one releases on its end.
        const std::int32_t length = run.last - run.first + 1;
        if (*cell == 0) {
            test::pushMouseMove(window, at.first, at.second);
        } else if (*cell == 1) {
            test::pushButton(window, true, SDL_BUTTON_LEFT, at.first, at.second);
        } else if (*cell <= length) {
            test::pushMouseMove(window, at.first, at.second);
        } else {
            test::pushButton(window, false, SDL_BUTTON_LEFT, at.first, at.second);
            ++*next;
            *cell = 0;
            return false;
        }
        ++*cell;
        return false;
    });
}

// The card of the trophy on the trophy list, or null.
gcPagesItem_Trophy* trophyCard(const std::string& name) {
    auto* list = dynamic_cast<gcWindow_Trophy*>(test::loadedWindow("Trophy"));
    if (list == nullptr || list->grid() == nullptr) {
        return nullptr;
    }
    for (JCPagesItem* item : list->grid()->items) {
        auto* card = dynamic_cast<gcPagesItem_Trophy*>(item);
        const QEL::G_TROPHY* trophy = card != nullptr ? card->trophy() : nullptr;
        if (trophy != nullptr && trophy->name == name) {
            return card;
        }
    }
    return nullptr;
}

// The card shows the achieved picture and hides the other one.
bool cardLooksAchieved(const std::string& name) {
    gcPagesItem_Trophy* card = trophyCard(name);
    if (card == nullptr || card->gui == nullptr) {
        return false;
    }
    const QEL::JC_GUI_OBJECT* achieved = card->gui->rootWidget->findById(gcPagesItem_Trophy::kAchievedPicture);
    const QEL::JC_GUI_OBJECT* notAchieved = card->gui->rootWidget->findById(gcPagesItem_Trophy::kNotAchievedPicture);
    return achieved != nullptr && notAchieved != nullptr && achieved->visible && !notAchieved->visible;
}

bool trophyAchieved(const std::string& name) {
    const QEL::G_TROPHY* trophy = test::runningServices()->trophies.find(name);
    return trophy != nullptr && trophy->achieved;
}

std::int32_t currentMoney() {
    const auto* player = dynamic_cast<const gcPlayer*>(test::runningServices()->players.current());
    const JCProperty* money = player != nullptr ? player->statistic().find("money") : nullptr;
    return money != nullptr ? money->intValue() : -1;
}

// Every window the manager shows, in order, as the manager tells its host.
void recordOpenings(std::vector<std::string>& openings) {
    test::runningWindows()->hostText = Closure<void(const std::string&)>(&openings, [](void* list, const std::string& text) {
        if (text.rfind("open.", 0) == 0) {
            static_cast<std::vector<std::string>*>(list)->push_back(text.substr(5));
        }
    });
}

// Opens the trophy list through the side bar and waits until its cards stand still.
void openTrophyList(test::GamePlayer& player) {
    player.waitShown("Sidebar");
    player.clickWidget("Sidebar", kSidebarTrophies);
    player.waitFor([] { return test::fullyShown("Trophy") && test::fullyShown("Trophy_Title"); });
    player.waitFrames(20);
}

using TrophyRun = test::GameRunTest;

TEST_F(TrophyRun, SwiftBrushIsWonByPlayAnnouncedOnceAndKeptOverARestart) {
    test::GamePlayer player;
    std::vector<std::string> openings;
    float levelTime = -1.0f;
    bool achievedAtTheList = false;
    std::int32_t moneyBefore = -1;
    std::int32_t moneyAfter = -1;
    std::int32_t bonus = -1;

    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { recordOpenings(openings); });
    player.capture("trophyrun_title");

    // A new profile, typed.
    player.click(512, 480);
    player.waitShown("Players_EditBox");
    player.type("Swift");
    player.waitFrames(2);
    player.click(392, 476);
    player.waitFor([] { return test::fullyShown("Packs") && !test::isVisible("Fade_Transition"); });
    player.waitFor([] { return test::fullyShown("Sumie") && test::fullyShown("Stars") && test::fullyShown("Heart"); });
    player.waitFrames(10);
    player.capture("bars_packs");

    // The first pack, its first level; no lesson first; play.
    clickAt(player, [] { return cardCentre(firstPack()); });
    player.waitFor([] { return test::fullyShown("Levels") && test::fullyShown("Level_Title"); });
    player.waitFrames(10);
    player.capture("bars_levels");
    clickAt(player, [] { return cardCentre(*firstPack().levels.items.front()); });
    player.waitShown("GP_Tutorial_Question");
    player.clickWidget("GP_Tutorial_Question", 4);
    player.waitShown("GP_Start");
    player.capture("trophyrun_level_start");
    player.clickWidget("GP_Start", 1);
    player.waitFor([] {
        const gcGameplay& level = test::runningGame()->gameplay();
        return !test::isVisible("GP_Start") && level.isActive() && !level.isPaused();
    });
    player.act([&] {
        moneyBefore = currentMoney();
        bonus = test::runningServices()->trophies.find(kSwiftBrush)->bonus;
    });

    fillSolution(player);
    player.waitFor([] { return test::runningGame()->gameplay().isEnded(); });
    player.act([&] { levelTime = test::runningGame()->gameplay().result().levelTime; });
    player.capture("trophyrun_solved");

    // The level's end: its finish window first; the trophy it won is announced once the finish
    // window has gone.
    player.waitShown("GP_Finish");
    player.waitFrames(30);
    player.capture("trophyrun_finish");
    player.act([&] { moneyAfter = currentMoney(); });
    player.clickWidget("GP_Finish", 3);
    player.waitShown("Trophy_Get");
    player.waitFrames(10);
    player.capture("trophyrun_trophy_get");
    player.clickWidget("Trophy_Get", gcWindow_TrophyGet::kClose);
    player.waitGone("Trophy_Get");
    player.waitFor([] { return test::fullyShown("Levels") && !test::isVisible("Fade_Transition"); });
    player.waitFrames(30);

    // The trophy list through the side bar: the card is achieved.
    openTrophyList(player);
    player.act([&] { achievedAtTheList = cardLooksAchieved(kSwiftBrush); });
    player.capture("bars_trophy");
    player.capture("trophyrun_trophies");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    ASSERT_TRUE(player.done());
    EXPECT_GE(levelTime, 0.0f);
    EXPECT_LE(levelTime, 30.0f) << "the level took too long for the trophy";
    EXPECT_TRUE(achievedAtTheList) << "the card of the won trophy shows it achieved";
    EXPECT_EQ(std::count(openings.begin(), openings.end(), "Trophy_Get"), 1) << "announced once";
    const auto announced = std::find(openings.begin(), openings.end(), "Trophy_Get");
    const auto finished = std::find(openings.begin(), openings.end(), "GP_Finish");
    EXPECT_LT(finished, announced) << "the finish window comes when the level ends, the announcement after it";
    EXPECT_GT(bonus, 0);
    EXPECT_GE(moneyAfter - moneyBefore, bonus) << "the trophy's bonus is paid";

    // Started again on the same saves: the profile is current again and the trophy is derived
    // again from its statistics.
    bool achievedAfterRestart = false;
    bool cardAfterRestart = false;
    openings.clear();
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.act([&] { recordOpenings(openings); });
    player.click(512, 480);
    player.waitFor([] { return test::fullyShown("Packs") && !test::isVisible("Fade_Transition"); });
    openTrophyList(player);
    player.act([&] {
        achievedAfterRestart = trophyAchieved(kSwiftBrush);
        cardAfterRestart = cardLooksAchieved(kSwiftBrush);
    });
    player.capture("trophyrun_trophies_after_restart");
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done());
    EXPECT_TRUE(achievedAfterRestart);
    EXPECT_TRUE(cardAfterRestart);
    EXPECT_EQ(std::count(openings.begin(), openings.end(), "Trophy_Get"), 0) << "a derived trophy is not announced";
}

}  // namespace
