/*
 * Checks os::RecursiveLock from two sides. The holding thread may lock it again without deadlock.
 * Another thread's try_lock fails until each of the holder's locks is undone, and a thread waiting
 * in lock gets it once the holder releases.
 */
#include "engine/os/lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Probes from a new thread that is joined before returning, so the answer is always a non-owner's;
// a successful try is undone at once.
bool triedFromAnotherThread(os::RecursiveLock& lock) {
    bool taken = false;
    std::thread other([&] {
        taken = lock.try_lock();
        if (taken) {
            lock.unlock();
        }
    });
    other.join();
    return taken;
}

TEST(RecursiveLock, TheHolderMayTakeItAgainAndOthersWaitUntilTheLastRelease) {
    os::RecursiveLock lock;
    lock.lock();
    {
        std::lock_guard<os::RecursiveLock> again(lock);  // re-entry does not deadlock
        EXPECT_FALSE(triedFromAnotherThread(lock));
    }
    EXPECT_FALSE(triedFromAnotherThread(lock));  // still held once
    lock.unlock();
    EXPECT_TRUE(triedFromAnotherThread(lock));
}

TEST(RecursiveLock, AWaitingThreadGetsTheLockOnceReleased) {
    os::RecursiveLock lock;
    int shared = 0;
    lock.lock();
    std::thread other([&] {
        std::lock_guard<os::RecursiveLock> guard(lock);
        shared = 2;
    });
    shared = 1;
    lock.unlock();
    other.join();
    EXPECT_EQ(shared, 2);
}

}  // namespace
