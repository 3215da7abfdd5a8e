#pragma once
// The base of a loading screen: a long set-up runs on a worker thread while the main thread keeps
// drawing. The worker reports its progress in percent; the screen counts as done at 100, which
// the worker may report before its routine has returned. The derived screen supplies the routine,
// the drawing and the updating.
//
// The main thread reads the routine's result as soon as it sees 100, so the result is published
// first: the routine ends with finish (result, then 100, released in that order), and a 100 that
// the routine sets itself waits, shown as 99, until its result is known.

#include <atomic>
#include <cstdint>

namespace QEL {

struct JS_THREAD;
class JC_LOADER;

// The worker's routine: takes its loader and returns the thread's exit code.
using JS_LOADER_ROUTINE = std::int32_t (*)(JC_LOADER* loader);

class JC_LOADER {
public:
    JC_LOADER(const JC_LOADER&) = delete;
    JC_LOADER& operator=(const JC_LOADER&) = delete;

    // Asks a worker that still runs to stop, waits for it and removes its thread record.
    virtual ~JC_LOADER();

    // Starts the routine on a worker thread (startThread, with this loader as its argument) and
    // keeps the thread record. False, with nothing started, when a thread was already started or
    // there is no routine; false too when the system could not create the thread (the record is
    // kept and reports -1).
    virtual bool start();
    // True once the progress is 100 or more.
    virtual bool isDone();
    virtual void draw() = 0;
    virtual void update() = 0;

    // Percent, 0 at construction. Written by the worker, read by the main thread. While the
    // routine runs and its result is not published, 100 or more is held back as 99 and shown once
    // the routine returns.
    std::int32_t progress() const { return progress_.load(std::memory_order_acquire); }
    void setProgress(std::int32_t percent);
    // The routine's last step: publishes the result as the exit code, then sets the progress to
    // 100. Returns the result, for the routine to return. Only the first result published counts.
    std::int32_t finish(std::int32_t result);

    JS_LOADER_ROUTINE routine() const { return routine_; }
    // The record of the started thread; null until start.
    JS_THREAD* thread() const { return thread_; }
    // 0 without a thread record, -1 when the thread could not be started, 259 while the routine
    // runs and has not published its result, then its result.
    std::int32_t exitCode() const;

protected:
    explicit JC_LOADER(JS_LOADER_ROUTINE routine);

    // Waits for the worker as the destructor does. A derived screen whose routine uses the
    // derived part calls it first in its own destructor, before that part goes away.
    void stopThread();

private:
    static std::int32_t threadMain(std::intptr_t loader);
    void publish(std::int32_t result);

    std::atomic<std::int32_t> progress_{0};
    std::atomic<bool> routineRunning_{false};
    std::atomic<bool> published_{false};
    std::atomic<std::int32_t> result_{0};        // valid once published_ is set
    std::atomic<std::int32_t> heldProgress_{0};  // a 100 or more set before the result was known
    JS_LOADER_ROUTINE routine_ = nullptr;
    JS_THREAD* thread_ = nullptr;
};

// The exit code of the thread of the application's loading screen (gEngineObjects.loaderScreen),
// as JC_LOADER::exitCode; 0 when the application keeps no loading screen.
std::int32_t loaderExitCode();

}  // namespace QEL
