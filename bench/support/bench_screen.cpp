/*
 * Sets a benchmark's engine up over the build's Resources folder. start checks for a marker file,
 * makes the input state, points the working folder and the engine paths at the build, then makes
 * the renderer on a window or on a device that draws nothing and puts it in the engine's
 * callbacks. The destructor takes the renderer out of the callbacks before freeing it and then the
 * window. threadSeconds is the processor clock that measureFrames reads.
 */
#include "bench_screen.h"

#include <ctime>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/resources/resource_files.h"
#include "null_device.h"

namespace bench {

namespace fs = std::filesystem;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

BenchScreen::~BenchScreen() {
    // Clears the engine's renderer only while it is still this screen's renderer, so one made
    // later by another screen stays set.
    if (QEL::gEngineCallbacks.renderer == renderer_.get()) {
        QEL::gEngineCallbacks.renderer = nullptr;
    }
    renderer_.reset();
    window_.reset();
}

bool BenchScreen::start(bool openGl, const std::string& marker, std::string& error) {
    const fs::path build = QUELMAR_BENCH_BUILD_DIR;
    if (!fs::is_regular_file(build / "Resources" / marker)) {
        error = "no built Resources folder";
        return false;
    }
    QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
    input_ = std::make_unique<QEL::JC_INPUT>();
    const std::string folder = fs::canonical(build).string();
    os::setCurrentFolder(folder);
    QEL::JS_ENGINE_PATHS& paths = QEL::enginePaths();
    // Paths are only made when the start folder differs; a second start from the same build keeps
    // the paths it already has.
    if (paths.startDirectory != folder + "/") {
        QEL::initPaths(paths);
    }
    // Also when an earlier start made the paths: files such as the language folder are looked
    // for from the working folder.
    os::setCurrentFolder(folder + "/Resources");
    if (openGl) {
        window_ = os::Window::create("bench", 1024, 768, false);
        if (!window_) {
            error = "no OpenGL window";
            return false;
        }
        renderer_ = std::make_unique<QEL::JC_RENDERER>();
    } else {
        renderer_ = std::make_unique<QEL::JC_RENDERER>(
            [](void*) { return std::unique_ptr<os::GpuDevice>(new NullDevice); });
    }
    renderer_->start(window_ ? window_->nativeHandle() : nullptr, 0.1f, 0.0f);
    QEL::gEngineCallbacks.renderer = renderer_.get();
    QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    return true;
}

}  // namespace bench
