#include "game/play/effect_bots.h"

#include "board_fixture.h"
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using fixture::pos;

// 64 frames a second: every time in these tests is a whole number of frames.
constexpr float kFrame = 1.0f / 64.0f;
constexpr int kPerSecond = 64;

std::int32_t countCompletion(std::intptr_t counter) {
    ++*reinterpret_cast<int*>(counter);
    return 0;
}

class EffectBots : public fixture::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        QEL::gEngineCallbacks.frameTime = kFrame;
    }

    void command(const std::string& text) { board.onCommand(QEL::splitByString(text, "::")); }

    // An animation of the board's map: `frames` frames at `fps`, played once or looping.
    QEL::G_ANIMATION& animation(const std::string& name, std::int32_t frames, float fps, bool loop) {
        QEL::G_ANIMATION& entry = settings.animation(name);
        entry.setFrameCount(frames);
        entry.fps = fps;
        entry.loop = loop;
        return entry;
    }

    // Ticks the board and notes, per cell, the frames on which its effect started playing.
    void watch(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            board.update();
            for (const gcElement* cell : board.cells(gcProcess::ALL)) {
                const bool playing = cell->effect.isPlaying();
                if (playing && !wasPlaying[cell]) {
                    starts[pos(cell)].push_back(frame);
                    order.push_back(pos(cell));
                }
                wasPlaying[cell] = playing;
            }
        }
    }

    int playingCount() const {
        return static_cast<int>(std::count_if(board.cells(gcProcess::ALL).begin(), board.cells(gcProcess::ALL).end(),
                                               [](const gcElement* cell) { return cell->effect.isPlaying(); }));
    }

    int frame = 0;
    std::map<const gcElement*, bool> wasPlaying;
    std::map<std::string, std::vector<int>> starts;  // cell -> frames its effect started on
    std::vector<std::string> order;                  // cells in the order their effects started
};

// ---------------------------------------------------------------- every cell at once

TEST_F(EffectBots, ARepeatingCellEffectRestartsEveryLengthPlusExtraAndNeverEnds) {
    load({"#.", ".#"});
    animation("glow", 10, 20.0f, false);  // 0.5 s
    command("effect_start::cell::all::0::0::0.5::glow");
    watch(5 * kPerSecond);
    // Started on the first tick, then every 1.0 s, on all cells together.
    const std::vector<int> expected{1, 65, 129, 193, 257};
    for (const gcElement* cell : board.cells(gcProcess::ALL)) {
        EXPECT_EQ(starts[pos(cell)], expected) << pos(cell);
    }
    EXPECT_EQ(board.effectBots().size(), 1u);
    // Only the container's clearing ends it: "effect_end" stops the cells.
    watch(3);
    ASSERT_EQ(playingCount(), 4);
    command("effect_end");
    EXPECT_EQ(playingCount(), 0);
    EXPECT_TRUE(board.effectBots().empty());
}

TEST_F(EffectBots, ACellEffectWithATimePlaysOnceAndStopsTheCellsAtItsEnd) {
    load({"#.", ".#"});
    animation("glow", 10, 20.0f, true);  // loops: only the bot stops it
    auto* bot = new gcBot_ElementsEffect_Cell({board.cellAt(0, 0), board.cellAt(1, 1)}, settings.animation("glow"),
                                              1.0f, 0.25f, 9.0f);
    int completed = 0;
    bot->completion.userWord = reinterpret_cast<std::intptr_t>(&completed);
    bot->completion.function = &countCompletion;
    board.effectBots().add(bot);
    watch(16);  // the start delay
    EXPECT_EQ(playingCount(), 2);
    watch(32);  // 0.5 s of length: the extra counts only when repeating
    EXPECT_EQ(playingCount(), 0);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(board.effectBots().empty());
    EXPECT_EQ(starts["0,0"], std::vector<int>{16});
}

// ---------------------------------------------------------------- diagonal sweep

