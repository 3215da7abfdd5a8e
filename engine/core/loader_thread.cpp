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
    return thread_->exitCode() != os::Thread::kNotStarted;
}

bool JC_LOADER::isDone() {
    return progress() >= 100;
}

std::int32_t JC_LOADER::exitCode() const {
    return thread_ != nullptr ? thread_->exitCode() : 0;
}

void JC_LOADER::stopThread() {
    if (thread_ != nullptr) {
        thread_->remove();  // asks the worker to stop, joins it and deletes the record
        thread_ = nullptr;
    }
}

std::int32_t JC_LOADER::threadMain(std::intptr_t loader) {
    auto* self = reinterpret_cast<JC_LOADER*>(loader);
    return self->routine_(self);
}

std::int32_t loaderExitCode() {
    const JC_LOADER* loader = gEngineObjects.loaderScreen;
    return loader != nullptr ? loader->exitCode() : 0;
}

}  // namespace QEL
