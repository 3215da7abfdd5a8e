#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "support/fake_clock.h"

namespace {

// Every test starts from the program-start state and leaves it so.
class SharedRandom : public ::testing::Test {
protected:
    void SetUp() override { QEL::randomSeed(0); }
    void TearDown() override { QEL::randomSeed(0); }
};

TEST_F(SharedRandom, SequenceFromZeroWrapsAt32Bits) {
    EXPECT_EQ(QEL::randomState(), 0u);
    EXPECT_EQ(QEL::randomNext(), 1013904223u);
    // 1013904223 x 1664525 + 1013904223 modulo 2^32.
    const std::uint64_t expected = (1013904223ull * 1664525ull + 1013904223ull) & 0xFFFFFFFFull;
    EXPECT_EQ(QEL::randomNext(), static_cast<std::uint32_t>(expected));
    EXPECT_EQ(QEL::randomState(), static_cast<std::uint32_t>(expected));
}

TEST_F(SharedRandom, UnitValuesCoverBothEnds) {
    // States whose next value has the top 16 bits all clear or all set.
    // s' = s x 1664525 + 1013904223: solve for s' = 0xFFFF0000 and s' = 0 with the inverse multiplier.
    constexpr std::uint32_t inverse = 4276115653u;  // 1664525 x inverse = 1 (mod 2^32)
    static_assert(1664525u * inverse == 1u);
    QEL::randomSeed((0u - 1013904223u) * inverse);
    EXPECT_EQ(QEL::randomUnit(), 0.0f);
    QEL::randomSeed((0xFFFF0000u - 1013904223u) * inverse);
    EXPECT_EQ(QEL::randomUnit(), 1.0f);
    QEL::randomSeed(0);
    EXPECT_FLOAT_EQ(QEL::randomUnit(), static_cast<float>(1013904223u >> 16) / 65535.0f);
}

TEST_F(SharedRandom, IntegerDrawsInARange) {
    EXPECT_EQ(QEL::randomRange(462, 562), 462 + 1013904223 % 100);
    // An empty range gives its start and leaves the state alone.
    const std::uint32_t before = QEL::randomState();
    EXPECT_EQ(QEL::randomRange(7, 7), 7);
    EXPECT_EQ(QEL::randomState(), before);
    // The low 31 bits only: a state with the top bit set still draws inside the range.
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t value = QEL::randomRange(-5, 5);
        ASSERT_GE(value, -5);
        ASSERT_LT(value, 5);
    }
    // The widest range does not overflow.
    QEL::randomRange(INT32_MIN, INT32_MAX);
}

TEST_F(SharedRandom, ReseedFromTheFrameTimer) {
    QEL::randomNext();
    QEL::JS_FRAME_TIMER* saved = QEL::gEngineObjects.frameTimer;
    QEL::gEngineObjects.frameTimer = nullptr;
    QEL::randomSeedFromFrameTimer();  // no timer: nothing changes
    EXPECT_EQ(QEL::randomState(), 1013904223u);

    test::FakeClock clock(123456);
    test::ScopedClock installed(clock);
    QEL::JS_FRAME_TIMER timer;
    QEL::gEngineObjects.frameTimer = &timer;
    QEL::randomSeedFromFrameTimer();
    EXPECT_EQ(QEL::randomState(), 123456u);
    QEL::gEngineObjects.frameTimer = saved;
}

}  // namespace
