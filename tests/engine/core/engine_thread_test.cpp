/*
 * Tests the engine's thread records. startThread launches a function with an argument and lists
 * its JS_THREAD in engineThreads, in start order, until remove is called. The threads wait on the
 * shared test gate, so the records can be checked while the threads are still running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include "engine/core/engine.h"
#include "support/thread_gate.h"

namespace {

// Takes a fresh snapshot of engineThreads and searches it for the record.
bool listed(const QEL::JS_THREAD* record) {
    const auto threads = QEL::engineThreads();
    return std::find(threads.begin(), threads.end(), record) != threads.end();
}

TEST(EngineThread, StartedThreadsAreListedInOrderUntilRemoved) {
    test::gateOpen = false;
    QEL::JS_THREAD* first = QEL::startThread(&test::waitAtGate, 11);
    QEL::JS_THREAD* second = QEL::startThread(&test::waitAtGate, -112);
    EXPECT_EQ(first->function, &test::waitAtGate);
    EXPECT_EQ(first->argument, 11);
    EXPECT_NE(first->id, 0u);
    EXPECT_NE(first->id, second->id);
    // While the thread is held at the gate its exit code reads 259. After the join it reads -112,
    // the value second was started with.
    EXPECT_EQ(first->exitCode(), 259);

    const auto threads = QEL::engineThreads();
    const auto at = std::find(threads.begin(), threads.end(), first);
    ASSERT_NE(at, threads.end());
    ASSERT_NE(at + 1, threads.end());
    EXPECT_EQ(*(at + 1), second);

    test::gateOpen = true;
    second->thread.join();
    EXPECT_EQ(second->exitCode(), -112);
    first->remove();  // joins
    EXPECT_FALSE(listed(first));
    EXPECT_TRUE(listed(second));
    second->remove();
    EXPECT_FALSE(listed(second));
}

TEST(EngineThread, RemovingARecordThatIsNotListedDoesNothing) {
    // A default record that was never started reports -1, and remove on an id that is not listed
    // changes nothing.
    QEL::JS_THREAD stranger;
    stranger.id = 0xFFFFFFFFu;
    stranger.remove();
    EXPECT_EQ(stranger.exitCode(), -1);  // never started
}

}  // namespace
