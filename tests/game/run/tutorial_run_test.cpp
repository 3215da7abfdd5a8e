// The tutorial as a newcomer meets it, played through SDL's event queue only: the title, a new
// profile typed on the keyboard, the first pack's first level, which asks whether to take the
// tutorial first (yes), the tutorial list, then every lesson step by step doing what its note asks
// (reading and pressing Next, dragging over a row or a column, crossing with the right button,
// turning the check-mode switch, using the hint, finishing the picture), one wrong fill along the
// way (undone and flashed, at no cost), each lesson's finish window, to the end of the pack, whose
// last note's Play leads to the first level of the first pack; while that note stands beside the
// last lesson's finish card, the note's Play is the one default (the card shows its plain Next), and
// the card's default Next is back once the note has gone. Afterwards the profile has passed
// the tutorial and the "First Lessons" trophy was announced. A picture of every step goes to
// <build>/screens/tutorun_<n>.png.

#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/profiles.h"
#include "game/app/trophies.h"
#include "game/play/gameplay.h"
#include "game/play/hud_buttons.h"
#include "game/play/hud_controls.h"
#include "game/screens/level_window.h"
#include "game/screens/pack_tutorial.h"
#include "game/screens/game_finish.h"
#include "game/screens/pack_window.h"
#include "game/screens/tutorial.h"
#include "run_steps.h"
#include "support/game_player.h"
#include "support/sdl_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;
// Where to point when the step runs; false when the thing is not on screen.
using Where = std::function<bool(Point&)>;

constexpr std::uint8_t kLeft = 1;
constexpr std::uint8_t kRight = 3;

gcTutorialManager& lessons() { return gcTutorialManager::instance(); }

// The card grid of a list window (packs, tutorial packs, levels).
JCPages* gridOf(const std::string& window) {
    JCWindow* loaded = test::loadedWindow(window);
    if (auto* packs = dynamic_cast<gcWindow_Pack*>(loaded)) {
        return &packs->pages;
    }
    if (auto* tutorials = dynamic_cast<gcWindow_PackTutorial*>(loaded)) {
        return &tutorials->grid;
    }
    if (auto* levels = dynamic_cast<gcWindow_Level*>(loaded)) {
        return levels->levelGrid;
    }
    return nullptr;
}

Where card(const std::string& window, std::size_t index) {
    return [window, index](Point& point) {
        JCPages* grid = gridOf(window);
        if (grid == nullptr || index >= grid->items.size() || grid->items[index]->gui == nullptr) {
            return false;
        }
        const QEL::JS_TRANSFORM world = grid->items[index]->gui->rootWidget->transform->world();
        point = {static_cast<int>(world.position.x + 0.5f), static_cast<int>(world.position.y + 0.5f)};
        return true;
    };
}

Where cell(std::int32_t column, std::int32_t row) {
    return [column, row](Point& point) {
        gcGame* game = test::runningGame();
        if (game == nullptr) {
            return false;
        }
        const QEL::JS_VECTOR2 centre = game->gameplay().settings().cellCentre(column, row);
        point = {static_cast<int>(centre.x + 0.5f), static_cast<int>(centre.y + 0.5f)};
        return true;
    };
}

gcControlSet* hud() {
    gcGame* game = test::runningGame();
    return game != nullptr ? dynamic_cast<gcControlSet*>(game->gameplay().controls()) : nullptr;
}

// The check-mode switch of the puzzle screen.
Where modeSwitch() {
    return [](Point& point) {
        gcControl_CheckMode* mode = hud() != nullptr ? hud()->checkMode() : nullptr;
        if (mode == nullptr || mode->checkbox == nullptr) {
            return false;
        }
        const QEL::JS_TRANSFORM world = mode->checkbox->transform->world();
        point = {static_cast<int>(world.position.x + 0.5f), static_cast<int>(world.position.y + 0.5f)};
        return true;
    };
}

// The hint button's number.
Where hintButton() {
    return [](Point& point) {
        auto* hint = hud() != nullptr ? dynamic_cast<gcControl_ButtonHint*>(hud()->control(gcControl_ButtonHint::kId))
                                      : nullptr;
        if (hint == nullptr || hint->count == 0) {
            return false;
        }
        const QEL::JS_TRANSFORM world = hint->digit.transform->world();
        point = {static_cast<int>(world.position.x + 0.5f), static_cast<int>(world.position.y + 0.5f)};
        return true;
    };
}

