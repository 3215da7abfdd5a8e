// The puzzle screen's scoring, played through the input calls of the controller over fakes of the
// profile, the pack and the windows: money and bonus cells, errors per run and the level's end,
// hints earned and the hint's flight, the win and the loss with their windows.

#include "gameplay_fixture.h"

#include "engine/core/random.h"
#include "engine/platform/sound_groups.h"

#include <cmath>
#include <functional>

namespace {

using fixture::GameplayTest;

// Listens to 5, 6, 23 and 24 (the level's end, the finish window, a hint started and used).
class EndEvents : public QEL::gListener, public test::RecordedEntries {
public:
    explicit EndEvents(QEL::gEventManager& events) {
        addHandler(5, Closure<void()>::member<&EndEvents::heard<5>>(this));
        addHandler(6, Closure<void()>::member<&EndEvents::heard<6>>(this));
        addHandler(23, Closure<void()>::member<&EndEvents::heard<23>>(this));
        addHandler(24, Closure<void()>::member<&EndEvents::heard<24>>(this));
        events.addListener(this);
    }
private:
    template <int Id>
    void heard() {
        entries.push_back(std::to_string(Id));
    }
};

class Scoring : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        write("effects.xml", R"(<effects>
            <animations>
              <a name="hint"><POS>900 80</POS><ANIMATION frames="4" fps="10"/></a>
              <a name="money"><ANIMATION frames="6" fps="20"/></a>
              <a name="end_level"><ANIMATION frames="6" fps="20"/></a>
            </animations>
            <settings><param key="open_delay" value="0.1"/><param key="end_level_time" value="1.5"/></settings>
            <hint_fly deflection1="-120" deflection2="-60" speed="600"/>
            <bonus_effect speed="600" deflection="-80" endpos="900 40"><font fntName="none"/></bonus_effect>
          </effects>)");
        pugi::xml_document document;
        document.load_string(R"(<sound><group name="music"/><group name="sounds"/></sound>)");
        sounds.load(document.first_child());
        progress.level.setInt("number", 3);
        progress.level.setFloat("time", 500.0f);
    }

    void buildScoring() {
        build();
        // The sounds are the test's: the controller is built again with them.
        gcGameplayLinks links = fakeLinks();
        links.sounds = &sounds;
        gameplay.reset();
        gameplay = std::make_unique<gcGameplay>(links, nullptr, fakeFrameMaker());
        auto ownedControls = std::make_unique<fixture::FakeControls>();
        controls = ownedControls.get();
        gameplay->setControls(std::move(ownedControls));
        gameplay->loadSettings();
        gameplay->loadEffects();
    }

    // The hint button finds no cell to fly to: no event, no flight, input free, no hint spent.
    void expectHintRefused(std::int32_t hints) {
        ends.take();
        gameplay->useHint();
        EXPECT_TRUE(ends.take().empty());
        EXPECT_TRUE(gameplay->effects().empty());
        EXPECT_FALSE(gameplay->isInputBlocked());
        EXPECT_EQ(gameplay->result().hints, hints);
    }

    // Drags a run and ticks until it has opened.
    void play(gcCellPos from, gcCellPos to, std::int32_t button = 1) {
        drag(from, to, button);
        tick(60);
    }

    JCSoundGroups sounds;
    EndEvents ends{events};
};

TEST_F(Scoring, FilledCellsPayAsTheyOpen) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"###..", ".....", "....#"}));
    drag({0, 0}, {2, 0});
    std::vector<std::int32_t> money;
    for (int frame = 0; frame < 20; ++frame) {
        tick();
        if (money.empty() || money.back() != gameplay->result().levelMoney) {
            money.push_back(gameplay->result().levelMoney);
        }
    }
    EXPECT_EQ(money, (std::vector<std::int32_t>{0, 10, 20, 30}));  // one cell every 0.1 s
    EXPECT_EQ(frame->score, 30);
    // Empty cells claimed right pay nothing; a filled cell claimed empty (wrongly) pays all the same.
    play({0, 1}, {4, 1}, 2);
    EXPECT_EQ(gameplay->result().levelMoney, 30);
    play({4, 2}, {4, 2}, 2);
    EXPECT_EQ(gameplay->result().levelMoney, 40);
    EXPECT_EQ(gameplay->result().errors, 1);
}

