/*
 * Tests the os clock: the system millisecond counter and sleep, a fake clock installed for one
 * scope, and wall-clock seconds with and without an installed source.
 */
#include "engine/os/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/fake_clock.h"

namespace {

TEST(Clock, SystemClockNeverRunsBackwardsAndSleepsAtLeastTheTimeAsked) {
    os::Clock& clock = os::systemClock();
    const std::uint32_t before = clock.milliseconds();
    clock.sleep(0);
    clock.sleep(15);
    // Unsigned subtraction keeps the difference right even if the counter wrapped between the two
    // reads.
    const std::uint32_t elapsed = clock.milliseconds() - before;
    EXPECT_GE(elapsed, 15u);
    EXPECT_LT(elapsed, 60000u);  // not a wrapped, huge difference
}

TEST(Clock, AnInstalledClockServesTheShorthandsUntilRemoved) {
    test::FakeClock fake(0xFFFFFFF0u);
    {
        test::ScopedClock installed(fake);
        EXPECT_EQ(&os::currentClock(), &fake);
        EXPECT_EQ(os::milliseconds(), 0xFFFFFFF0u);
        os::sleep(0x20);
        // 0xFFFFFFF0 plus 0x20 is 0x100000010, which wraps to 0x10 in 32 bits.
        EXPECT_EQ(os::milliseconds(), 0x10u);  // wrapped
        EXPECT_EQ(fake.sleeps, std::vector<std::uint32_t>{0x20});
    }
    EXPECT_EQ(&os::currentClock(), &os::systemClock());
}

TEST(Clock, WallClockSecondsAreUnixTimeUnlessASourceIsInstalled) {
    {
        test::ScopedWallClock installed(4'000'000'000);
        installed.advance(1800);
        EXPECT_EQ(os::wallClockSeconds(), 4'000'001'800);
    }
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t seconds = os::wallClockSeconds();
    EXPECT_GE(seconds, before);
    // Five seconds of slack covers a slow step between the two reads.
    EXPECT_LE(seconds, before + 5);
}

}  // namespace
