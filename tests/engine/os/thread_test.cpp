#include "engine/os/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/thread_gate.h"

namespace {

std::int32_t pollUntilStopped(std::intptr_t passes) {
    auto* counter = reinterpret_cast<std::atomic<int>*>(passes);
    while (!os::Thread::waitForStop(10000)) {
        ++*counter;
    }
    return os::Thread::stopRequested() ? -113 : 0;
}

std::int32_t deleteOwnRecord(std::intptr_t record) {
    delete reinterpret_cast<os::Thread*>(record);
    return 1;
}

TEST(Thread, ExitCodeIsStillRunningUntilTheFunctionReturns) {
    os::Thread thread;
    EXPECT_EQ(thread.exitCode(), os::Thread::kNotStarted);
    EXPECT_FALSE(thread.running());

    test::gateOpen = false;
    ASSERT_TRUE(thread.start(&test::waitAtGate, 42, os::ThreadPriority::raised));
    EXPECT_EQ(thread.exitCode(), 259);
    EXPECT_TRUE(thread.running());
    EXPECT_FALSE(thread.start(&test::waitAtGate, 1));  // one thread per record

    test::gateOpen = true;
    thread.join();
    EXPECT_EQ(thread.exitCode(), 42);
    EXPECT_FALSE(thread.running());
}

TEST(Thread, AStopRequestWakesAWaitingThreadWhichThenEnds) {
    std::atomic<int> passes{0};
    os::Thread thread;
    ASSERT_TRUE(thread.start(&pollUntilStopped, reinterpret_cast<std::intptr_t>(&passes)));
    thread.requestStop();
    thread.join();
    EXPECT_EQ(thread.exitCode(), -113);
    EXPECT_EQ(passes.load(), 0);  // woken by the request, not by the 10 s timeout
}

TEST(Thread, DestroyingARecordStopsAndJoinsItsThread) {
    std::atomic<int> passes{0};
    {
        os::Thread thread;
        ASSERT_TRUE(thread.start(&pollUntilStopped, reinterpret_cast<std::intptr_t>(&passes)));
    }
    SUCCEED();  // reaching here means the destructor joined a thread that only ends on request
}

TEST(Thread, AThreadMayDeleteItsOwnRecord) {
    auto* thread = new os::Thread;
    ASSERT_TRUE(thread->start(&deleteOwnRecord, reinterpret_cast<std::intptr_t>(thread)));
    // The record is gone; the thread ends by itself. Nothing to join.
}

TEST(Thread, StopQueriesOutsideWorkerThreadsAreQuiet) {
    EXPECT_FALSE(os::Thread::stopRequested());
    EXPECT_FALSE(os::Thread::waitForStop(1));
    os::Thread notStarted;
    notStarted.requestStop();
    notStarted.join();  // nothing to join
    EXPECT_FALSE(notStarted.start(nullptr, 0));
}

}  // namespace