TEST_F(EffectBots, ASweepLightsTheBoardAlongAntiDiagonalsAndEndsAfterItsTime) {
    load(std::vector<std::string>(10, "##########"), "10 10");
    animation("end_level", 4, 8.0f, true);
    command("effect_start::line::all::2::0::end_level");
    // The movers start on the tick after their creation and move for 2 s: the bot ends a frame later.
    watch(2 * kPerSecond);
    EXPECT_EQ(board.effectBots().size(), 1u);
    watch(1);
    EXPECT_TRUE(board.effectBots().empty());

    ASSERT_EQ(starts.size(), 100u);  // every cell lit, once
    std::map<int, int> lit;          // anti-diagonal -> frame
    for (const gcElement* cell : board.cells(gcProcess::ALL)) {
        ASSERT_EQ(starts[pos(cell)].size(), 1u) << pos(cell);
        const int diagonal = cell->column + cell->row;
        const int at = starts[pos(cell)].front();
        const auto [entry, added] = lit.emplace(diagonal, at);
        EXPECT_EQ(entry->second, at) << "cells of one anti-diagonal light together: " << pos(cell);
    }
    ASSERT_EQ(lit.size(), 19u);
    // The line starts through the first cell's centre, already inside the cells of diagonals 0 and 1;
    // it moves 2 x 180 px along x + y in 2 s and lights a diagonal once it is past the diagonal's
    // top-left corners (20 px apart), strictly.
    EXPECT_EQ(lit[0], 2);
    for (int diagonal = 1; diagonal < 19; ++diagonal) {
        int expected = 2;
        while (!(360.0 * (expected - 1) / 128.0 > 20.0 * (diagonal - 1))) {
            ++expected;
        }
        EXPECT_EQ(lit[diagonal], expected) << diagonal;
    }
}

TEST_F(EffectBots, SweepGeometryAndItsEmptyCases) {
    load({"###", "###", "###"}, "3 3");
    // The line through the first cell's centre, D = the larger signed distance to the last.
    gcBot_ElementsEffect_Line sweep(board.cells(gcProcess::ALL), settings.animation("x"), 0.0f, 0.0f);
    const QEL::JS_VECTOR3 first = board.cellAt(0, 0)->transform.position;
    EXPECT_FLOAT_EQ(sweep.duration(), 5.0f);  // time <= 0
    EXPECT_FLOAT_EQ(sweep.sweepStart().x, first.x - 40.0f);
    EXPECT_FLOAT_EQ(sweep.sweepStart().y, first.y + 40.0f);
    EXPECT_FLOAT_EQ(sweep.sweepEnd().x, first.x + 40.0f);
    EXPECT_FLOAT_EQ(sweep.sweepEnd().y, first.y - 40.0f);

    // A start delay as long as the sweep: the line has moved on before the first test.
    command("effect_start::line::all::1::1::x");
    watch(kPerSecond + 1);
    EXPECT_TRUE(board.effectBots().empty());
    EXPECT_TRUE(starts.empty());

    // No cells: nothing to sweep; it ends on its first tick after the delay, with its completion.
    const std::vector<gcElement*> none;
    auto* empty = new gcBot_ElementsEffect_Line(none, settings.animation("x"), 2.0f, 0.0f);
    int completed = 0;
    empty->completion.userWord = reinterpret_cast<std::intptr_t>(&completed);
    empty->completion.function = &countCompletion;
    board.effectBots().add(empty);
    watch(2);
    EXPECT_TRUE(board.effectBots().empty());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(starts.empty());
}

TEST_F(EffectBots, TheSweepMoversInterpolateAndEndOnTheirDuration) {
    QEL::JS_VECTOR2 point{-1.0f, -1.0f};
    auto* mover = new JCBot_LerpT<QEL::JS_VECTOR2>({0.0f, 10.0f}, {8.0f, -6.0f}, 0.5f, &point);
    QEL::JC_BASE_LIST list;
    list.add(mover);
    list.update();  // the delay
    list.update();
    EXPECT_FLOAT_EQ(point.x, 0.25f);
    EXPECT_FLOAT_EQ(point.y, 9.5f);
    for (int i = 0; i < 30 && !list.empty(); ++i) {
        list.update();
    }
    EXPECT_FALSE(list.empty());
    list.update();  // 32 frames: 0.5 s
    EXPECT_TRUE(list.empty());
    EXPECT_FLOAT_EQ(point.x, 8.0f);
    EXPECT_FLOAT_EQ(point.y, -6.0f);
}

