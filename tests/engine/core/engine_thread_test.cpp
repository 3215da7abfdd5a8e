#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/core/engine.h"

namespace {

std::atomic<bool> released{false};

std::int32_t waitForRelease(std::intptr_t argument) {
    while (!released.load()) {
        std::this_thread::yield();
    }
    return static_cast<std::int32_t>(argument);
}

bool listed(const QEL::JS_THREAD* record) {
    const auto threads = QEL::engineThreads();
    return std::find(threads.begin(), threads.end(), record) != threads.end();
}

TEST(EngineThread, StartedThreadsAreListedInOrderUntilRemoved) {
    released = false;
    QEL::JS_THREAD* first = QEL::startThread(&waitForRelease, 11);
    QEL::JS_THREAD* second = QEL::startThread(&waitForRelease, -112);
    EXPECT_EQ(first->function, &waitForRelease);
    EXPECT_EQ(first->argument, 11);
    EXPECT_NE(first->id, 0u);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->exitCode(), 259);

    const auto threads = QEL::engineThreads();
    const auto at = std::find(threads.begin(), threads.end(), first);
    ASSERT_NE(at, threads.end());
    ASSERT_NE(at + 1, threads.end());
    EXPECT_EQ(*(at + 1), second);

    released = true;
    second->thread.join();
    EXPECT_EQ(second->exitCode(), -112);
    first->remove();  // joins
    EXPECT_FALSE(listed(first));
    EXPECT_TRUE(listed(second));
    second->remove();
    EXPECT_FALSE(listed(second));
}

TEST(EngineThread, RemovingARecordThatIsNotListedDoesNothing) {
    QEL::JS_THREAD stranger;
    stranger.id = 0xFFFFFFFFu;
    stranger.remove();
    EXPECT_EQ(stranger.exitCode(), -1);  // never started
}

}  // namespace
