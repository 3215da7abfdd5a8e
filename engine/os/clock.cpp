/*
 * Serves time through one of two clocks: the installed clock when one is set, else a
 * steady_clock-based system clock whose millisecond count is cut to 32 bits. Wall-clock seconds
 * follow the same pattern, using an installed source when set and otherwise system_clock. The free
 * functions always read through currentClock or wallClockSeconds.
 */
#include "engine/os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace os {

namespace {

class SystemClock final : public Clock {
public:
    std::uint32_t milliseconds() override {
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
        return static_cast<std::uint32_t>(count);  // keeps the low 32 bits: the count wraps
    }

    void sleep(std::uint32_t milliseconds) override {
        if (milliseconds == 0) {
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

// Null means nothing is installed. The release stores pair with the acquire loads, so a reader on
// another thread sees a fully built clock or source.
std::atomic<Clock*> installedClock{nullptr};
std::atomic<WallClockSource> installedWallClock{nullptr};

}  // namespace

Clock& systemClock() {
    // A function-local static is built once, on first use, with thread-safe initialisation.
    static SystemClock clock;
    return clock;
}

Clock& currentClock() {
    Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : systemClock();
}

void setCurrentClock(Clock* clock) {
    installedClock.store(clock, std::memory_order_release);
}

std::uint32_t milliseconds() {
    return currentClock().milliseconds();
}

void sleep(std::uint32_t milliseconds) {
    currentClock().sleep(milliseconds);
}

void setWallClockSource(WallClockSource source) {
    installedWallClock.store(source, std::memory_order_release);
}

std::int64_t wallClockSeconds() {
    if (const WallClockSource source = installedWallClock.load(std::memory_order_acquire)) {
        return source();
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
}

}  // namespace os
