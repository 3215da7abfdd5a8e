#pragma once
// What the screen benchmarks share: the build's Resources folder as the engine's, the input state,
// and the renderer on an OpenGL window (offscreen with SDL_VIDEODRIVER=offscreen) or on a device
// that draws nothing (the processor's part of our own code alone).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/os/window.h"
#include "engine/platform/input.h"
#include "engine/platform/renderer.h"
#include "support/allocations.h"

namespace bench {

// Processor time of the calling thread, in seconds.
double threadSeconds();

// Times every frame of the benchmark's loop: the update and the draw apart (processor time of this
// thread), the whole frame by the wall clock, and the heap allocations of both; then reports them
// per frame with the renderer's batches and device draws of the last frame.
template <typename Update, typename Draw>
void measureFrames(benchmark::State& state, QEL::JC_RENDERER& renderer, Update&& update, Draw&& draw);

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

template <typename Update, typename Draw>
void measureFrames(benchmark::State& state, QEL::JC_RENDERER& renderer, Update&& update, Draw&& draw) {
    double updateSeconds = 0.0;
    double drawSeconds = 0.0;
    std::chrono::steady_clock::duration wall{};
    long allocated = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = allocations();
        const auto start = std::chrono::steady_clock::now();
        const double t0 = threadSeconds();
        update();
        const double t1 = threadSeconds();
        draw();
        const double t2 = threadSeconds();
        wall += std::chrono::steady_clock::now() - start;
        allocated += allocations() - before;
        updateSeconds += t1 - t0;
        drawSeconds += t2 - t1;
        ++frames;
    }
    const double count = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["batches"] = renderer.batches();
    state.counters["draw_calls"] = renderer.drawCalls();
    state.counters["device_draws"] = renderer.deviceDraws();
    state.counters["update_ms"] = updateSeconds * 1e3 / count;
    state.counters["draw_ms"] = drawSeconds * 1e3 / count;
    state.counters["cpu_ms"] = (updateSeconds + drawSeconds) * 1e3 / count;
    state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(wall).count() / count;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / count;
}

}  // namespace bench
