#pragma once
// Crash injection for the code that saves files: a child process writes in a loop and is killed
// (SIGKILL, so nothing of it gets to clean up) at a random moment; after every kill the test
// looks at what the kill left on the disk. Any saved file can be put through it: the writer and
// the check are the test's own.

#include <chrono>
#include <cstdint>
#include <functional>

namespace test {

struct KillSchedule {
    // How many children are started and killed.
    std::int32_t rounds = 250;
    // Each child is killed after a delay drawn evenly from [0, longestDelay].
    std::chrono::microseconds longestDelay{20000};
    // The seed of the delays, so that a failing run can be repeated.
    std::uint32_t seed = 1;
};

// What the writer calls after each write it has completed.
using WriteDone = std::function<void()>;

// Runs `writeForever` in a forked child and kills the child after a random delay, once per round.
// The delay counts from the moment the child has started, so a slow fork on a busy machine does
// not turn every kill into one before the first write; and every fourth round the delay counts
// from the child's first completed write, so kills after whole writes happen however slow the
// machine is. Before every round `beforeRound(round)` runs here, after every kill
// `afterKill(round)`; either may fail the test, and the rounds stop at the first fatal failure.
// The child never returns into the test: it ends when it is killed, and a child that stops by
// itself fails the test. Call it only while the test runs no other thread.
void killWhileWriting(const KillSchedule& schedule, const std::function<void(std::int32_t round)>& beforeRound,
                      const std::function<void(const WriteDone& done)>& writeForever,
                      const std::function<void(std::int32_t round)>& afterKill);

// The wall time one call of the function takes (the median of a few calls).
std::chrono::microseconds timeOf(const std::function<void()>& function, std::int32_t calls = 5);

}  // namespace test
