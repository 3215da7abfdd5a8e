#pragma once
// What the screen benchmarks share: the build's Resources folder as the engine's, the input state,
// and the renderer on an OpenGL window (offscreen with SDL_VIDEODRIVER=offscreen) or on a device
// that draws nothing (the processor's part of our own code alone).

#include <memory>
#include <string>

#include "engine/os/window.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"

namespace bench {

// Processor time of the calling thread, in seconds.
double threadSeconds();

class BenchScreen {
public:
    BenchScreen() = default;
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;
    // The renderer first, then its window.
    ~BenchScreen();

    // False, with the reason, when the build's Resources folder has no file `marker` (a path inside
    // it) or the window cannot be made. Otherwise the Resources folder is the working folder, the
    // engine's paths are its own, and the renderer and the input state are in the engine's table
    // with a frame time of 1/60 s.
    bool start(bool openGl, const std::string& marker, std::string& error);

    QEL::JC_RENDERER& renderer() { return *renderer_; }
    QEL::JC_INPUT& input() { return *input_; }

private:
    std::unique_ptr<QEL::JC_INPUT> input_;
    std::unique_ptr<os::Window> window_;
    std::unique_ptr<QEL::JC_RENDERER> renderer_;
};

}  // namespace bench
