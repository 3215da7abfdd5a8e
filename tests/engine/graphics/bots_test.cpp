/*
 * Tests the JCBot base class, its subclasses from bots.h, and how bots run beside animators in a
 * JC_BASE_LIST. A bot waits out its start delay through a child JCTimer, calls onStart once when
 * that fires, and calls update on each later tick. tick sets the global frame time before sending
 * MSG_TICK, and counted installs a completion by writing the bot's public completion record
 * directly. Frame times are powers of two so positions and scales compare exactly. The factory
 * tests build bots from JCPropertyMap descriptions whose values are strings.
 */
#include "engine/graphics/bots.h"

#include "engine/core/property_map.h"
#include "engine/graphics/animators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using QEL::JS_TRANSFORM;
using QEL::RESULT_FINISHED;

// Reads the user word as a pointer to an int counter and increments it.
std::int32_t countCompletion(std::intptr_t counter) {
    ++*reinterpret_cast<int*>(counter);
    return 0;
}

// Bots read elapsed time from the global frame time, so it is set before each MSG_TICK.
std::int32_t tick(QEL::JC_BASE* object, float dt) {
    QEL::gEngineCallbacks.frameTime = dt;
    return object->message(QEL::MSG_TICK, 0, 0, 0, 0);
}

// Writes straight into the bot's own completion record and returns the bot, so it can wrap a new
// expression.
template <class Bot>
Bot* counted(Bot* bot, int& counter) {
    bot->completion.userWord = reinterpret_cast<std::intptr_t>(&counter);
    bot->completion.function = &countCompletion;
    return bot;
}

class BotTest : public ::testing::Test {
protected:
    ~BotTest() override { QEL::gEngineCallbacks.frameTime = 0.0f; }
    int completions = 0;
};

// Logs the tick numbers of its start and of its updates; finishes when told.
class ProbeBot : public JCBot {
public:
    explicit ProbeBot(float delay) : JCBot(delay) {}
    void onStart() override { starts.push_back(ticks); }
    std::int32_t update(float) override {
        updates.push_back(ticks);
        return 0;
    }
    void finish() override { finished = true; }
    int ticks = 0;
    std::vector<int> starts;
    std::vector<int> updates;
    bool finished = false;
};

// A child that counts its destruction.
struct Tracked : QEL::JC_BASE {
    explicit Tracked(int& deleted) : deleted(deleted) {}
    ~Tracked() override { ++deleted; }
    std::int32_t message(std::int32_t, float, float, float, std::intptr_t) override { return 0; }
    int& deleted;
};

TEST_F(BotTest, StartDelayTiming) {
    struct Case {
        float delay;
        float dt;
        int startTick;
    };
    // The delay is counted in ticks including the one that fires: 0.5 / 0.125 = 4 and 0.25 /
    // 0.0625 = 4. A zero delay starts on tick 1, even with dt 0.
    const Case cases[] = {{0.0f, 0.125f, 1}, {0.5f, 0.125f, 4}, {0.25f, 0.0625f, 4}, {0.0f, 0.0f, 1}};
    for (const Case& c : cases) {
        ProbeBot bot(c.delay);
        EXPECT_EQ(bot.startDelay(), c.delay);
        for (int i = 1; i <= c.startTick + 2; ++i) {
            bot.ticks = i;
            EXPECT_EQ(tick(&bot, c.dt), 0);
        }
        EXPECT_EQ(bot.starts, std::vector<int>{c.startTick}) << "delay " << c.delay;
        // The start tick calls onStart but not update; updates begin on the following tick.
        EXPECT_EQ(bot.updates, (std::vector<int>{c.startTick + 1, c.startTick + 2})) << "delay " << c.delay;
        EXPECT_TRUE(bot.isStarted());
        EXPECT_TRUE(bot.children().empty());  // the timer is gone once it has fired
    }
}

TEST_F(BotTest, FinishMessageReachesTheBot) {
    ProbeBot bot(1.0f);
    // MSG_FINISH is passed on to the bot's finish override.
    EXPECT_EQ(bot.message(QEL::MSG_FINISH, 0, 0, 0, 0), 0);
    EXPECT_TRUE(bot.finished);
    EXPECT_EQ(bot.message(QEL::MSG_DRAW, 0, 0, 0, 0), 0);
}

