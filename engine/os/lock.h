#pragma once
// A re-entrant lock: the thread that holds it may take it again (it must release it as often).
// Taking it first tries without blocking and only then waits. Meets the standard Lockable
// requirements, so std::lock_guard and std::unique_lock work with it.

#include <mutex>

namespace os {

class RecursiveLock {
public:
    void lock() {
        if (!mutex_.try_lock()) {
            mutex_.lock();
        }
    }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace os
