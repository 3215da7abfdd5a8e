#pragma once
// The base of a loading screen: a long set-up runs on a worker thread while the main thread keeps
// drawing. The worker reports its progress in percent; the screen counts as done at 100, which
// the worker may report before its routine has returned. The derived screen supplies the routine,
// the drawing and the updating.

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

    // Percent, 0 at construction. Written by the worker, read by the main thread.
    std::int32_t progress() const { return progress_.load(); }
    void setProgress(std::int32_t percent) { progress_.store(percent); }

    JS_LOADER_ROUTINE routine() const { return routine_; }
    // The record of the started thread; null until start.
    JS_THREAD* thread() const { return thread_; }
    // 0 without a thread record, -1 when the thread could not be started, 259 while the routine
    // runs, then its result.
    std::int32_t exitCode() const;

protected:
    explicit JC_LOADER(JS_LOADER_ROUTINE routine);

    // Waits for the worker as the destructor does. A derived screen whose routine uses the
    // derived part calls it first in its own destructor, before that part goes away.
    void stopThread();

private:
    static std::int32_t threadMain(std::intptr_t loader);

    std::atomic<std::int32_t> progress_{0};
    JS_LOADER_ROUTINE routine_ = nullptr;
    JS_THREAD* thread_ = nullptr;
};

// The exit code of the thread of the application's loading screen (gEngineObjects.loaderScreen),
// as JC_LOADER::exitCode; 0 when the application keeps no loading screen.
std::int32_t loaderExitCode();

}  // namespace QEL