Where widget(const std::string& window, std::int32_t id) {
    return [window, id](Point& point) { return test::widgetPoint(window, id, point.first, point.second); };
}

// Presses the button over `from`, moves through the straight line to `to` (one stop a cell) and
// lets go there: a click when both are the same point.
void drag(test::GamePlayer& player, Where from, Where to, std::uint8_t button = kLeft) {
    auto start = std::make_shared<Point>();
    auto end = std::make_shared<Point>();
    player.act([=] {
        if (!from(*start) || !to(*end)) {
            ADD_FAILURE() << "nothing to point at";
        }
        test::pushMouseMove(test::GamePlayer::native(), start->first, start->second);
    });
    player.waitFrames(8);
    player.act([=] { test::pushButton(test::GamePlayer::native(), true, button, start->first, start->second); });
    player.waitFrames(3);
    for (int stop = 1; stop <= 4; ++stop) {
        player.act([=] {
            const int x = start->first + (end->first - start->first) * stop / 4;
            const int y = start->second + (end->second - start->second) * stop / 4;
            test::pushMouseMove(test::GamePlayer::native(), x, y);
        });
        player.waitFrames(2);
    }
    player.act([=] { test::pushButton(test::GamePlayer::native(), false, button, end->first, end->second); });
    player.waitFrames(3);
}

void click(test::GamePlayer& player, Where where, std::uint8_t button = kLeft) { drag(player, where, where, button); }

// Numbered pictures of the run.
struct Album {
    test::GamePlayer& player;
    std::vector<std::string> expected;
    void snap() {
        const std::string name = "tutorun_" + std::to_string(expected.size() + 1);
        expected.push_back(name);
        player.capture(name);
    }
};

// What one step of a lesson asks the player to do.
struct Step {
    std::string window;                  // the step window's name
    std::function<void(test::GamePlayer&)> play;  // doing it (after the picture)
};

// Waits for the lesson's step to be the tutorial's current one and fully shown, and takes its
// picture once the board has settled.
void reachStep(test::GamePlayer& player, Album& album, const std::string& window) {
    player.waitFor([window] {
        gcWindow_TutorialStep* step = lessons().currentStep();
        return step != nullptr && step->name == window && test::fullyShown(window);
    });
    player.waitFrames(20);
    album.snap();
}

void pressNext(test::GamePlayer& player, const std::string& window) { click(player, widget(window, 3)); }

// What a wrong fill left behind, read once its flash has begun.
struct WrongFill {
    bool flashed = false;      // the note's red edge shows
    bool cellOpen = true;      // the wrong cell stayed filled
    std::int32_t errors = -1;  // the level's mistakes
    std::int32_t livesLost = -1;
    bool stillOnStep = false;
    bool levelGoesOn = false;
};
WrongFill wrongFillSeen;

// Fills the tree's empty top-left corner, which the step does not ask for: the fill is undone, the
// note's edge flashes, and neither a mistake nor a life is counted.
void wrongFill(Album& album, const std::string& window) {
    test::GamePlayer& player = album.player;
    auto livesBefore = std::make_shared<std::int32_t>(-1);
    player.act([livesBefore] { *livesBefore = run::lives(); });
    click(player, cell(0, 0));
    player.waitFor([] {
        gcWindow_TutorialStep* step = lessons().currentStep();
        return step != nullptr && step->errorImage() != nullptr && step->errorImage()->visible;
    });
    player.waitFrames(6);
    album.snap();
    player.act([window, livesBefore] {
        gcGameplay& play = run::gameplay();
        const gcElement* corner = play.board().cellAt(0, 0);
        wrongFillSeen.flashed = true;
        wrongFillSeen.cellOpen = corner == nullptr || corner->opened || corner->isOpening();
        wrongFillSeen.errors = play.result().errors;
        wrongFillSeen.livesLost = *livesBefore - run::lives();
        wrongFillSeen.stillOnStep = lessons().currentStep() != nullptr && lessons().currentStep()->name == window;
        wrongFillSeen.levelGoesOn = play.isActive() && !play.isEnded();
    });
    // The flash fades before the row is drawn.
    player.waitFrames(40);
}

