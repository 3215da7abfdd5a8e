/*
 * Checks the frame timer against a fake clock: each tick reports seconds since the previous tick,
 * clamped to an optional maximum, writes them to an output float if one is given and adds them to
 * a running total.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "support/fake_clock.h"

namespace {

TEST(FrameTimer, StartsAtCreationAndMeasuresAcrossTheMillisecondWrap) {
    test::FakeClock clock(0xFFFFFFF0u);
    test::ScopedClock installed(clock);
    float output = -1.0f;
    QEL::JS_FRAME_TIMER timer(&output);
    EXPECT_EQ(timer.startTime, 0xFFFFFFF0u);
    EXPECT_EQ(timer.currentTime, 0xFFFFFFF0u);
    EXPECT_EQ(timer.previousTime, 0xFFFFFFF0u);
    EXPECT_EQ(timer.total, 0.0f);

    // From 0xFFFFFFF0 to 0x10 the unsigned difference is 0x20, so 32 ms or 0.032 s despite the
    // wrap.
    clock.now = 0x10;
    EXPECT_FLOAT_EQ(timer.tick(), 0.032f);
    EXPECT_FLOAT_EQ(output, 0.032f);
    EXPECT_EQ(timer.currentTime, 0x10u);
    EXPECT_EQ(timer.previousTime, 0x10u);
    EXPECT_EQ(timer.startTime, 0xFFFFFFF0u);
}

TEST(FrameTimer, ClampsToItsMaximumAndSumsWhatItReports) {
    test::FakeClock clock;
    test::ScopedClock installed(clock);
    QEL::JS_FRAME_TIMER timer(nullptr, 1.0f / 30.0f);
    clock.advance(10);
    EXPECT_FLOAT_EQ(timer.tick(), 0.010f);
    // 250 ms exceeds the 1/30 s maximum, so the tick reports the maximum and the total adds that,
    // not 0.25.
    clock.advance(250);
    EXPECT_FLOAT_EQ(timer.tick(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(timer.frameTime, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(timer.total, 0.010f + 1.0f / 30.0f);
    EXPECT_EQ(timer.tick(), 0.0f);  // no time passed

    QEL::JS_FRAME_TIMER unlimited;
    clock.advance(5000);
    EXPECT_FLOAT_EQ(unlimited.tick(), 5.0f);  // no maximum
}

}  // namespace