TEST_F(BotTest, TimerFiresOnceAndAfterFinishOnItsNextTick) {
    int fired = 0;
    // A 10 s timer whose function increments the int behind the user word.
    JCTimer timer(10.0f, reinterpret_cast<std::intptr_t>(&fired),
                  [](std::intptr_t word) { ++*reinterpret_cast<int*>(word); });
    EXPECT_EQ(tick(&timer, 0.125f), 0);
    // Finish does not fire the timer at once; it makes the next tick fire it and report that it
    // has finished.
    EXPECT_EQ(timer.message(QEL::MSG_FINISH, 0, 0, 0, 0), 0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(tick(&timer, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.armed);
    // Once disarmed, even a long tick neither fires the timer again nor reports an end.
    EXPECT_EQ(tick(&timer, 100.0f), 0);  // a fired timer does nothing
    EXPECT_EQ(fired, 1);
}

TEST_F(BotTest, DeletingAWaitingBotDeletesItsChildren) {
    int deleted = 0;
    auto* bot = new ProbeBot(5.0f);
    // While it waits, a bot's only child is its delay timer.
    ASSERT_EQ(bot->children().size(), 1u);
    EXPECT_NE(dynamic_cast<JCTimer*>(bot->children().at(0)), nullptr);
    bot->children().add(new Tracked(deleted));
    EXPECT_EQ(tick(bot, 0.125f), 0);
    delete bot;  // the timer goes with it (LeakSanitizer watches), and so does the other child
    EXPECT_EQ(deleted, 1);
}

TEST_F(BotTest, MoveWritesTheExactEndOnItsLastTick) {
    JS_TRANSFORM transform;
    transform.position = {50.0f, 50.0f, 7.0f};
    // Arguments are begin (1,2,3), end (11,-8,9), 1 s and no delay. The constructor writes only x
    // and y.
    JCBot_Move move(&transform, 1.0f, 2.0f, 3.0f, 11.0f, -8.0f, 9.0f, 1.0f, 0.0f);
    counted(&move, completions);
    EXPECT_EQ(transform.position.x, 1.0f);  // placed at the begin at once
    EXPECT_EQ(transform.position.y, 2.0f);
    EXPECT_EQ(transform.position.z, 7.0f);  // z is never touched
    EXPECT_EQ(tick(&move, 0.25f), 0);       // start
    EXPECT_EQ(tick(&move, 0.25f), 0);
    // Elapsed 0.25 of 1 s: x = 1 + 10 * 0.25 = 3.5 and y = 2 - 10 * 0.25 = -0.5.
    EXPECT_EQ(transform.position.x, 3.5f);
    EXPECT_EQ(transform.position.y, -0.5f);
    EXPECT_EQ(tick(&move, 0.25f), 0);
    EXPECT_EQ(tick(&move, 0.25f), 0);
    // Elapsed reaches 1 s, so the exact end is written rather than an interpolated value.
    EXPECT_EQ(tick(&move, 0.25f), RESULT_FINISHED);
    EXPECT_EQ(transform.position.x, 11.0f);
    EXPECT_EQ(transform.position.y, -8.0f);
    EXPECT_EQ(transform.position.z, 7.0f);
    EXPECT_EQ(completions, 1);

    // Finish: the next update writes the end and completes.
    JCBot_Move early(&transform, 0, 0, 0, 4, 4, 0, 10.0f, 0.0f);
    EXPECT_EQ(tick(&early, 0.25f), 0);
    // Calls finish directly rather than sending MSG_FINISH.
    early.finish();
    EXPECT_EQ(tick(&early, 0.25f), RESULT_FINISHED);
    EXPECT_EQ(transform.position.x, 4.0f);

    // No duration: at the end at once, also with a frame time of 0 (no 0 / 0).
    JCBot_Move instant(&transform, 0, 0, 0, 6, 6, 0, 0.0f, 0.0f);
    EXPECT_EQ(tick(&instant, 0.0f), 0);
    EXPECT_EQ(tick(&instant, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(transform.position.x, 6.0f);
}

TEST_F(BotTest, MoveLoopAlternatesForEverAndCompletesAfterEveryLeg) {
    JS_TRANSFORM transform;
    // Legs between 0 and 10, each taking 0.25 s with a 0.25 s delay between legs; the loop itself
    // has no start delay.
    JCBot_MoveLoop loop({0, 0, 0}, {10, 0, 0}, 0.25f, 0.25f, &transform, 0.0f);
    counted(&loop, completions);
    std::vector<float> xs;
    std::vector<int> counts;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tick(&loop, 0.125f), 0);
        xs.push_back(transform.position.x);
        counts.push_back(completions);
    }
    // A leg takes two ticks; every leg after the first waits its delay (the frame that adds it
    // counts towards the delay).
    EXPECT_EQ(xs, (std::vector<float>{0, 5, 10, 10, 5, 0, 0, 5, 10, 10, 5, 0}));
    // The counter rises on ticks 3, 6, 9 and 12, the ticks on which a leg reaches its end.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}));

    loop.finish();  // the running leg goes; the loop ends on its next update
    EXPECT_EQ(tick(&loop, 0.125f), RESULT_FINISHED);
}

// Plays for frames advances after startPlayback and then reports that it has stopped; each advance
// returns 1.
class FakeAnimation : public QEL::JI_FRAME_PLAYBACK {
public:
    bool isReverse() const override { return reverse; }
    std::int32_t frameCount() const override { return frames; }
    void startPlayback(std::int32_t frame) override {
        startFrame = frame;
        playing = true;
        advancesLeft = frames;
    }
    std::int32_t advance(float) override {
        ++advances;
        if (--advancesLeft <= 0) {
            playing = false;
        }
        return 1;
    }
    bool isPlaying() const override { return playing; }

    bool reverse = true;
    std::int32_t frames = 3;
    std::int32_t startFrame = -1;
    bool playing = false;
    int advances = 0;
    int advancesLeft = 0;
};

TEST_F(BotTest, AnimationPlaysUntilItsAnimationStops) {
    for (const bool reverse : {true, false}) {
        FakeAnimation animation;
        animation.reverse = reverse;
        JCBot_Animation bot(&animation, 0.0f);
        EXPECT_EQ(tick(&bot, 0.125f), 0);  // start
        // The test expects playback to start at frame 0 when reversed and at the last frame, 2,
        // otherwise.
        EXPECT_EQ(animation.startFrame, reverse ? 0 : 2);
        EXPECT_EQ(tick(&bot, 0.125f), 0);
        EXPECT_EQ(tick(&bot, 0.125f), 0);
        // The third advance stops the animation, and the bot finishes in that same tick.
        EXPECT_EQ(tick(&bot, 0.125f), RESULT_FINISHED);
        EXPECT_EQ(animation.advances, 3);
    }
    // With no animation the bot still starts, then finishes on its first update.
    JCBot_Animation none(nullptr, 0.0f);
    EXPECT_EQ(tick(&none, 0.125f), 0);
    EXPECT_EQ(tick(&none, 0.125f), RESULT_FINISHED);
}

TEST_F(BotTest, BlobSwingsAroundItsEndScale) {
    JS_TRANSFORM transform;
    const float duration = 1.0f, amplitude = 0.5f, frequency = 2.0f, damping = 0.5f;
    constexpr float kTwoPi = 6.2831855f;
    // Arguments: 1 s, amplitude 0.5, frequency 2, damping 0.5, begin and end scale 1, and no
    // delay.
    JCBot_Blob blob(duration, amplitude, &transform, frequency, damping, 1.0f, 1.0f, 0.0f);
    counted(&blob, completions);
    EXPECT_EQ(blob.name, "JCBot_Blob");
    EXPECT_EQ(tick(&blob, 0.0625f), 0);  // start
    int ticks = 0;
    for (float elapsed = 0.0f; elapsed <= duration; elapsed += 0.0625f) {
        ASSERT_EQ(tick(&blob, 0.0625f), 0);
        // The fraction is taken before this tick's dt is added, so the first update is at tn = 0.
        const float tn = elapsed / duration;
        const float expected = 1.0f + std::sin(kTwoPi * frequency * tn) * amplitude /
                                          std::exp(kTwoPi * damping * tn);
        EXPECT_NEAR(transform.scale.x, expected, 1e-5f) << "elapsed " << elapsed;
        EXPECT_EQ(transform.scale.y, transform.scale.x);
        EXPECT_EQ(transform.scale.z, 1.0f);
        ++ticks;
    }
    // Elapsed 0 to 1 in steps of 1/16, inclusive, is 17 updates; the next update passes the
    // duration and ends.
    EXPECT_EQ(ticks, 17);
    EXPECT_EQ(tick(&blob, 0.0625f), RESULT_FINISHED);
    EXPECT_EQ(completions, 1);
}

TEST_F(BotTest, BlobGrowsBeforeItSwings) {
    JS_TRANSFORM transform;
    // Begin scale 0.5, end scale 1, amplitude 0.25, frequency 4, and no damping.
    JCBot_Blob blob(1.0f, 0.25f, &transform, 4.0f, 0.0f, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(transform.scale.x, 0.5f);
    EXPECT_EQ(tick(&blob, 0.125f), 0);  // start
    EXPECT_EQ(tick(&blob, 0.125f), 0);
    EXPECT_EQ(transform.scale.x, 0.5f);
    EXPECT_EQ(tick(&blob, 0.125f), 0);
    EXPECT_EQ(transform.scale.x, 0.75f);  // 0.5 * 0.125 * 4 + 0.5
    EXPECT_EQ(tick(&blob, 0.125f), 0);
    EXPECT_EQ(transform.scale.x, 1.0f);  // reached: swings from the next tick on
    EXPECT_EQ(tick(&blob, 0.125f), 0);
    // The phase uses 0.375 s, the three updates of 0.125 s already spent on growing.
    EXPECT_FLOAT_EQ(transform.scale.x, 1.0f + std::sin(4.0f * 6.2831855f * 0.375f) * 0.25f);
}

TEST_F(BotTest, BlobDegenerateSettingsNeverGiveNaN) {
    struct Case {
        float duration;
        float damping;
    };
    // Zero duration, negative damping and negative duration: each must stay finite and end within
    // 40 ticks.
    for (const Case c : {Case{0.0f, 0.5f}, Case{1.0f, -2.0f}, Case{-1.0f, 0.0f}}) {
        JS_TRANSFORM transform;
        JCBot_Blob blob(c.duration, 0.3f, &transform, 3.0f, c.damping, 1.0f, 1.5f, 0.0f);
        int result = 0;
        for (int i = 0; i < 40 && result != RESULT_FINISHED; ++i) {
            result = tick(&blob, 0.0625f);
            ASSERT_TRUE(std::isfinite(transform.scale.x)) << "duration " << c.duration << " damping " << c.damping;
        }
        EXPECT_EQ(result, RESULT_FINISHED);
        if (c.duration <= 0.0f) {
            // With no positive duration, the bot ends on its end scale.
            EXPECT_EQ(transform.scale.x, 1.5f);
        }
    }
}

// Globals, because the callback is a plain function that receives only a user word (0 here).
std::vector<float> gFloats;
void recordFloat(std::intptr_t, const float* value) { gFloats.push_back(*value); }

std::vector<QEL::JS_COLORf> gColors;
void recordColor(std::intptr_t, const QEL::JS_COLORf* value) { gColors.push_back(*value); }

TEST_F(BotTest, FloatInterpolatorHandsOverEveryValueAndEndsOnce) {
    gFloats.clear();
    // Runs from 0 to 1 over 0.5 s with no delay. dt is added before each value is handed over, so
    // the first value is 0.25.
    JCBot_LerpTick<float> lerp(0.5f, 0.0f, 1.0f, 0.0f, 0, &recordFloat);
    counted(&lerp, completions);
    EXPECT_EQ(tick(&lerp, 0.125f), 0);  // start
    EXPECT_EQ(tick(&lerp, 0.125f), 0);
    EXPECT_EQ(tick(&lerp, 0.125f), 0);
    EXPECT_EQ(tick(&lerp, 0.125f), 0);
    EXPECT_EQ(tick(&lerp, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(gFloats, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(completions, 1);

    // Finish hands over the end value and completes; a later tick only ends the bot.
    gFloats.clear();
    JCBot_LerpTick<float> early(1.0f, 1.0f, 0.0f, 0.0f, 0, &recordFloat);
    counted(&early, completions);
    EXPECT_EQ(tick(&early, 0.125f), 0);
    EXPECT_EQ(tick(&early, 0.125f), 0);
    EXPECT_EQ(early.message(QEL::MSG_FINISH, 0, 0, 0, 0), 0);
    EXPECT_EQ(tick(&early, 0.125f), RESULT_FINISHED);
    // 1 - 0.125 = 0.875 from the one update, then finish hands over the end value. The last tick
    // adds no value.
    EXPECT_EQ(gFloats, (std::vector<float>{0.875f, 0.0f}));
    EXPECT_EQ(completions, 2);
}

TEST_F(BotTest, ColourInterpolatorMixesEachComponent) {
    gColors.clear();
    JCBot_LerpTick<QEL::JS_COLORf> lerp(1.0f, {0.0f, 1.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.0f}, 0.125f, 0,
                                        &recordColor);
    // current starts at zero in every component, not at the from value.
    EXPECT_EQ(lerp.current().a, 0.0f);  // zero until the first step
    EXPECT_EQ(tick(&lerp, 0.125f), 0);  // start after the delay
    // 0.25 of 1 s: r = 0.25, g = 1 - 0.25 = 0.75, b stays 0.5, and a = 1 - 0.25 = 0.75.
    EXPECT_EQ(tick(&lerp, 0.25f), 0);
    ASSERT_EQ(gColors.size(), 1u);
    EXPECT_EQ(gColors[0].r, 0.25f);
    EXPECT_EQ(gColors[0].g, 0.75f);
    EXPECT_EQ(gColors[0].b, 0.5f);
    EXPECT_EQ(gColors[0].a, 0.75f);
}

TEST_F(BotTest, TickCountsDownItsDuration) {
    // 0.125 s of delay is used up by the first tick; the 0.25 s countdown then takes two more.
    JCBot_Tick countdown(0.125f, 0.25f);
    counted(&countdown, completions);
    EXPECT_EQ(tick(&countdown, 0.125f), 0);  // start
    EXPECT_EQ(tick(&countdown, 0.125f), 0);
    EXPECT_EQ(tick(&countdown, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(completions, 1);

    JCBot_Tick early(0.0f, 100.0f);
    EXPECT_EQ(tick(&early, 0.125f), 0);
    // Finish makes the next tick end the countdown long before its 100 s.
    early.finish();
    EXPECT_EQ(tick(&early, 0.125f), RESULT_FINISHED);
}

TEST_F(BotTest, BotsAndAnimatorsShareOneOwnerList) {
    // An owner list with default settings: animators sort before bots, everything that finishes
    // is deleted by the list after its completion ran, and a move loop stays for ever.
    QEL::JC_BASE_LIST list;
    JS_TRANSFORM transform;
    // No delay and 0.375 s of countdown.
    auto* countdown = counted(new JCBot_Tick(0.0f, 0.375f), completions);
    auto* loop = new JCBot_MoveLoop({0, 0, 0}, {4, 0, 0}, 0.125f, 0.0f, &transform, 0.0f);
    QEL::JS_CALLBACK record;
    record.userWord = reinterpret_cast<std::intptr_t>(&completions);
    record.function = &countCompletion;
    auto* sleep = new QEL::JC_BOT_SLEEP(0.375f, &record);
    list.add(countdown);
    list.add(loop);
    list.add(sleep);
    QEL::gEngineCallbacks.frameTime = 0.125f;
    // The first update runs all three, then the list orders them by priority.
    list.update();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(0), sleep);  // sorted after the first pass: the animator comes first
    list.update();
    list.update();  // the sleep's time runs out
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(list.size(), 2u);
    list.update();  // the countdown started a tick later: its 0.375 s are over now
    EXPECT_EQ(completions, 2);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0), loop);
    for (int i = 0; i < 20; ++i) {
        list.update();
    }
    EXPECT_EQ(list.size(), 1u);
    // The test expects the loop to be found only at one end or the other after each update.
    EXPECT_TRUE(transform.position.x == 0.0f || transform.position.x == 4.0f);
    // The loop never finishes on its own, so the list must be emptied explicitly.
    list.deleteAll();
    QEL::gEngineCallbacks.frameTime = 0.0f;
}

// Each value is stored as a string; the factories parse them, including "x y z" vectors.
JCPropertyMap description(std::initializer_list<std::pair<const char*, const char*>> entries) {
    JCPropertyMap map;
    for (const auto& [key, value] : entries) {
        map.setString(key, value);
    }
    return map;
}

TEST_F(BotTest, FactoriesReadTheirKeysAndMissingKeysAsZero) {
    JS_TRANSFORM transform;
    transform.position = {9.0f, 9.0f, 9.0f};
    std::unique_ptr<JCBot_Move> move(JCBot_Move::create(
        description({{"delay", "0.25"}, {"time", "0.5"}, {"position_begin", "1 2 3"}, {"position_end", "5 6 7"}}),
        &transform));
    EXPECT_EQ(move->startDelay(), 0.25f);
    // The factory's constructor places the transform at position_begin at once.
    EXPECT_EQ(transform.position.x, 1.0f);
    EXPECT_EQ(transform.position.y, 2.0f);
    int ticks = 1;
    while (tick(move.get(), 0.125f) != RESULT_FINISHED) {
        ++ticks;
    }
    EXPECT_EQ(ticks, 6);  // 2 waiting, then 0.5 s of moving (4 updates)
    EXPECT_EQ(transform.position.x, 5.0f);
    EXPECT_EQ(transform.position.y, 6.0f);

    // Every key missing: delay 0, time 0, positions 0 0 0.
    std::unique_ptr<JCBot_Move> bare(JCBot_Move::create(JCPropertyMap(), &transform));
    EXPECT_EQ(bare->startDelay(), 0.0f);
    EXPECT_EQ(tick(bare.get(), 0.125f), 0);
    EXPECT_EQ(tick(bare.get(), 0.125f), RESULT_FINISHED);
    EXPECT_EQ(transform.position.x, 0.0f);
    EXPECT_EQ(transform.position.y, 0.0f);

    std::unique_ptr<JCBot_MoveLoop> loop(JCBot_MoveLoop::create(
        description({{"delay", "0.125"}, {"delay_step", "0.5"}, {"time", "0.25"}, {"position_begin", "0 0 0"},
                     {"position_end", "8 0 0"}}),
        &transform));
    EXPECT_EQ(loop->startDelay(), 0.125f);
    // The delay of 0.125 s fires on this tick, and delay_step only separates later legs.
    EXPECT_EQ(tick(loop.get(), 0.125f), 0);  // start: the first leg begins, no delay
    EXPECT_EQ(tick(loop.get(), 0.125f), 0);
    // Elapsed 0.125 of a 0.25 s leg from 0 to 8 gives x = 4.
    EXPECT_EQ(transform.position.x, 4.0f);
    std::unique_ptr<JCBot_MoveLoop> bareLoop(JCBot_MoveLoop::create(JCPropertyMap(), &transform));
    EXPECT_EQ(bareLoop->startDelay(), 0.0f);
    // Zero-length legs of zero time must never produce NaN, and this loop never reports an end.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tick(bareLoop.get(), 0.125f), 0);
        EXPECT_FALSE(std::isnan(transform.position.x));
    }

    FakeAnimation animation;
    // Only delay is read from the description here.
    std::unique_ptr<JCBot_Animation> play(JCBot_Animation::create(description({{"delay", "0.375"}}), &animation));
    EXPECT_EQ(play->startDelay(), 0.375f);
    std::unique_ptr<JCBot_Animation> barePlay(JCBot_Animation::create(JCPropertyMap(), &animation));
    EXPECT_EQ(barePlay->startDelay(), 0.0f);
}

}  // namespace