TEST_F(Scoring, WrongFilledClaimsPayNothingInTutorials) {
    progress.tutorial = true;
    buildScoring();
    ASSERT_TRUE(loadPicture({"#.", ".#"}));
    gameplay->runCommand("process::is_block::false");
    play({0, 0}, {0, 0}, 2);
    EXPECT_EQ(gameplay->result().levelMoney, 0);
    EXPECT_EQ(gameplay->result().errors, 0);  // not counted in tutorials
}

TEST_F(Scoring, ABonusCellPaysAtOnceAndShowsAfterItsFlight) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"#.", ".#"}));
    gameplay->runCommand("process::make_bonus::0 0");
    drag({0, 0}, {0, 0});
    tick(2);
    EXPECT_EQ(gameplay->result().levelMoney, 60);  // 10 + 50
    EXPECT_EQ(frame->score, 10);
    ASSERT_EQ(gameplay->flyingBonuses().size(), 1u);
    const GG_EFFECT_BONUS* bonus = gameplay->flyingBonuses().front();
    // 6 frames at 20 fps on the cell, then the flight of the straight distance at 600 px/s.
    const QEL::JS_VECTOR2 cell = gameplay->settings().cellCentre(0, 0);
    const float flight = std::hypot(900.0f - cell.x, 40.0f - cell.y) / 600.0f;
    tick(static_cast<int>((0.3f + flight) * 60.0f) - 4);
    EXPECT_EQ(frame->score, 10);
    EXPECT_FALSE(bonus->textShown);
    tick(8);
    EXPECT_EQ(frame->score, 60);
    EXPECT_TRUE(bonus->textShown);
    EXPECT_EQ(gameplay->result().levelMoney, 60);
    tick(120);  // the text drifts and fades, then the effect goes
    EXPECT_TRUE(gameplay->flyingBonuses().empty());
    EXPECT_TRUE(gameplay->effects().empty());
}

TEST_F(Scoring, ErrorsCountPerRunAndEndTheLevel) {
    struct Case {
        const char* name;
        std::int32_t allowed;
        bool tutorial;
        gcCellPos from, to;  // the run, claimed filled over a row of "##..#"
        std::int32_t errors;
        const char* end;  // "" running, "win", "loss"
    };
    const Case cases[] = {
        {"two wrong, two allowed", 2, false, {1, 0}, {3, 0}, 2, "loss"},
        {"two wrong, three allowed", 3, false, {1, 0}, {3, 0}, 2, ""},
        {"completing with wrong claims", 3, false, {0, 0}, {4, 0}, 2, "win"},
        {"completing, limit reached", 2, false, {0, 0}, {4, 0}, 2, "loss"},
        {"completing in a tutorial", 2, true, {0, 0}, {4, 0}, 0, ""},
        {"tutorial, nothing allowed", 0, true, {1, 0}, {3, 0}, 0, "loss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        progress.tutorial = c.tutorial;
        player.items["error"] = c.allowed;
        buildScoring();
        ASSERT_TRUE(loadPicture({"##..#", "....."}));
        gameplay->runCommand("process::is_block::false");
        ends.take();
        drag(c.from, c.to);
        // The level ends after the run has opened, not at its first wrong cell.
        tick(2);
        EXPECT_FALSE(gameplay->isEnded());
        tick(60);
        EXPECT_EQ(gameplay->result().errors, c.errors);
        const std::string end = c.end;
        EXPECT_EQ(gameplay->isEnded(), !end.empty());
        EXPECT_EQ(ends.take(), end.empty() ? std::vector<std::string>{} : std::vector<std::string>{"5"});
        if (end == "win") {
            EXPECT_EQ(screens.calls.back(), "result GP_Finish");
        } else if (end == "loss") {
            EXPECT_EQ(screens.calls.back(), "confirm Confirm_SecondChance");
        }
    }
}

TEST_F(Scoring, UndoTakesErrorsBackOutsideTutorialsDownToZero) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"##..#", "....."}));
    play({2, 0}, {3, 0});
    ASSERT_EQ(gameplay->result().errors, 2);
    gameplay->runCommand("process::undo");
    EXPECT_EQ(gameplay->result().errors, 0);
    play({2, 0}, {3, 0});
    gameplay->runCommand("buy::secondchance");  // errors 0 again
    gameplay->runCommand("process::undo");
    EXPECT_EQ(gameplay->result().errors, 0);
}

