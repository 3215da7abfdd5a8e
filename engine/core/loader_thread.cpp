/*
 * Runs a loading screen's routine on a worker thread and carries its progress and result to the
 * main thread through atomics. threadMain marks the routine as running, publishes its return
 * value, then shows any 100 that was held back meanwhile. finish publishes first and sets 100
 * afterwards, so a reader that sees 100 also sees the result. The destructor and stopThread join
 * the worker through its thread record.
 */
#include "engine/core/loader_thread.h"

#include "engine/core/engine.h"

namespace QEL {

JC_LOADER::JC_LOADER(JS_LOADER_ROUTINE routine) : routine_(routine) {}

JC_LOADER::~JC_LOADER() {
    stopThread();
}

bool JC_LOADER::start() {
    if (thread_ != nullptr || routine_ == nullptr) {
        return false;
    }
    thread_ = startThread(&JC_LOADER::threadMain, reinterpret_cast<std::intptr_t>(this));
    // The record exists even when the system could not create the thread. Its exit code is then
    // kNotStarted, and the answer is false.
    return thread_->exitCode() != os::Thread::kNotStarted;
}

bool JC_LOADER::isDone() {
    return progress() >= 100;
}

void JC_LOADER::setProgress(std::int32_t percent) {
    // A hold happens only while the routine runs and has not published; before that, or after
    // publishing, the percent goes through as given. Example: setProgress(100) in mid-routine
    // shows 99 until threadMain stores the held 100.
    if (routineRunning_.load(std::memory_order_acquire) && !published_.load(std::memory_order_acquire)) {
        const bool hold = percent >= 100;
        // A lower percent clears an earlier hold, so the last call decides.
        heldProgress_.store(hold ? percent : 0, std::memory_order_relaxed);
        if (hold) {
            percent = 99;
        }
    }
    progress_.store(percent, std::memory_order_release);
}

void JC_LOADER::publish(std::int32_t result) {
    // The first result wins. A later finish, or threadMain's own publish after finish, keeps it.
    if (published_.load(std::memory_order_acquire)) {
        return;
    }
    result_.store(result, std::memory_order_relaxed);
    published_.store(true, std::memory_order_release);
}

std::int32_t JC_LOADER::finish(std::int32_t result) {
    publish(result);
    progress_.store(100, std::memory_order_release);
    // The published result, which is the earlier one when a result was already published.
    return result_.load(std::memory_order_relaxed);
}

std::int32_t JC_LOADER::exitCode() const {
    if (thread_ == nullptr) {
        return 0;
    }
    // A published result takes the place of the thread's own code, so the main thread reads it
    // while the worker is still finishing.
    if (published_.load(std::memory_order_acquire)) {
        return result_.load(std::memory_order_relaxed);
    }
    return thread_->exitCode();
}

void JC_LOADER::stopThread() {
    if (thread_ != nullptr) {
        thread_->remove();  // asks the worker to stop, joins it and deletes the record
        thread_ = nullptr;
    }
}

std::int32_t JC_LOADER::threadMain(std::intptr_t loader) {
    auto* self = reinterpret_cast<JC_LOADER*>(loader);
    self->routineRunning_.store(true, std::memory_order_release);
    self->publish(self->routine_(self));
    self->routineRunning_.store(false, std::memory_order_release);
    // A 100 held back while the result was unknown shows now, after the result.
    const std::int32_t held = self->heldProgress_.load(std::memory_order_relaxed);
    // Skipped when finish has already set 100.
    if (held >= 100 && self->progress_.load(std::memory_order_relaxed) < 100) {
        self->progress_.store(held, std::memory_order_release);
    }
    return self->result_.load(std::memory_order_relaxed);
}

std::int32_t loaderExitCode() {
    const JC_LOADER* loader = gEngineObjects.loaderScreen;
    return loader != nullptr ? loader->exitCode() : 0;
}

}  // namespace QEL