// ---------------------------------------------------------------- random cells

TEST_F(EffectBots, ARandomEffectPlaysPassAfterPassUntilAPassEndsPastItsTime) {
    load({"####", "####"});
    animation("spark", 1, 64.0f, false);  // over in two frames
    int shuffles = 0;
    // Reversing makes the pass play in list order (the back cell plays first).
    auto* bot = new gcBot_ElementsEffect_Random(board.cells(gcProcess::ALL), true, settings.animation("spark"), 3.0f,
                                                0.0f, 0.25f, [&shuffles](std::vector<gcElement*>& cells) {
                                                    ++shuffles;
                                                    std::reverse(cells.begin(), cells.end());
                                                });
    board.effectBots().add(bot);
    watch(2 * kPerSecond + 1);
    // One cell every 0.25 s from the first tick after the delay: all eight in 2 s.
    const std::vector<std::string> pass{"0,0", "1,0", "2,0", "3,0", "0,1", "1,1", "2,1", "3,1"};
    EXPECT_EQ(order, pass);
    EXPECT_EQ(starts["0,0"], std::vector<int>{17});
    EXPECT_EQ(starts["3,1"], std::vector<int>{129});
    EXPECT_EQ(shuffles, 2);  // 2.0 s <= 3 s: a second pass
    watch(2 * kPerSecond - 1);
    EXPECT_EQ(board.effectBots().size(), 1u);
    watch(1);  // the second pass ends at 4 s: past 3 s
    EXPECT_TRUE(board.effectBots().empty());
    // The last cell plays as the bot ends, which stops the effects of every cell at once.
    EXPECT_EQ(order.size(), 15u);
    EXPECT_EQ(shuffles, 2);
}

TEST_F(EffectBots, TheDefaultShuffleMakesAPermutation) {
    load({"####", "####"});
    std::vector<gcElement*> cells = board.cells(gcProcess::ALL);
    gcBot_ElementsEffect_Random::defaultShuffle(cells);
    std::vector<gcElement*> sorted = cells;
    std::vector<gcElement*> all = board.cells(gcProcess::ALL);
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all);
}

TEST_F(EffectBots, ARandomEffectCopiesNamedCellsAndFollowsTheBoardsLists) {
    load({"##..", "##.."});
    animation("spark", 1, 64.0f, false);
    // Named cells: the list the command made is gone after the call.
    command("effect_start::random::cell::0 0|1 1|9 9::0::0::0.25::spark");
    // The opened cells: read again at every pass.
    command("effect_start::random::filled_and_opened::0::0::0.25::spark");
    ASSERT_EQ(board.effectBots().size(), 1u);  // nothing opened yet: no bot
    ASSERT_TRUE(board.openCell({1, 0}));
    watch(2);
    command("effect_start::random::filled_and_opened::0::0::0.25::spark");
    ASSERT_EQ(board.effectBots().size(), 2u);
    ASSERT_TRUE(board.openCell({0, 1}));
    watch(3 * kPerSecond);
    EXPECT_EQ(starts.size(), 4u);
    for (const char* cell : {"0,0", "1,1", "1,0", "0,1"}) {
        EXPECT_GE(starts[cell].size(), 3u) << cell;
    }
    // Forever effects end only when told: finish stops the cells of their lists.
    animation("spark", 1, 1.0f, true);
    watch(kPerSecond);
    ASSERT_GT(playingCount(), 0);
    command("effect_end");
    EXPECT_EQ(playingCount(), 0);
    EXPECT_TRUE(board.effectBots().empty());
}