TEST_F(Scoring, HintsAreEarnedAsThePictureFills) {
    struct Case {
        const char* name;
        std::int32_t hintStart;
        bool inapp;
        std::vector<std::int32_t> hints;  // after each filled cell of ten
    };
    const Case cases[] = {
        {"from none", 0, false, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},  // above 20, 40, 60 and 80 %
        {"from two", 2, false, {2, 2, 3, 3, 4, 4, 4, 4, 4, 4}},
        {"from four", 4, false, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"frozen", 2, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player.items["hint_start"] = c.hintStart;
        if (c.inapp) {
            edition.setString("inapp", "store.xml");
        }
        buildScoring();
        ASSERT_TRUE(loadPicture({"##########"}));
        std::vector<std::int32_t> hints;
        for (std::int32_t column = 0; column < 10; ++column) {
            play({column, 0}, {column, 0});
            hints.push_back(gameplay->result().hints);
        }
        EXPECT_EQ(hints, c.hints);
        EXPECT_EQ(controls->hintCount, c.hints.back());
    }
}

TEST_F(Scoring, ABonusInFlightEndsWithItsLevelAndPaysNothingMore) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"#.", ".#"}));
    // A restart and the start of another level both end the flight of the level left behind.
    const std::vector<std::function<void()>> leaveTheLevel{
        [this] { gameplay->runCommand("restart"); },
        [this] { ASSERT_TRUE(loadPicture({"#.", ".#"}, "next.xml")); },
    };
    for (std::size_t way = 0; way < leaveTheLevel.size(); ++way) {
        SCOPED_TRACE(way);
        gameplay->runCommand("process::make_bonus::0 0");
        drag({0, 0}, {0, 0});
        tick(2);
        ASSERT_EQ(gameplay->flyingBonuses().size(), 1u);
        leaveTheLevel[way]();
        EXPECT_TRUE(gameplay->isActive());
        EXPECT_TRUE(gameplay->flyingBonuses().empty());
        EXPECT_TRUE(gameplay->effects().empty());
        tick(240);  // longer than the whole flight would have taken
        EXPECT_EQ(frame->score, 0);
        EXPECT_EQ(gameplay->result().levelMoney, 0);
    }
}

TEST_F(Scoring, AHintFliesToARandomClosedCellAndOpensIt) {
    player.items["hint_start"] = 1;
    buildScoring();
    ASSERT_TRUE(loadPicture({"#.#.#", "#####"}));
    QEL::randomSeed(0);
    // Eight closed filled cells: the first pick of the shared generator from 0 is 1013904223 mod 8.
    const gcElement* target = gameplay->board().cells(gcProcess::SOLUTION)[1013904223u % 8u];
    ends.take();
    log.take();
    gameplay->useHint();
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"23"}));
    EXPECT_TRUE(gameplay->isInputBlocked());
    EXPECT_EQ(gameplay->result().hints, 0);
    EXPECT_EQ(gameplay->result().hintsUsed, 1);
    EXPECT_EQ(controls->hintCount, 0);
    EXPECT_EQ(gameplay->hintAnimation().vertexArray()[0].color, 0xFFFFFFFFu);

    const QEL::JS_VECTOR3& centre = target->transform.position;
    const float duration = std::hypot(centre.x - 900.0f, centre.y - 80.0f) / 600.0f;
    const int frames = static_cast<int>(std::ceil(duration * 60.0f));
    tick(frames - 2);
    EXPECT_TRUE(gameplay->isInputBlocked());
    EXPECT_FALSE(target->opened);
    tick(4);
    EXPECT_FALSE(gameplay->isInputBlocked());
    EXPECT_EQ(player.statistics["hint_use"], 1.0f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"hint_trophy 1"}));
    EXPECT_EQ(gameplay->hintAnimation().vertexArray()[0].color, 0x00FFFFFFu);
    tick(2);
    EXPECT_TRUE(target->opened);
    EXPECT_TRUE(target->right);
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"24"}));
    EXPECT_EQ(fixture::claims(log.take()),
              (std::vector<std::string>{"18 " + fixture::pos(target), "20 " + fixture::pos(target)}));
    EXPECT_EQ(gameplay->result().levelMoney, 10);
    // Opening it again by hand earns nothing: it is open already.
    play(target->pos(), target->pos());
    EXPECT_EQ(gameplay->result().levelMoney, 10);
    // No hint left: the next one is free of charge but still flies, from the same start.
    gameplay->useHint();
    EXPECT_EQ(gameplay->result().hints, 0);
    EXPECT_FLOAT_EQ(gameplay->hintAnimation().transform->position.x, 900.0f);
}

