#pragma once
// Work that must run on the main thread (the system cursor, the window mode, the sound volumes,
// the windows' refresh) handed over from the loader thread, which runs the game's set-up. The game
// object drains the queue at the start of every update; while loading, the loading frame drains it
// through gcGame::runMainThreadTasks.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class gcMainThreadQueue {
public:
    // The thread that builds the queue is its main thread.
    gcMainThreadQueue() : owner_(std::this_thread::get_id()) {}
    gcMainThreadQueue(const gcMainThreadQueue&) = delete;
    gcMainThreadQueue& operator=(const gcMainThreadQueue&) = delete;

    bool onMainThread() const { return std::this_thread::get_id() == owner_; }

    // Runs the task now on the main thread; queues it on any other.
    void run(std::function<void()> task);
    // Main thread: runs the queued tasks in the order they came, tasks queued meanwhile included.
    // Nothing on other threads.
    void drain();
    std::size_t size() const;

private:
    std::thread::id owner_;
    mutable std::mutex lock_;
    std::vector<std::function<void()>> tasks_;
};
