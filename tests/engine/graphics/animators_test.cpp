/*
 * Tests the animators from animators.h by driving them only through their message interface. The
 * fixture's watch installs a completion record that increments the shared completions counter, and
 * it takes ownership of the animator. tick stores the frame time in the global gEngineCallbacks
 * before sending MSG_TICK, because the animators read elapsed time from that global and not from
 * the message arguments. Frame times are powers of two, so elapsed sums stay exact and floats and
 * colour bytes can be compared with EXPECT_EQ. The fixture destructor resets the global so the
 * next test starts from a zero frame time.
 */
#include "engine/graphics/animators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/mesh.h"

namespace {

using namespace QEL;

// Completion function: reads the user word as a pointer to an int counter, increments it, and
// returns 0.
std::int32_t countCompletion(std::intptr_t counter) {
    ++*reinterpret_cast<int*>(counter);
    return 0;
}

// A mesh of four vertices.
struct FakeMesh : JC_MESH {
    // Backing array for the base mesh's vertex pointer, so whatever the animator writes to
    // vertices can be read back through colorOf.
    JS_VERTEX storage[4];
    FakeMesh() {
        vertices = storage;
        vertexCount = 4;
    }
    std::uint32_t colorOf(int vertex) const { return storage[vertex].color; }
};

// Runs with a fixed, binary-exact frame time and counts completions.
class AnimatorTest : public ::testing::Test {
protected:
    // The frame time is process-wide state shared by every test, so it is cleared after each one.
    ~AnimatorTest() override { gEngineCallbacks.frameTime = 0.0f; }

    // The record lives on this stack frame and only its address is sent with MSG_SET_COMPLETION,
    // so an animator must copy it to run it later (CompletionRecordIsCopied checks the copied
    // name). The animator is then moved into owned, which deletes it at fixture teardown, and it
    // is returned with its concrete type.
    template <class Animator>
    Animator* watch(Animator* animator) {
        JS_CALLBACK record;
        record.userWord = reinterpret_cast<std::intptr_t>(&completions);
        record.function = &countCompletion;
        record.name = "done";
        animator->message(MSG_SET_COMPLETION, 0, 0, 0, reinterpret_cast<std::intptr_t>(&record));
        owned.emplace_back(animator);
        return animator;
    }
    static std::int32_t tick(JC_BASE* animator, float dt) {
        gEngineCallbacks.frameTime = dt;
        return animator->message(MSG_TICK, 0, 0, 0, 0);
    }
    // Ticks until the animator answers -113; returns the number of ticks (0 when it never does).
    static int ticksToFinish(JC_BASE* animator, float dt, int limit = 1000) {
        // Counting starts at 1, so an animator that finishes on its very first tick yields 1 and 0
        // is left free to mean "not within limit".
        for (int count = 1; count <= limit; ++count) {
            if (tick(animator, dt) == RESULT_FINISHED) {
                return count;
            }
        }
        return 0;
    }