TEST_F(Scoring, AHintInFlightEndsWithItsLevel) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"#####"}));
    gameplay->useHint();
    ASSERT_EQ(gameplay->effects().size(), 1u);
    ASSERT_TRUE(loadPicture({"#####"}, "second.xml"));
    EXPECT_TRUE(gameplay->effects().empty());
    EXPECT_EQ(gameplay->hintAnimation().vertexArray()[0].color, 0x00FFFFFFu);
    tick(120);
    EXPECT_EQ(fixture::openedRows(gameplay->board(), gameplay->settings()), (std::vector<std::string>{"....."}));
    EXPECT_EQ(player.statistics.count("hint_use"), 0u);
    // No closed filled cell that is unlocked: the hint does nothing and costs nothing.
    gameplay->runCommand("process::is_block::true");
    expectHintRefused(2);
}

TEST_F(Scoring, AHintSkipsCellsARunIsAlreadyOpening) {
    player.items["hint_start"] = 1;
    buildScoring();
    ASSERT_TRUE(loadPicture({"###"}));
    QEL::randomSeed(0);  // among all three cells the first pick would be (1,0)
    drag({0, 0}, {1, 0});  // (0,0) and (1,0) open 0.1 s apart
    gameplay->useHint();
    EXPECT_EQ(gameplay->result().hintsUsed, 1);
    tick(120);
    EXPECT_EQ(fixture::openedRows(gameplay->board(), gameplay->settings()), (std::vector<std::string>{"###"}));

    // Every closed filled cell is opening: the hint does nothing and costs nothing.
    ASSERT_TRUE(loadPicture({"##"}, "second.xml"));
    drag({0, 0}, {1, 0});
    expectHintRefused(1);
    EXPECT_EQ(gameplay->result().hintsUsed, 0);
}

TEST_F(Scoring, AHintLandingAfterTheEndKeepsInputBlocked) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"###"}));
    play({0, 0}, {1, 0});
    gameplay->useHint();  // the last closed cell
    drag({2, 0}, {2, 0});  // blocked: nothing
    gameplay->endLevel(false);
    tick(120);
    EXPECT_TRUE(gameplay->isEnded());
    EXPECT_TRUE(gameplay->isInputBlocked());
}

TEST_F(Scoring, TheLevelEndsOnce) {
    buildScoring();
    ASSERT_TRUE(loadPicture({"##"}));
    ends.take();
    gameplay->endLevel(false);
    gameplay->endLevel(true);
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(game.calls, (std::vector<std::string>{"lose_life"}));
    // A second chance on a solved board wins at once.
    play({0, 0}, {1, 0});  // input is blocked by the confirmation
    EXPECT_EQ(gameplay->board().solvedFraction(), 0.0f);
    gameplay->board().openCell({0, 0});
    gameplay->board().openCell({1, 0});
    tick(5);
    gameplay->runCommand("buy::secondchance");
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(screens.calls.back(), "result GP_Finish");
}

