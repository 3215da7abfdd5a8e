#include "killed_writer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <thread>
#include <vector>

// The sanitizers' allocator keeps freed memory in quarantine; present only in such builds.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace test {

namespace {

// A fork copies the page tables of everything the process holds, quarantined memory included:
// give that back first, or every round forks slower than the one before.
void releaseFreedMemory() {
    if (__sanitizer_purge_allocator != nullptr) {
        __sanitizer_purge_allocator();
    }
}

// The child's end: no exit handlers, no leak check, no test output of the parent's again.
[[noreturn]] void endChild(int code) { ::_exit(code); }

// One byte from the child; false when it closed its end or nothing came within the time.
bool readSignal(int fd, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        char byte = 0;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got == 1) {
            return true;
        }
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

}  // namespace

void killWhileWriting(const KillSchedule& schedule, const std::function<void(std::int32_t round)>& beforeRound,
                      const std::function<void(const WriteDone& done)>& writeForever,
                      const std::function<void(std::int32_t round)>& afterKill) {
    std::mt19937 random(schedule.seed);
    std::uniform_int_distribution<std::int64_t> delays(0, schedule.longestDelay.count());
    for (std::int32_t round = 0; round < schedule.rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(schedule.seed));
        beforeRound(round);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const auto delay = std::chrono::microseconds(delays(random));
        const bool afterAWrite = round % 4 == 3;
        int signals[2] = {-1, -1};
        ASSERT_EQ(::pipe2(signals, O_NONBLOCK), 0) << "pipe failed, errno " << errno;
        releaseFreedMemory();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed, errno " << errno;
        if (child == 0) {
            // The parent stops reading once it knows enough: a later signal must not end the
            // writer through a broken pipe before the kill.
            ::signal(SIGPIPE, SIG_IGN);
            ::close(signals[0]);
            const int out = signals[1];
            const auto signal = [out] {
                const char byte = 1;
                [[maybe_unused]] const ssize_t sent = ::write(out, &byte, 1);
            };
            signal();  // started
            writeForever(signal);
            endChild(3);  // the writer is meant to be killed, never to end
        }
        ::close(signals[1]);
        const bool started = readSignal(signals[0], std::chrono::seconds(30));
        const bool wrote = !afterAWrite || readSignal(signals[0], std::chrono::seconds(30));
        ::close(signals[0]);
        if (started && wrote) {
            std::this_thread::sleep_for(delay);
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself (status " << status << ")";
        ASSERT_TRUE(started && wrote) << "the writer did not " << (started ? "complete a write" : "start")
                                      << " within 30 s";
        afterKill(round);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

std::chrono::microseconds timeOf(const std::function<void()>& function, std::int32_t calls) {
    std::vector<std::chrono::microseconds> times;
    for (std::int32_t i = 0; i < std::max(calls, 1); ++i) {
        const auto start = std::chrono::steady_clock::now();
        function();
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace test
