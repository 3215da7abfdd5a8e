// Worker threads of the engine: the thread list, startThread and the sound thread.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/engine_platform.h"

namespace QEL {

namespace {

// The wait in milliseconds between two sound passes. The loop ends as soon as waitForStop reports
// that a stop was requested.
constexpr std::uint32_t kSoundPassMilliseconds = 10;

// The records of every started thread. Its mutex guards startThread, engineThreads and remove.
struct ThreadList {
    std::mutex mutex;
    std::vector<JS_THREAD*> records;
};

ThreadList& threadList() {
    static ThreadList list;
    return list;
}

// Ids start at 1 and only count up. remove finds a record by its id, not by its address.
std::uint32_t nextThreadId() {
    static std::atomic<std::uint32_t> lastId{0};
    return ++lastId;
}

}  // namespace

// The record is listed before its thread starts, so the list already holds it while the new thread
// runs.
JS_THREAD* startThread(JS_CALLBACK_FUNCTION function, std::intptr_t argument) {
    auto* record = new JS_THREAD;
    record->id = nextThreadId();
    record->function = function;
    record->argument = argument;
    {
        ThreadList& list = threadList();
        std::lock_guard<std::mutex> lock(list.mutex);
        list.records.push_back(record);
    }
    record->thread.start(function, argument, os::ThreadPriority::raised);
    return record;
}

// A copy of the list, taken under the lock. remove may delete the records in it afterwards.
std::vector<JS_THREAD*> engineThreads() {
    ThreadList& list = threadList();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.records;
}

// Does nothing when no listed record has this id. The delete waits until the lock is released, so
// joining the thread does not hold up startThread or engineThreads.
void JS_THREAD::remove() {
    JS_THREAD* found = nullptr;
    {
        ThreadList& list = threadList();
        std::lock_guard<std::mutex> lock(list.mutex);
        const auto it = std::find_if(list.records.begin(), list.records.end(),
                                     [this](const JS_THREAD* record) { return record->id == id; });
        if (it == list.records.end()) {
            return;
        }
        found = *it;
        list.records.erase(it);
    }
    delete found;  // asks the thread to stop and joins it
}

// Refreshes the sounds at least once, then again after each 10 ms wait until a stop is asked for,
// and returns -113 as its exit code.
std::int32_t soundThreadMain(std::intptr_t) {
    do {
        enginePlatform().refreshSounds();
    } while (!os::Thread::waitForStop(kSoundPassMilliseconds));
    return -113;
}

}  // namespace QEL
