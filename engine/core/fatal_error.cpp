#include "engine/core/fatal_error.h"

#include "engine/os/message_box.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace QEL {

namespace {

std::atomic<void*> fatalErrorWindow{nullptr};

// Static initialisation runs on the process's main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

// Set by the main loop's first raisePendingFatalError: from then on the main thread looks for a
// handed-over error once per pass.
std::atomic<bool> mainThreadServes{false};
std::atomic<bool> pending{false};
std::mutex pendingLock;
std::string pendingName;

[[noreturn]] void showAndExit(const std::string& name) {
    os::showMessageBox(name, fatalLoadErrorText(name), fatalErrorWindow.load(), os::MessageBoxIcon::error);
    std::fflush(nullptr);
    // No static destructors: other threads may still be running.
    std::_Exit(-1);
}

// A worker's way out when no main loop shows the box: the text goes to stderr.
[[noreturn]] void reportAndExit(const std::string& name) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), fatalLoadErrorText(name).c_str());
    std::fflush(nullptr);
    std::_Exit(-1);
}

void raiseHandedOverError() {
    if (!pending.load()) {
        return;
    }
    std::string name;
    {
        const std::lock_guard<std::mutex> guard(pendingLock);
        name = pendingName;
    }
    showAndExit(name);
}

}  // namespace

std::string fatalLoadErrorText(const std::string& name) {
    return "Ошибка загрузки \"" + name + "\".\n"
           "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";
}

void fatalLoadError(const std::string& name) {
    if (std::this_thread::get_id() == mainThreadId) {
        showAndExit(name);
    }
    if (!mainThreadServes.load()) {
        // No main loop looks for it: the box cannot be shown from here.
        reportAndExit(name);
    }
    {
        const std::lock_guard<std::mutex> guard(pendingLock);
        if (!pending.load()) {
            pendingName = name;
            pending.store(true);
        }
    }
    // The main thread shows the box and ends the process; this thread goes no further. When the
    // main loop ends first (the window was closed meanwhile), the main thread may be waiting for
    // this very thread at the exit: the process ends from here.
    while (mainThreadServes.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    reportAndExit(name);
}

void raisePendingFatalError() {
    mainThreadServes.store(true);
    raiseHandedOverError();
}

void stopServingFatalErrors() {
    mainThreadServes.store(false);
    // An error handed over during the last pass still gets its box.
    raiseHandedOverError();
}

bool fatalErrorPending() {
    return pending.load();
}

void setFatalErrorWindow(void* window) {
    fatalErrorWindow.store(window);
}

}  // namespace QEL
