#include "engine/core/fatal_error.h"

#include "engine/os/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace QEL {

namespace {

std::atomic<void*> fatalErrorWindow{nullptr};

}  // namespace

std::string fatalLoadErrorText(const std::string& name) {
    return "Ошибка загрузки \"" + name + "\".\n"
           "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";
}

void fatalLoadError(const std::string& name) {
    os::showMessageBox(name, fatalLoadErrorText(name), fatalErrorWindow.load(), os::MessageBoxIcon::error);
    std::fflush(nullptr);
    // No static destructors: other threads may still be running.
    std::_Exit(-1);
}

void setFatalErrorWindow(void* window) {
    fatalErrorWindow.store(window);
}

}  // namespace QEL
