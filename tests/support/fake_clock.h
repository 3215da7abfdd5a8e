#pragma once
// A clock for tests: time moves only when the test advances it or when code sleeps on it, and
// every sleep is recorded.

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

}  // namespace test