TEST_F(Scoring, TheWinKeepsTheBestStarsAndTime) {
    struct Case {
        std::int32_t errors;
        std::int32_t storedStars;  // -1: none
        float storedTime;
        std::int32_t stars;
        float time;  // 0: the level's time
    };
    const Case cases[] = {
        {0, -1, 500.0f, 3, 0.0f}, {1, 1, 500.0f, 2, 0.0f}, {5, 0, 500.0f, 1, 0.0f},
        {1, 3, 500.0f, 3, 0.0f},  {0, 2, 0.01f, 3, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        TearDown();
        SetUp();
        player.items["error"] = 9;
        if (c.storedStars >= 0) {
            progress.level.setInt("stars", c.storedStars);
        }
        progress.level.setFloat("time", c.storedTime);
        buildScoring();
        ASSERT_TRUE(loadPicture({"#.....", "......"}));
        for (std::int32_t i = 0; i < c.errors; ++i) {
            play({1 + i % 5, i / 5}, {1 + i % 5, i / 5});
        }
        drag({0, 0}, {0, 0});
        tick(2);
        ASSERT_TRUE(gameplay->isEnded());
        EXPECT_EQ(progress.level.find("stars")->intValue(), c.stars);
        EXPECT_FLOAT_EQ(progress.level.find("time")->floatValue(),
                        c.time == 0.0f ? gameplay->result().levelTime : c.time);
    }
}

TEST_F(Scoring, AWinCountsOpensTheNextLevelAndQueuesTheFinishWindow) {
    player.statistics["without_error_in_row"] = 4;
    player.statistics["without_hint_in_row"] = 2;
    player.statistics["fail_level_in_row"] = 3;
    player.statistics["money"] = 100;
    buildScoring();
    ASSERT_TRUE(loadPicture({"##"}));
    ends.take();
    drag({0, 0}, {1, 0});
    for (int i = 0; i < 60 && !gameplay->isEnded(); ++i) {
        tick();
    }
    ASSERT_TRUE(gameplay->isEnded());
    EXPECT_TRUE(gameplay->isInputBlocked());
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(player.statistics["without_error_in_row"], 5.0f);
    EXPECT_EQ(player.statistics["without_hint_in_row"], 3.0f);
    EXPECT_EQ(player.statistics["fail_level_in_row"], 0.0f);
    EXPECT_EQ(player.statistics["money"], 120.0f);
    EXPECT_FLOAT_EQ(player.statistics["level_time_min"], gameplay->result().levelTime);
    EXPECT_TRUE(progress.next.find("is_open")->intValue() != 0);
    EXPECT_EQ(progress.followingPack.find("is_open"), nullptr);  // not the pack's last level
    EXPECT_EQ(screens.result, &gameplay->result());
    EXPECT_EQ(game.calls, (std::vector<std::string>{"save"}));
    // The sweep over the picture, and the finish window 1.5 + 3 s after the win.
    EXPECT_EQ(gameplay->board().effectBots().size(), 1u);
    tick(266);
    EXPECT_TRUE(ends.take().empty());
    tick(8);
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"6"}));
    EXPECT_EQ(screens.calls.back(), "enqueue GP_Finish");
    EXPECT_EQ(game.calls, (std::vector<std::string>{"save", "trophies"}));
}

TEST_F(Scoring, WinningThePacksLastLevelOpensTheNextPack) {
    progress.level.setInt("number", 12);
    buildScoring();
    ASSERT_TRUE(loadPicture({"#"}));
    play({0, 0}, {0, 0});
    EXPECT_EQ(progress.next.find("is_open"), nullptr);
    EXPECT_TRUE(progress.followingPack.find("is_open")->intValue() != 0);
    EXPECT_EQ(progress.followingPack.find("is_lock")->intValue(), 0);
    EXPECT_TRUE(progress.followingFirst.find("is_open")->intValue() != 0);

    // With packs opened by stars, every normal pack is offered the stars of all levels.
    TearDown();
    SetUp();
    edition.setString("pack_logic_stars", "1");
    edition.setString("free", "1");
    progress.stars = 17;
    buildScoring();
    ASSERT_TRUE(loadPicture({"#"}));
    play({0, 0}, {0, 0});
    EXPECT_EQ(progress.offeredStars, 17);
    EXPECT_EQ(progress.followingPack.find("is_lock"), nullptr);  // free: no lock to lift
}

TEST_F(Scoring, TheWinHoldsTheMusicDownUntilTheJingleEnds) {
    buildScoring();
    sounds.find("music")->setVolume(80.0f);
    ASSERT_TRUE(loadPicture({"#"}));
    drag({0, 0}, {0, 0});
    tick(2);
    ASSERT_TRUE(gameplay->isEnded());
    EXPECT_FLOAT_EQ(sounds.find("music")->volume(), 10.0f);
    EXPECT_TRUE(gameplay->isMusicDucked());
    // Leaving at once: the music comes back with the level.
    gameplay->closeLevel();
    EXPECT_FLOAT_EQ(sounds.find("music")->volume(), 80.0f);
    EXPECT_FALSE(gameplay->isMusicDucked());
    // Without a decoded jingle the restore comes with the next update.
    ASSERT_TRUE(loadPicture({"#"}));
    play({0, 0}, {0, 0});
    EXPECT_FLOAT_EQ(sounds.find("music")->volume(), 80.0f);
}

