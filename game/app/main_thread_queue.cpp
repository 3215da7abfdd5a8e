/*
 * Hands work over to the main thread. run executes a task at once when called there, and otherwise
 * appends it under the lock. drain takes the appended tasks out and runs them.
 */
#include "game/app/main_thread_queue.h"

void gcMainThreadQueue::run(std::function<void()> task) {
    if (onMainThread()) {
        task();
        return;
    }
    const std::lock_guard<std::mutex> guard(lock_);
    tasks_.push_back(std::move(task));
}

void gcMainThreadQueue::drain() {
    if (!onMainThread()) {
        return;
    }
    for (;;) {
        std::vector<std::function<void()>> batch;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            if (tasks_.empty()) {
                return;
            }
            // The tasks run outside the lock, so a task may queue more without deadlocking. The
            // loop's next pass picks those up, and drain returns only when a pass finds the list
            // empty.
            batch.swap(tasks_);
        }
        for (auto& task : batch) {
            task();
        }
    }
}

std::size_t gcMainThreadQueue::size() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return tasks_.size();
}
