#include "engine/os/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace os {

// Shared by the record and the running thread, so the thread never touches the record itself.
struct Thread::State {
    std::atomic<std::int32_t> exitCode{kNotStarted};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable stopSignal;
};

namespace {

// Best effort: lowering the nice value needs a privilege that a normal user usually lacks.
void raiseCurrentThreadPriority() {
    const pid_t tid = gettid();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice - 2);
    }
}

}  // namespace

thread_local Thread::State* Thread::current_ = nullptr;

Thread::Thread() : state_(std::make_shared<State>()) {}

Thread::~Thread() {
    requestStop();
    if (!thread_.joinable()) {
        return;
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

bool Thread::start(ThreadFunction function, std::intptr_t argument, ThreadPriority priority) {
    if (thread_.joinable() || function == nullptr) {
        return false;
    }
    state_->exitCode.store(kStillRunning);
    // The new thread may delete this record (its function owns it): it waits until the record
    // has stored the thread object, so the store never writes into a deleted record.
    std::unique_lock<std::mutex> starting(state_->mutex);
    try {
        thread_ = std::thread([state = state_, function, argument, priority] {
            { std::lock_guard<std::mutex> stored(state->mutex); }
            current_ = state.get();
            if (priority == ThreadPriority::raised) {
                raiseCurrentThreadPriority();
            }
            state->exitCode.store(function(argument));
            current_ = nullptr;
        });
    } catch (const std::system_error&) {
        state_->exitCode.store(kNotStarted);
        return false;
    }
    return true;
}

std::int32_t Thread::exitCode() const {
    return state_->exitCode.load();
}

bool Thread::running() const {
    return exitCode() == kStillRunning;
}

void Thread::requestStop() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stop.store(true);
    }
    state_->stopSignal.notify_all();
}

void Thread::join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

bool Thread::stopRequested() {
    return current_ != nullptr && current_->stop.load();
}

bool Thread::waitForStop(std::uint32_t milliseconds) {
    State* state = current_;
    if (state == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return false;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    return state->stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                      [state] { return state->stop.load(); });
}

}  // namespace os
