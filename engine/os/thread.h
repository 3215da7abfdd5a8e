#pragma once
// Worker threads. A thread runs one function with one pointer-sized argument; its exit code is
// 259 while it runs and the function's result once it has returned. Threads are never killed:
// a thread that must end is asked to stop (it polls the request) and is then joined.

#include <cstdint>
#include <memory>
#include <thread>

namespace os {

using ThreadFunction = std::int32_t (*)(std::intptr_t);

enum class ThreadPriority {
    normal,
    raised,  // a higher scheduling priority when the process may raise it; normal otherwise
};

class Thread {
public:
    static constexpr std::int32_t kStillRunning = 259;
    static constexpr std::int32_t kNotStarted = -1;

    Thread();
    // Asks the thread to stop and joins it. A thread that deletes its own record is detached.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts function(argument) on a new thread. False when this record already started a thread
    // or the system could not create one.
    bool start(ThreadFunction function, std::intptr_t argument,
               ThreadPriority priority = ThreadPriority::normal);

    // kNotStarted before a successful start, kStillRunning while the function runs, then its result.
    std::int32_t exitCode() const;
    bool running() const;

    void requestStop();
    // Waits until the function has returned. Nothing when no thread runs or when called on the
    // thread itself.
    void join();

    // For code running on a thread started here: whether this thread was asked to stop (always
    // false on other threads).
    static bool stopRequested();
    // Sleeps up to the given time on the system clock; returns true, at once, when this thread
    // is asked to stop. On other threads it simply sleeps and returns false.
    static bool waitForStop(std::uint32_t milliseconds);

private:
    struct State;
    static thread_local State* current_;  // the state of the thread running this code, if ours
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace os