std::vector<Step> treeLesson(Album& album) {
    const std::string at = "tutorial01.01_tree.";
    return {
        {at + "step1", [at](test::GamePlayer& p) { pressNext(p, at + "step1"); }},
        {at + "step2",
         [at, &album](test::GamePlayer& p) {
             wrongFill(album, at + "step2");
             drag(p, cell(0, 1), cell(4, 1));
         }},
        {at + "step3", [](test::GamePlayer& p) { drag(p, cell(0, 2), cell(4, 2)); }},
        {at + "step4", [](test::GamePlayer& p) { drag(p, cell(2, 0), cell(2, 4)); }},
        {at + "step5",
         [](test::GamePlayer& p) {
             click(p, cell(1, 0));
             click(p, cell(3, 0));
         }},
    };
}

std::vector<Step> houseLesson() {
    const std::string at = "tutorial01.02_house.";
    return {
        {at + "step1", [](test::GamePlayer& p) { drag(p, cell(0, 2), cell(4, 2)); }},
        {at + "step2", [](test::GamePlayer& p) { drag(p, cell(0, 0), cell(0, 4), kRight); }},
        {at + "step3",
         [](test::GamePlayer& p) {
             click(p, modeSwitch());
             p.waitFrames(20);
             for (int row : {0, 1, 3, 4}) {
                 click(p, cell(4, row));
             }
         }},
        {at + "step4",
         [](test::GamePlayer& p) {
             drag(p, cell(1, 1), cell(1, 4));
             drag(p, cell(2, 0), cell(2, 3));
             drag(p, cell(3, 1), cell(3, 4));
         }},
    };
}

std::vector<Step> sunLesson() {
    const std::string at = "tutorial01.03_sun.";
    return {
        {at + "step1",
         [](test::GamePlayer& p) {
             for (int column : {0, 2, 4}) {
                 click(p, cell(column, 0));
             }
         }},
        // The hint when the edition gives hints; the shipped one keeps the count at none (the
        // store sells help instead), so the note's Next goes on.
        {at + "step2",
         [at](test::GamePlayer& p) {
             auto useHint = std::make_shared<bool>(false);
             p.act([useHint] {
                 Point point;
                 *useHint = hintButton()(point);
             });
             click(p, [useHint, at](Point& point) {
                 return *useHint ? hintButton()(point) : widget(at + "step2", 3)(point);
             });
         }},
        {at + "step3",
         [](test::GamePlayer& p) {
             drag(p, cell(1, 1), cell(3, 1));
             drag(p, cell(0, 2), cell(4, 2));
             drag(p, cell(1, 3), cell(3, 3));
             for (int column : {0, 2, 4}) {
                 click(p, cell(column, 4));
             }
         }},
    };
}

using TutorialRun = test::GameRunTest;

