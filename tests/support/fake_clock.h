#pragma once
// A clock for tests: time moves only when the test advances it or when code sleeps on it, and
// every sleep is recorded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/os/clock.h"

namespace test {

class FakeClock final : public os::Clock {
public:
    explicit FakeClock(std::uint32_t start = 1000) : now(start) {}

    std::uint32_t milliseconds() override { return now; }
    void sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now += milliseconds > shortestSleep ? milliseconds : shortestSleep;
        if (extraSleep) {
            now += extraSleep();
        }
    }
    void advance(std::uint32_t milliseconds) { now += milliseconds; }

    std::uint32_t now;
    // The time any sleep takes at least: a real sleep of 0 still lets some time pass.
    std::uint32_t shortestSleep = 0;
    // How much longer than asked a sleep lasts (none when empty), as the system's sleeps overshoot.
    std::function<std::uint32_t()> extraSleep;
    std::vector<std::uint32_t> sleeps;
};

// Installs a clock as the engine's clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(os::Clock& clock) { os::setCurrentClock(&clock); }
    ~ScopedClock() { os::setCurrentClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// Wall-clock seconds that move only when the test moves them, installed as the engine's wall
// clock for the lifetime of the guard (one at a time). The game's threads may read it.
class ScopedWallClock {
public:
    explicit ScopedWallClock(std::int64_t start) {
        seconds_.store(start);
        os::setWallClockSource(&read);
    }
    ~ScopedWallClock() { os::setWallClockSource(nullptr); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

    void advance(std::int64_t seconds) { seconds_ += seconds; }

private:
    static std::int64_t read() { return seconds_.load(); }
    static inline std::atomic<std::int64_t> seconds_{0};
};

}  // namespace test
