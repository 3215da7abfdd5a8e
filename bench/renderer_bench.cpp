// Submitting 10,000 textured quads of one texture and state per frame: the processor's part of
// drawing (state checks, transform and copy into the buffers) over a device that only hands out
// memory. Reports the batches per frame and the heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/os/window.h"
#include "engine/platform/renderer.h"
#include "support/allocations.h"
#include "support/null_device.h"

namespace {

constexpr int kQuads = 10000;
const std::uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

void submitQuads(benchmark::State& state, bool fullTransform, bool openGl = false) {
    std::unique_ptr<os::Window> window;
    if (openGl) {
        window = os::Window::create("bench", 1024, 768, false);
        if (!window) {
            state.SkipWithError("no OpenGL window");
            return;
        }
    }
    const long setupStart = bench::allocations();
    auto owned = openGl ? std::make_unique<QEL::JC_RENDERER>()
                        : std::make_unique<QEL::JC_RENDERER>(
                              [](void*) { return std::unique_ptr<os::GpuDevice>(new bench::NullDevice); });
    QEL::JC_RENDERER& renderer = *owned;
    renderer.start(window ? window->nativeHandle() : nullptr, 0.1f, 0.0f);
    // Shows that the counting works: making the renderer and its device allocates.
    state.counters["allocs_at_start"] = static_cast<double>(bench::allocations() - setupStart);
    QEL::JS_TEXTURE* texture = renderer.createTexture(32, 32);
    QEL::JS_VERTEX quad[4];
    quad[1].x = quad[2].x = 32.0f;
    quad[2].y = quad[3].y = 32.0f;
    QEL::fillVertexColor(quad, 4, 0xFFFFFFFFu);
    const std::uint32_t word = 0x2432;
    QEL::JS_TRANSFORM transform;
    transform.pivot = {16.0f, 16.0f, 0.0f};
    transform.rotation.z = 0.25f;

    long allocations = 0;
    long frames = 0;
    std::int32_t batches = 0;
    for (auto _ : state) {
        const long before = bench::allocations();
        renderer.beginFrame();
        QEL::JS_MATRIX& world = renderer.worldMatrix();
        for (int i = 0; i < kQuads; ++i) {
            const float x = static_cast<float>(i % 100) * 10.0f;
            const float y = static_cast<float>(i / 100) * 7.0f;
            if (fullTransform) {
                transform.position = {x, y, 0.0f};
                world.setIdentity();
                world.setTransform(transform);
            } else {
                world.m[3][0] = x;
                world.m[3][1] = y;
            }
            renderer.draw(quad, texture, &word, 4, kIndices, 6);
        }
        renderer.endFrame();
        allocations += bench::allocations() - before;
        ++frames;
        batches = renderer.batches();
    }
    state.counters["batches"] = batches;
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
    renderer.freeTexture(texture);
    owned.reset();
}

// The renderer's part alone: the caller moves the world matrix.
void BM_SubmitQuads(benchmark::State& state) { submitQuads(state, false); }
// With a full pivot, scale, rotation and position matrix built per quad, as drawables do.
void BM_SubmitQuadsWithTransforms(benchmark::State& state) { submitQuads(state, true); }

// The whole frame on the OpenGL device (offscreen with SDL_VIDEODRIVER=offscreen): buffer uploads,
// draws and present, with whatever rasteriser the system has.
void BM_FrameOfQuadsOnOpenGl(benchmark::State& state) { submitQuads(state, false, true); }

BENCHMARK(BM_SubmitQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitQuadsWithTransforms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOfQuadsOnOpenGl)->Unit(benchmark::kMillisecond);

}  // namespace