TEST_F(TutorialRun, ANewcomerPlaysEveryLessonToTheEndOfThePack) {
    test::GamePlayer player;
    // Three lessons with their finishes take longer than one screen's visit.
    player.setPassLimit(60 * 600);
    Album album{player, {}};
    bool trophyAnnounced = false;
    bool passed = false;
    bool trophyWon = false;
    bool landedOnFirstLevel = false;
    bool finishGone = false;
    bool tutorialOver = false;
    // Which Next of the finish card shows: the vermilion default (1) or its plain twin (11).
    struct NextShown {
        bool defaultNext = false;
        bool plainNext = false;
    };
    std::vector<NextShown> lessonNext;
    NextShown lastNext;
    NextShown afterLastNext;
    const auto nextShown = [] {
        NextShown shown;
        auto* finish = dynamic_cast<gcWindow_GameFinish*>(test::loadedWindow("Tutorial_Finish"));
        if (finish != nullptr) {
            const QEL::JC_GUI_OBJECT* next = finish->gui->rootWidget->findById(gcWindow_GameFinish::kNextId);
            const QEL::JC_GUI_OBJECT* twin = finish->gui->rootWidget->findById(11);
            shown.defaultNext = next != nullptr && next->visible && next->enabled;
            shown.plainNext = twin != nullptr && twin->visible && twin->enabled;
        }
        return shown;
    };

    // The title; play without a profile asks for a name.
    player.waitFor([] { return test::gameLoaded() && test::fullyShown("Title") && test::fullyShown("Title_Top"); });
    player.click(512, 480);
    player.waitShown("Players_EditBox");
    player.type("Newt");
    player.waitFrames(2);
    player.click(392, 476);
    // The first pack, its first level: the question comes first; yes opens the tutorial list.
    player.waitShown("Packs");
    player.waitFrames(10);
    click(player, card("Packs", 0));
    player.waitShown("Levels");
    player.waitFrames(10);
    click(player, card("Levels", 0));
    player.waitShown("GP_Tutorial_Question");
    album.snap();
    click(player, widget("GP_Tutorial_Question", 3));
    player.waitShown("Tutorial");
    player.waitFrames(10);
    album.snap();
    click(player, card("Tutorial", 0));
    player.waitShown("Levels");
    player.waitFrames(10);
    album.snap();
    click(player, card("Levels", 0));

    const std::vector<std::vector<Step>> pack{treeLesson(album), houseLesson(), sunLesson()};
    for (std::size_t lesson = 0; lesson < pack.size(); ++lesson) {
        for (const Step& step : pack[lesson]) {
            reachStep(player, album, step.window);
            step.play(player);
        }
        // The lesson's finish: its picture, then on to the next lesson.
        player.waitShown("Tutorial_Finish");
        player.waitFrames(30);
        if (lesson + 1 < pack.size()) {
            player.act([&] { lessonNext.push_back(nextShown()); });
            album.snap();
            click(player, widget("Tutorial_Finish", 1));
        }
    }

    // The last lesson won: its finish window and the tutorial's last note, whose Play leads to the
    // first pack.
    const std::string last = "tutorial01.03_sun.step4";
    reachStep(player, album, last);
    player.act([&] { lastNext = nextShown(); });
    click(player, widget(last, 3));
    // The first pack's first level starts; the pack's trophy is announced on the way (it is looked
    // for until the level's start window has stood alone for a second).
    auto aloneSince = std::make_shared<std::int32_t>(-1);
    player.waitFor([&player, &trophyAnnounced, aloneSince] {
        trophyAnnounced = trophyAnnounced || test::isVisible("Trophy_Get");
        if (trophyAnnounced || !test::fullyShown("GP_Start") || test::isVisible("Fade_Transition")) {
            *aloneSince = -1;
            return trophyAnnounced;
        }
        if (*aloneSince < 0) {
            *aloneSince = player.frames();
        }
        return player.frames() - *aloneSince >= 60;
    });
    run::waitShownPastTrophies(player, "GP_Start");
    album.snap();
    player.act([&] {
        gcAppServices& hub = *test::runningServices();
        passed = hub.players.current() != nullptr && hub.players.current()->passedTutorial();
        const QEL::G_TROPHY* trophy = hub.trophies.find("tr_complete_tutorial");
        trophyWon = trophy != nullptr && trophy->achieved;
        const JCPackList::Packs& normal = hub.packs.group(JCPackList::kNormalGroup);
        const JCPack* pack = hub.packs.currentPack();
        landedOnFirstLevel = !normal.empty() && pack == &normal.front() && pack->currentLevel == pack->firstLevel();
        finishGone = !test::isVisible("Tutorial_Finish") && !test::isVisible(last);
        tutorialOver = lessons().currentStep() == nullptr;
        afterLastNext = nextShown();
    });
    player.quit();

    EXPECT_EQ(player.run(), 100500);
    EXPECT_FALSE(player.stuck());
    EXPECT_TRUE(player.done()) << player.left() << " steps left";
    EXPECT_EQ(player.pictures(), album.expected);
    EXPECT_TRUE(passed) << "the profile has passed the tutorial";
    EXPECT_TRUE(trophyWon);
    EXPECT_TRUE(trophyAnnounced) << "the trophy of the lessons was announced";
    EXPECT_TRUE(landedOnFirstLevel) << "Play leads to the first level of the first pack";
    EXPECT_TRUE(finishGone) << "the lesson's finish window and the last note are gone";
    EXPECT_TRUE(tutorialOver);
    ASSERT_EQ(lessonNext.size(), 2u);
    for (const NextShown& shown : lessonNext) {
        EXPECT_TRUE(shown.defaultNext && !shown.plainNext) << "a lesson's card alone has its default Next";
    }
    EXPECT_TRUE(!lastNext.defaultNext && lastNext.plainNext) << "the last note's Play is the one default";
    EXPECT_TRUE(afterLastNext.defaultNext && !afterLastNext.plainNext) << "the card's default is back";
    EXPECT_TRUE(wrongFillSeen.flashed);
    EXPECT_FALSE(wrongFillSeen.cellOpen) << "the wrong fill is undone";
    EXPECT_EQ(wrongFillSeen.errors, 0) << "a lesson counts no mistakes";
    EXPECT_EQ(wrongFillSeen.livesLost, 0);
    EXPECT_TRUE(wrongFillSeen.stillOnStep);
    EXPECT_TRUE(wrongFillSeen.levelGoesOn);
}

}  // namespace