TEST_F(Scoring, TheLossOffersASecondChance) {
    player.items["error"] = 1;
    buildScoring();
    ASSERT_TRUE(loadPicture({"#.", ".#"}));
    ends.take();
    play({1, 0}, {1, 0});
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(player.statistics["fail_level_in_row"], 1.0f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"lose_life"}));
    EXPECT_EQ(screens.calls.back(), "confirm Confirm_SecondChance");
    EXPECT_FLOAT_EQ(screens.showDelay, 2.0f);
    EXPECT_TRUE(gameplay->isInputBlocked());
    // "No": the offer to buy it, with the price.
    screens.reply(-1);
    EXPECT_TRUE(gameplay->isPaused());  // paused once shown
    EXPECT_EQ(screens.calls.back(), "confirm Confirm_SecondChanceBuy TEST");
    screens.reply(1);
    EXPECT_EQ(game.calls.back(), "buy");
    // The purchase comes back as the verb.
    gameplay->runCommand("buy::secondchance");
    EXPECT_FALSE(gameplay->isEnded());
    EXPECT_FALSE(gameplay->isInputBlocked());
    EXPECT_FALSE(gameplay->isPaused());
    EXPECT_EQ(gameplay->result().errors, 0);
    EXPECT_EQ(frame->count, 0);
    play({0, 0}, {0, 0});
    play({1, 1}, {1, 1});
    EXPECT_EQ(ends.take(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(screens.calls.back(), "result GP_Finish");
}

TEST_F(Scoring, LossAnswersRestartOrLeave) {
    struct Case {
        const char* name;
        bool lives;
        std::vector<std::int32_t> answers;
        std::vector<std::string> screens;  // after the second-chance offer
        bool restarted;
    };
    const std::vector<Case> cases = {
        {"yes with lives", true, {1}, {}, true},
        {"yes without lives, then leave", false, {1, 0}, {"confirm confirm_restart_health_is_empty", "fade"}, false},
        {"cancel", true, {0}, {"fade"}, false},
        {"buy refused: offered again", true, {-1, -1}, {"confirm Confirm_SecondChanceBuy TEST", "confirm Confirm_SecondChance"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player.items["error"] = 1;
        player.lives = c.lives;
        buildScoring();
        ASSERT_TRUE(loadPicture({"#.", ".#"}));
        play({1, 0}, {1, 0});
        screens.calls.clear();
        for (std::int32_t answer : c.answers) {
            screens.reply(answer);
        }
        std::erase(screens.calls, "restart_tutorial");
        EXPECT_EQ(screens.calls, c.screens);
        EXPECT_EQ(gameplay->isEnded(), !c.restarted);
    }
}

TEST_F(Scoring, LossWithoutItsWindowsLeavesToTheLevels) {
    player.items["error"] = 1;
    screens.windows = {};
    buildScoring();
    ASSERT_TRUE(loadPicture({"#.", ".#"}));
    play({1, 0}, {1, 0});
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"confirm Confirm_SecondChance", "confirm Confirm_Restart_Finish",
                                                       "fade"}));
    EXPECT_FALSE(gameplay->isInputBlocked());
    screens.pendingFade();
    EXPECT_EQ(screens.calls.back(), "hide_fade");
}

TEST_F(Scoring, RefillHintsOnlyWithNoneLeft) {
    buildScoring();
    EXPECT_TRUE(gameplay->canRefillHints());  // no hint now, and a profile that starts with 2
    hasPlayer = false;
    EXPECT_FALSE(gameplay->canRefillHints());
    hasPlayer = true;
    ASSERT_TRUE(loadPicture({"#"}));
    EXPECT_FALSE(gameplay->canRefillHints());
    gameplay->closeLevel();
    EXPECT_TRUE(gameplay->canRefillHints());
    player.items["hint_start"] = 0;
    EXPECT_FALSE(gameplay->canRefillHints());

    // Where the store freezes the hint count, a refill bought with money would add no hint.
    TearDown();
    SetUp();
    edition.setString("inapp", "store.xml");
    buildScoring();
    EXPECT_FALSE(gameplay->canRefillHints());
    ASSERT_TRUE(loadPicture({"#"}));
    gameplay->runCommand("buy::refill_hint");
    EXPECT_EQ(gameplay->result().hints, 0);
    EXPECT_FALSE(gameplay->canRefillHints());
}

}  // namespace