TEST_F(EffectBots, ARandomEffectOverNoCellEndsOnItsFirstTick) {
    load({"#."});
    const std::vector<gcElement*> none;
    for (float time : {3.0f, 0.0f}) {
        auto* bot = new gcBot_ElementsEffect_Random(none, true, settings.animation("spark"), time, 0.5f, 0.25f);
        int completed = 0;
        bot->completion.userWord = reinterpret_cast<std::intptr_t>(&completed);
        bot->completion.function = &countCompletion;
        board.effectBots().add(bot);
        watch(32);  // the delay
        EXPECT_EQ(board.effectBots().size(), 1u) << time;
        watch(1);
        EXPECT_TRUE(board.effectBots().empty()) << time;
        EXPECT_EQ(completed, 1) << time;
    }
    // The selection emptied under a running effect: the next pass has nothing and the bot ends.
    ASSERT_TRUE(board.beginSelectionAt(GEElement::FILLED, {0, 0}, false));
    command("effect_start::random::selected::0::0::0.25::spark");
    ASSERT_EQ(board.effectBots().size(), 1u);
    board.resetSelection(true);
    watch(17);
    EXPECT_EQ(starts["0,0"].size(), 1u);
    EXPECT_TRUE(board.effectBots().empty());
}

// ---------------------------------------------------------------- selection walks

TEST_F(EffectBots, AFillWalksAlongTheStartRowThenOpensTheRun) {
    load({"........", "........", "........", "..#####.", "........"});
    settings.effects.setFloat("open_delay", 0.0f);
    command("is_block::true");  // the walk is forced past locks
    command("fill::2 3::6 4::2::0");
    ASSERT_EQ(board.effectBots().size(), 1u);
    const auto* walk = dynamic_cast<const gcBot_ElementsSelection*>(board.effectBots().at(0));
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->stepTime(), 0.5f);
    EXPECT_EQ(walk->target(), (gcCellPos{6, 3}));  // snapped onto row 3

    tick(1);
    EXPECT_EQ(selected()[3], "..S.....");
    const char* extended[] = {"..SS....", "..SSS...", "..SSSS..", "..SSSSS."};
    for (const char* row : extended) {
        tick(31);
        EXPECT_NE(selected()[3], row);
        tick(1);
        EXPECT_EQ(selected()[3], row);
    }
    EXPECT_EQ(opened()[3], "........");
    log.take();
    tick(32);  // the fifth step opens the run: as a release would
    EXPECT_TRUE(board.effectBots().empty());
    EXPECT_TRUE(board.selection().empty());
    EXPECT_EQ(board.history().count(), 1u);
    tick(6);
    EXPECT_EQ(opened()[3], "..#####.");
    EXPECT_EQ(fixture::claims(log.take()),
              (std::vector<std::string>{"18 2,3", "18 3,3", "18 4,3", "18 5,3", "18 6,3", "20 2,3 3,3 4,3 5,3 6,3"}));
}

TEST_F(EffectBots, WalkShapes) {
    struct Case {
        const char* command;
        int stepFrames;         // frames per step
        gcCellPos target;
        std::vector<std::string> selection;  // at the end
        const char* claims;     // after the run opened ("" when nothing opens)
    };
    const Case cases[] = {
        // Equal points: one step of the whole duration; the selection walk leaves the cell selected.
        {"selection::1 1::1 1::1.5::0", 96, {1, 1}, {"....", ".S..", "....", "...."}, ""},
        // A tie walks the row; the sixth token claims crosses.
        {"fill::0 0::2 2::0.5::0::cross", 16, {2, 0}, {"....", "....", "....", "...."},
         "19 0,0|18 1,0|18 2,0|21 0,0 1,0 2,0"},
        // No duration: a step every frame.
        {"fill::0 0::3 0::0::0", 0, {3, 0}, {"....", "....", "....", "...."},
         "18 0,0|19 1,0|19 2,0|19 3,0|21 0,0 1,0 2,0 3,0"},
        // The larger distance down: the column, upward.
        {"selection::3 3::2 0::1.5::0", 32, {3, 0}, {"...S", "...S", "...S", "...S"}, ""},
    };
    for (const Case& c : cases) {
        load({"#...", "....", "....", "...."});
        settings.effects.setFloat("open_delay", 0.0f);
        command(c.command);
        ASSERT_EQ(board.effectBots().size(), 1u) << c.command;
        const auto* walk = dynamic_cast<const gcBot_ElementsSelection*>(board.effectBots().at(0));
        EXPECT_NEAR(walk->stepTime() * kPerSecond, static_cast<float>(c.stepFrames), 0.5f) << c.command;
        EXPECT_EQ(walk->target(), c.target) << c.command;
        log.take();
        for (int i = 0; i < 1000 && !board.effectBots().empty(); ++i) {
            tick(1);
        }
        tick(8);
        EXPECT_EQ(selected(), c.selection) << c.command;
        std::string claimed;
        for (const std::string& entry : fixture::claims(log.take())) {
            claimed += (claimed.empty() ? "" : "|") + entry;
        }
        EXPECT_EQ(claimed, c.claims) << c.command;
    }
}