    // One counter shared by every record that watch installs; tests reset it or compare running
    // totals.
    int completions = 0;
    std::vector<std::unique_ptr<JC_BASE>> owned;
};

TEST_F(AnimatorTest, IdentityOfTheAnimators) {
    FakeMesh mesh;
    std::uint32_t color = 0;
    JS_TRANSFORM transform;
    struct Expected {
        JC_BASE* animator;
        const char* name;
    };
    const Expected expected[] = {
        {watch(new JC_BOT_COLOR(&mesh, 1, 0, 0)), "bot_color"},
        {watch(new JC_BOT_COLOR_JS(&color, 1, 0, 0)), "bot_color"},
        {watch(new JC_BOT_MOVE(&transform, 1, 0, 0, 1, 0, 0)), "bot_move"},
        {watch(new JC_BOT_MOVE_CUBEBEZIER(&transform, {}, {}, {1, 0, 0}, 1, 0, 0)), "bot_move_cubebezier"},
        {watch(new JC_BOT_MOVE_QUADBEZIER(&transform, {}, {1, 0, 0}, 1, 0, 0)), "bot_move_quadbezier"},
        {watch(new JC_BOT_SLEEP(1)), "bot_sleep"},
        {watch(new JC_BOT_TRANSFORM(1, &transform, transform, 0)), "bot_transform"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.animator->name, e.name);
        std::uint32_t bits = 0;
        // The float priority is copied into an integer so its exact bit pattern is compared, not a
        // float value.
        std::memcpy(&bits, &e.animator->priority, sizeof bits);
        EXPECT_EQ(bits, 0x7F7FC99Eu) << e.name;
        EXPECT_EQ(e.animator->drawLevel, 0) << e.name;
        EXPECT_EQ(e.animator->message(MSG_DRAW, 0, 0, 0, 0), 0);
    }
    // This move-on animator is a stack object and is not watched; its defaults differ from those
    // of the animators above.
    JC_BOT_MOVE_ON moveOn(&transform, 1, 1, 1, 0);
    EXPECT_EQ(moveOn.name, "nonamed");
    EXPECT_EQ(moveOn.priority, 0.0f);
    EXPECT_EQ(moveOn.drawLevel, 1);
}

TEST_F(AnimatorTest, CompletionRecordIsCopied) {
    JC_BOT_SLEEP* sleep = watch(new JC_BOT_SLEEP(0.25f));
    EXPECT_EQ(sleep->completion().name, "done");
    // A null record pointer leaves the earlier copied record in place, so the completion below
    // still counts.
    EXPECT_EQ(sleep->message(MSG_SET_COMPLETION, 0, 0, 0, 0), 0);  // a null record changes nothing
    // 0.25 s of sleep at 0.125 s per tick: the first tick leaves 0.125 s, and the second uses it
    // up and finishes.
    EXPECT_EQ(ticksToFinish(sleep, 0.125f), 2);
    EXPECT_EQ(completions, 1);

    JS_CALLBACK record;
    record.userWord = reinterpret_cast<std::intptr_t>(&completions);
    record.function = &countCompletion;
    // This constructor takes the record directly instead of through a message; 0.125 s ends on the
    // first tick.
    JC_BOT_SLEEP given(0.125f, &record);
    EXPECT_EQ(ticksToFinish(&given, 0.125f), 1);
    EXPECT_EQ(completions, 2);
}

TEST_F(AnimatorTest, ColourCapturesItsStartWhenTheDelayEnds) {
    FakeMesh mesh;
    mesh.setColor(0xFF000000u);
    // 0.5 s fade to white after a 0.25 s delay, which is two ticks of 0.125 s.
    JC_BOT_COLOR* fade = watch(JC_BOT_COLOR::create(&mesh, 0.5f, 0xFFFFFFFFu, 0.25f));
    EXPECT_EQ(tick(fade, 0.125f), 0);
    mesh.setColor(0x80204060u);  // changed during the delay: this becomes the start
    EXPECT_EQ(tick(fade, 0.125f), 0);  // the delay runs out: start captured, nothing written
    // This write is overwritten on the next tick, because the animator interpolates from the
    // captured start and does not reread the mesh.
    mesh.setColor(0x11111111u);
    EXPECT_EQ(tick(fade, 0.125f), 0);
    EXPECT_EQ(mesh.colorOf(3), 0x80204060u);  // the first running tick writes the start colour
    EXPECT_EQ(tick(fade, 0.125f), 0);
    // Elapsed 0.25 of 0.5 gives a fraction of 0.5. For example, alpha is 0x80 + (0xFF - 0x80) *
    // 0.5 = 128 + 63.5, truncated to 191 = 0xBF, and red is 32 + 223 * 0.5 = 143.5, truncated to
    // 0x8F.
    EXPECT_EQ(tick(fade, 0.125f), 0);
    // Half way: each channel truncate(delta * 0.5 + start).
    EXPECT_EQ(mesh.colorOf(0), 0xBF8F9FAFu);
    EXPECT_EQ(tick(fade, 0.125f), 0);
    EXPECT_EQ(completions, 0);
    // The fourth step after the start reaches 0.5 s: the end colour goes to every vertex, and only
    // now does the completion run.
    EXPECT_EQ(tick(fade, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(mesh.colorOf(2), 0xFFFFFFFFu);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatorTest, ColourVariableFadesDownAndZeroDurationEndsAtOnce) {
    std::uint32_t color = 0xFFFFFFFFu;
    JC_BOT_COLOR_JS* fade = watch(new JC_BOT_COLOR_JS(&color, 0.25f, 0x00FFFFFFu, 0.0f));
    // With no delay, the first tick writes the start at a fraction of 0.
    EXPECT_EQ(tick(fade, 0.125f), 0);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(tick(fade, 0.125f), 0);
    EXPECT_EQ(color, 0x7FFFFFFFu);  // 255 - 255 * 0.5 = 127.5, truncated
    EXPECT_EQ(tick(fade, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(color, 0x00FFFFFFu);

    std::uint32_t other = 0x12345678u;
    // Zero duration after a 0.125 s delay: one tick waits and the next writes the end colour
    // straight away, with no interpolation step.
    JC_BOT_COLOR_JS* instant = watch(new JC_BOT_COLOR_JS(&other, 0.0f, 0xFF000000u, 0.125f));
    EXPECT_EQ(tick(instant, 0.125f), 0);  // the delay
    EXPECT_EQ(tick(instant, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(other, 0xFF000000u);
    // One completion from each of the two watched animators.
    EXPECT_EQ(completions, 2);
}

TEST_F(AnimatorTest, LinearMoveDurationFromSpeed) {
    struct Case {
        float duration;
        float speed;
        float expected;
    };
    // Distance (100,100) to (400,100) is 300, and 300 / 100 = 3 s. With neither duration nor speed
    // given, the duration is 1 s. A given duration of 2 s wins over the speed.
    const Case cases[] = {{0.0f, 100.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, {2.0f, 100.0f, 2.0f}};
    for (const Case& c : cases) {
        JS_TRANSFORM transform;
        transform.position = {100.0f, 100.0f, 0.0f};
        JC_BOT_MOVE move(&transform, 400.0f, 100.0f, 0.0f, c.duration, c.speed, 0.0f);
        EXPECT_EQ(move.duration(), c.expected);
    }

    JS_TRANSFORM transform;
    transform.position = {100.0f, 100.0f, 5.0f};
    // Distance from (100,100) to (280,340) is sqrt(180² + 240²) = 300, so 300 / 100 gives 3 s.
    JC_BOT_MOVE* move = watch(new JC_BOT_MOVE(&transform, 280.0f, 340.0f, 5.0f, 0.0f, 100.0f, 0.0f));
    EXPECT_EQ(move->duration(), 3.0f);
    // The first running tick is at elapsed 0, so seven ticks reach 1.5 s. That gives x = 100 + 180
    // * 0.5 = 190 and y = 100 + 240 * 0.5 = 220.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tick(move, 0.25f), 0);
    }
    EXPECT_FLOAT_EQ(transform.position.x, 190.0f);  // 1.5 s of 3 s
    EXPECT_FLOAT_EQ(transform.position.y, 220.0f);
    EXPECT_EQ(ticksToFinish(move, 0.25f), 7);  // elapsed 1.75 .. 3.0 still moves, then it ends
    EXPECT_EQ(transform.position.x, 280.0f);
    EXPECT_EQ(transform.position.y, 340.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatorTest, LinearMoveToItsOwnPositionNeverWritesNaN) {
    JS_TRANSFORM transform;
    transform.position = {7.0f, 8.0f, 0.0f};
    // Zero distance at speed 50 gives a zero duration. The progress fraction must then come from
    // something other than 0 / 0, or NaN would reach the position.
    JC_BOT_MOVE* move = watch(new JC_BOT_MOVE(&transform, 7.0f, 8.0f, 0.0f, 0.0f, 50.0f, 0.0f));
    EXPECT_EQ(tick(move, 0.0f), 0);
    EXPECT_EQ(transform.position.x, 7.0f);
    EXPECT_EQ(transform.position.y, 8.0f);
    EXPECT_EQ(tick(move, 0.125f), 0);
    EXPECT_EQ(tick(move, 0.125f), RESULT_FINISHED);
    EXPECT_FALSE(std::isnan(transform.position.x));
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatorTest, CubicCurveFromSpeedEndsWithoutSnapping) {
    JS_TRANSFORM transform;
    JC_BOT_MOVE_CUBEBEZIER* curve =
        watch(new JC_BOT_MOVE_CUBEBEZIER(&transform, {25, 40, 0}, {75, 40, 0}, {100, 0, 0}, 0.0f, 50.0f, 0.0f));
    // The start P0 is the transform's position, the origin here. Distance to (100,0) is 100, and
    // 100 / 50 = 2 s.
    EXPECT_EQ(curve->duration(), 2.0f);  // |P3 - P0| / speed
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tick(curve, 0.25f), 0);
    }
    // Four ticks of 0.25 s reach t = 0.5. B(0.5) = 0.125·P0 + 0.375·P1 + 0.375·P2 + 0.125·P3 =
    // (9.375 + 28.125 + 12.5, 15 + 15) = (50, 30).
    EXPECT_NEAR(transform.position.x, 50.0f, 1e-3);  // the middle of a symmetric curve
    EXPECT_NEAR(transform.position.y, 30.0f, 1e-3);
    // The curve adds each tick's change of curve position rather than setting it absolutely. The
    // +10 is therefore kept, and the end y is the curve's 0 plus 10.
    transform.position.y += 10.0f;  // another animator's change stays in effect
    EXPECT_EQ(ticksToFinish(curve, 0.25f), 5);
    EXPECT_NEAR(transform.position.x, 100.0f, 1e-3);
    EXPECT_NEAR(transform.position.y, 10.0f, 1e-3);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatorTest, CubicCurveCapturesItsStartAfterTheDelay) {
    JS_TRANSFORM transform;
    JC_BOT_MOVE_CUBEBEZIER* curve =
        watch(new JC_BOT_MOVE_CUBEBEZIER(&transform, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f, 10.0f, 0.125f));
    // Set before the first tick, which is also the tick that ends the 0.125 s delay and takes the
    // start.
    transform.position = {-30.0f, 40.0f, 0.0f};
    EXPECT_EQ(tick(curve, 0.125f), 0);
    EXPECT_EQ(curve->duration(), 5.0f);  // |(0, 0) - (-30, 40)| / 10
}

TEST_F(AnimatorTest, CurveGivenBothDurationAndSpeedRunsForItsDuration) {
    JS_TRANSFORM transform;
    JC_BOT_MOVE_CUBEBEZIER* cubic =
        watch(new JC_BOT_MOVE_CUBEBEZIER(&transform, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, 0.5f, 1000.0f, 0.0f));
    // 0.5 s is used even though the speed of 1000 would give a much shorter time from the
    // distance.
    EXPECT_EQ(ticksToFinish(cubic, 0.125f), 5);  // four steps of 0.125 s, then the end
    JS_TRANSFORM other;
    JC_BOT_MOVE_QUADBEZIER* quad =
        watch(new JC_BOT_MOVE_QUADBEZIER(&other, {5, 10, 0}, {10, 0, 0}, 0.5f, 1000.0f, 0.0f));
    // The quadratic curve ends on the fourth tick, where the cubic one needs a fifth.
    EXPECT_EQ(ticksToFinish(quad, 0.125f), 4);
    EXPECT_EQ(other.position.x, 10.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(AnimatorTest, QuadraticCurveEndsExactlyAtItsEnd) {
    JS_TRANSFORM transform;
    transform.position = {0.1f, 0.2f, 0.0f};
    JC_BOT_MOVE_QUADBEZIER* curve =
        watch(new JC_BOT_MOVE_QUADBEZIER(&transform, {50.3f, 100.7f, 0}, {100.9f, 0.3f, 0.5f}, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(tick(curve, 0.25f), 0);
    EXPECT_GT(transform.position.y, 20.0f);
    // This shift is discarded: the last tick writes the end point exactly, unlike the cubic
    // curve's relative updates.
    transform.position.x += 3.0f;
    EXPECT_EQ(ticksToFinish(curve, 0.25f), 3);  // the remaining time is lowered before the end test
    EXPECT_EQ(transform.position.x, 100.9f);
    EXPECT_EQ(transform.position.y, 0.3f);
    EXPECT_EQ(transform.position.z, 0.5f);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatorTest, RelativeMoveIgnoresFinishAndEndsAfterItsTimeRunsOut) {
    JS_TRANSFORM transform;
    transform.position = {10.0f, 10.0f, 3.0f};
    // Offset (8, -4) spread over 1 s with no speed; z is not part of the offset.
    JC_BOT_MOVE_ON* move = watch(new JC_BOT_MOVE_ON(&transform, 8.0f, -4.0f, 1.0f, 0.0f));
    // Finish is ignored by this animator: it neither jumps to the end nor runs its completion.
    EXPECT_EQ(move->message(MSG_FINISH, 0, 0, 0, 0), 0);
    EXPECT_EQ(transform.position.x, 10.0f);
    EXPECT_EQ(completions, 0);
    // 0.25 s of 1 s moves a quarter of the offset: x = 10 + 8 * 0.25 = 12 and y = 10 - 4 * 0.25 =
    // 9.
    EXPECT_EQ(tick(move, 0.25f), 0);
    EXPECT_EQ(transform.position.x, 12.0f);
    EXPECT_EQ(transform.position.y, 9.0f);
    EXPECT_EQ(ticksToFinish(move, 0.25f), 4);  // remaining 0 still moves; below 0 ends
    EXPECT_EQ(transform.position.x, 18.0f);
    EXPECT_EQ(transform.position.y, 6.0f);
    // z was never changed by the relative move.
    EXPECT_EQ(transform.position.z, 3.0f);
    EXPECT_EQ(completions, 1);

    // A zero offset at a speed lasts 0 s: no NaN even for a tick of frame time 0.
    JC_BOT_MOVE_ON* still = watch(new JC_BOT_MOVE_ON(&transform, 0.0f, 0.0f, 0.0f, 5.0f));
    EXPECT_EQ(tick(still, 0.0f), 0);
    EXPECT_EQ(transform.position.x, 18.0f);
    EXPECT_EQ(tick(still, 0.125f), RESULT_FINISHED);
}

TEST_F(AnimatorTest, FinishMessageWritesTheEndStateAndCompletesOnce) {
    struct Case {
        const char* what;
        std::function<JC_BASE*(FakeMesh&, std::uint32_t&, JS_TRANSFORM&)> make;
        std::function<void(const FakeMesh&, std::uint32_t, const JS_TRANSFORM&)> check;
    };
    const JS_VECTOR3 far{90.0f, 60.0f, 0.0f};
    const Case cases[] = {
        {"colour", [](FakeMesh& m, std::uint32_t&, JS_TRANSFORM&) { return new JC_BOT_COLOR(&m, 1, 0xFF00FF00u, 0); },
         [](const FakeMesh& m, std::uint32_t, const JS_TRANSFORM&) { EXPECT_EQ(m.colorOf(1), 0xFF00FF00u); }},
        {"colour variable",
         [](FakeMesh&, std::uint32_t& c, JS_TRANSFORM&) { return new JC_BOT_COLOR_JS(&c, 1, 0xFF0000FFu, 0.5f); },
         [](const FakeMesh&, std::uint32_t c, const JS_TRANSFORM&) { EXPECT_EQ(c, 0xFF0000FFu); }},
        {"move", [](FakeMesh&, std::uint32_t&, JS_TRANSFORM& t) { return new JC_BOT_MOVE(&t, 90, 60, 0, 1, 0, 0); },
         [](const FakeMesh&, std::uint32_t, const JS_TRANSFORM& t) {
             EXPECT_EQ(t.position.x, 90.0f);
             EXPECT_EQ(t.position.y, 60.0f);
         }},
        {"cubic curve",
         [&](FakeMesh&, std::uint32_t&, JS_TRANSFORM& t) { return new JC_BOT_MOVE_CUBEBEZIER(&t, {}, {}, far, 1, 0, 0); },
         [&](const FakeMesh&, std::uint32_t, const JS_TRANSFORM& t) { EXPECT_NE(t.position.x, far.x); }},
        {"quadratic curve",
         [&](FakeMesh&, std::uint32_t&, JS_TRANSFORM& t) { return new JC_BOT_MOVE_QUADBEZIER(&t, {}, far, 1, 0, 0); },
         [](const FakeMesh&, std::uint32_t, const JS_TRANSFORM& t) { EXPECT_EQ(t.position.y, 60.0f); }},
        {"sleep", [](FakeMesh&, std::uint32_t&, JS_TRANSFORM&) { return new JC_BOT_SLEEP(1); },
         [](const FakeMesh&, std::uint32_t, const JS_TRANSFORM&) {}},
        {"transform",
         [](FakeMesh&, std::uint32_t&, JS_TRANSFORM& t) {
             JS_TRANSFORM source;
             source.scale = {3.0f, 3.0f, 1.0f};
             return new JC_BOT_TRANSFORM(1, &t, source, 0);
         },
         [](const FakeMesh&, std::uint32_t, const JS_TRANSFORM& t) { EXPECT_EQ(t.scale.x, 3.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMesh mesh;
        std::uint32_t color = 0;
        JS_TRANSFORM transform;
        transform.position = {1.0f, 2.0f, 0.0f};
        // The counter is shared across cases, so it is reset to check that each animator completes
        // exactly once.
        completions = 0;
        JC_BASE* animator = watch(c.make(mesh, color, transform));
        // One running tick first, so finish is sent to an animator that has already started.
        EXPECT_EQ(tick(animator, 0.125f), 0);
        EXPECT_EQ(animator->message(MSG_FINISH, 0, 0, 0, 0), 0);
        c.check(mesh, color, transform);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(AnimatorTest, TransformMovesTowardsTheWorldOfItsSource) {
    JS_TRANSFORM parent;
    parent.position = {100.0f, 0.0f, 0.0f};
    parent.scale = {2.0f, 2.0f, 1.0f};
    JS_TRANSFORM source;
    source.position = {10.0f, 20.0f, 0.0f};
    source.parent = &parent;
    JS_TRANSFORM animated;
    // The end is the source's world transform at construction. Position x = 100 + 10 * 2 = 120, y
    // = 20 * 2 = 40, and scale 2. The delay is 0.25 s and the duration 0.5 s.
    JC_BOT_TRANSFORM* bot = watch(new JC_BOT_TRANSFORM(0.5f, &animated, source, 0.25f));
    parent.position.x = 0.0f;  // the end is taken at construction

    EXPECT_EQ(tick(bot, 0.125f), 0);
    animated.position.x = 4.0f;  // changed during the delay: this becomes the start
    EXPECT_EQ(tick(bot, 0.125f), 0);
    EXPECT_EQ(animated.position.x, 4.0f);
    EXPECT_EQ(tick(bot, 0.125f), 0);
    // Elapsed 0.125 of 0.5 is a fraction of 0.25, and scale is 1 + (2 - 1) * 0.25 = 1.25.
    EXPECT_EQ(animated.position.x, 33.0f);  // 4 + (120 - 4) * 0.25
    EXPECT_EQ(animated.position.y, 10.0f);  // 40 * 0.25
    EXPECT_EQ(animated.scale.x, 1.25f);
    // The animated transform is written in world terms, so its parent link is cleared.
    EXPECT_EQ(animated.parent, nullptr);

    // Finish writes the full end transform and runs the completion. The next tick only reports
    // that the animator has finished.
    EXPECT_EQ(bot->message(MSG_FINISH, 0, 0, 0, 0), 0);
    EXPECT_EQ(animated.position.x, 120.0f);
    EXPECT_EQ(animated.position.y, 40.0f);
    EXPECT_EQ(animated.scale.y, 2.0f);
    animated.position.x = 0.0f;  // detached: nothing is written any more
    EXPECT_EQ(tick(bot, 0.125f), RESULT_FINISHED);
    EXPECT_EQ(animated.position.x, 0.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatorTest, TransformOfNoDurationEndsOnItsFirstRunningTick) {
    JS_TRANSFORM source;
    source.position = {5.0f, 6.0f, 0.0f};
    JS_TRANSFORM animated;
    // Zero duration and no delay: the first tick writes the end, even with dt 0.
    JC_BOT_TRANSFORM* bot = watch(new JC_BOT_TRANSFORM(0.0f, &animated, source, 0.0f));
    EXPECT_EQ(tick(bot, 0.0f), RESULT_FINISHED);  // also with a frame time of 0 (no 0 / 0)
    EXPECT_EQ(animated.position.x, 5.0f);
    EXPECT_EQ(completions, 1);
}

}  // namespace
