#pragma once
// Time: a monotonic millisecond clock as a 32-bit count that wraps, sleeping, and wall-clock
// seconds. The engine reads time only through the current clock and the wall-clock source, so a
// test can install its own and drive the loop, its timers and the calendar step by step.

#include <cstdint>

namespace os {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; the count wraps after about 49.7 days, so intervals
    // are unsigned differences (later - earlier).
    virtual std::uint32_t milliseconds() = 0;
    // Blocks the calling thread for about that many milliseconds (0 only yields).
    virtual void sleep(std::uint32_t milliseconds) = 0;
};

// The real clock: steady_clock milliseconds cut to 32 bits, std::this_thread sleeps.
Clock& systemClock();

// The clock the engine uses: the system clock unless another one is installed.
Clock& currentClock();
// Installs a clock (not owned); nullptr restores the system clock.
void setCurrentClock(Clock* clock);

// Shorthands for the current clock.
std::uint32_t milliseconds();
void sleep(std::uint32_t milliseconds);

// Wall-clock seconds since 1970-01-01 UTC, from the installed source or else the system's.
std::int64_t wallClockSeconds();

// A source of wall-clock seconds; it may be called from any thread.
using WallClockSource = std::int64_t (*)();
// Installs a source (set it before the game starts); nullptr restores the system's clock.
void setWallClockSource(WallClockSource source);

}  // namespace os