TEST_F(EffectBots, AWalkOfNCellsTakesNPlusOneStepTimes) {
    load({"....", "...."});
    command("selection::0 0::3 0::3::0.5");  // step time 1 s, after a 0.5 s delay
    tick(31 + 4 * kPerSecond);
    EXPECT_EQ(board.effectBots().size(), 1u);
    tick(1);
    EXPECT_TRUE(board.effectBots().empty());
    EXPECT_EQ(selected()[0], "SSSS");
}

// ---------------------------------------------------------------- commands

struct Sink {
    std::vector<std::string> sent;
    int frame = 0;
    std::vector<int> frames;
    static void receive(void* self, const std::string& text) {
        auto* sink = static_cast<Sink*>(self);
        sink->sent.push_back(text);
        sink->frames.push_back(sink->frame);
    }
    gcCommandSink closure() { return gcCommandSink(this, &Sink::receive); }
};

TEST(MessageBot, SendsItsCommandOnceAfterItsDelay) {
    QEL::gEngineCallbacks.frameTime = kFrame;
    Sink sink;
    QEL::JC_BASE_LIST bots;
    bots.add(new gcBot_Message("windows::open::Shop", 1.5f, sink.closure()));
    while (!bots.empty() && sink.frame < 1000) {
        ++sink.frame;
        bots.update();
    }
    EXPECT_EQ(sink.sent, std::vector<std::string>{"windows::open::Shop"});
    EXPECT_EQ(sink.frames, std::vector<int>{96});  // 1.5 s
    EXPECT_EQ(sink.frame, 97);                     // gone on the next tick

    // Ended early: the command still goes, once, then the completion.
    int completed = 0;
    auto* early = new gcBot_Message("gameplay::process::undo", 5.0f, sink.closure());
    early->completion.userWord = reinterpret_cast<std::intptr_t>(&completed);
    early->completion.function = &countCompletion;
    bots.add(early);
    bots.update();
    bots.broadcast(QEL::MSG_FINISH, 0, 0, 0, 0);
    EXPECT_EQ(sink.sent.back(), "gameplay::process::undo");
    EXPECT_EQ(completed, 1);
    // Told to finish after it has sent: nothing is sent twice.
    auto* started = new gcBot_Message("again", 0.0f, sink.closure());
    bots.add(started);
    bots.update();
    bots.broadcast(QEL::MSG_FINISH, 0, 0, 0, 0);
    EXPECT_EQ(std::count(sink.sent.begin(), sink.sent.end(), "again"), 1);
    bots.deleteAll();
    // Without a router the command goes nowhere.
    gcBot_Message silent("x", 0.0f, gcCommandSink{});
    silent.message(QEL::MSG_TICK, 0, 0, 0, 0);
    EXPECT_EQ(silent.message(QEL::MSG_TICK, 0, 0, 0, 0), QEL::RESULT_FINISHED);
    QEL::gEngineCallbacks.frameTime = 0.0f;
}

}  // namespace
