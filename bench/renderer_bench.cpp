// Submitting 10,000 textured quads of one texture and state per frame: the processor's part of
// drawing (state checks, transform and copy into the buffers) over a device that only hands out
// memory. Reports the batches per frame and the heap allocations per frame once warm.
#include <benchmark/benchmark.h>

// The replacement operator new below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/platform/renderer.h"

namespace {

std::atomic<long> gAllocations{0};

// A device with buffers in memory and nothing else.
class NullDevice final : public os::GpuDevice {
public:
    os::DeviceState state() override { return os::DeviceState::ready; }
    void setState(os::DeviceState) override {}
    bool reset() override { return true; }
    bool beginScene() override { return true; }
    void endScene() override {}
    bool clear(std::uint32_t) override { return true; }
    void present() override {}
    void setBlending(bool) override {}
    void setAdditive(bool) override {}
    void setDepthTest(bool) override {}
    void setLighting(bool) override {}
    bool supportsAnisotropy() const override { return true; }
    void setFilter(os::TextureFilter) override {}
    void setAddressing(bool, bool) override {}
    void setPointSprites(bool) override {}
    void setMultisample(bool) override {}
    void setWorld(const float*) override {}
    void setView(const float*) override {}
    void setProjection(const float*) override {}
    bool createBuffers(std::uint32_t vertexCount, std::uint32_t indexCount, std::uint32_t pointCount) override {
        vertices_.assign(vertexCount * kVertexStride, 0);
        indices_.assign(indexCount * 2, 0);
        points_.assign(pointCount * kPointStride, 0);
        return true;
    }
    void releaseBuffers() override {}
    void* lockVertices(std::uint32_t offset, std::uint32_t bytes, bool) override { return lock(vertices_, offset, bytes); }
    void unlockVertices() override {}
    void* lockIndices(std::uint32_t offset, std::uint32_t bytes, bool) override { return lock(indices_, offset, bytes); }
    void unlockIndices() override {}
    void* lockPoints(std::uint32_t offset, std::uint32_t bytes, bool) override { return lock(points_, offset, bytes); }
    void unlockPoints() override {}
    void draw(os::VertexBuffer, os::Primitive, std::uint32_t, std::uint32_t) override {}
    void drawIndexed(os::Primitive, std::uint32_t, std::uint32_t) override {}
    os::GpuTexture* createTexture(std::int32_t width, std::int32_t height, const std::uint8_t*) override {
        return new os::GpuTexture(width, height);
    }
    void releaseTexture(os::GpuTexture* texture) override { delete texture; }
    void bindTexture(os::GpuTexture*) override {}
    void drawableSize(std::int32_t& width, std::int32_t& height) override {
        width = 1024;
        height = 768;
    }

private:
    static void* lock(std::vector<std::uint8_t>& buffer, std::uint32_t offset, std::uint32_t bytes) {
        return offset + bytes <= buffer.size() ? buffer.data() + offset : nullptr;
    }
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint8_t> points_;
};

constexpr int kQuads = 10000;
const std::uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};

void submitQuads(benchmark::State& state, bool fullTransform) {
    const long setupStart = gAllocations.load();
    QEL::JC_RENDERER renderer([](void*) { return std::unique_ptr<os::GpuDevice>(new NullDevice); });
    renderer.start(nullptr, 0.1f, 0.0f);
    // Shows that the counting works: making the renderer and its device allocates.
    state.counters["allocs_at_start"] = static_cast<double>(gAllocations.load() - setupStart);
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
        const long before = gAllocations.load(std::memory_order_relaxed);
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
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
        batches = renderer.batches();
    }
    state.counters["batches"] = batches;
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
    renderer.freeTexture(texture);
}

// The renderer's part alone: the caller moves the world matrix.
void BM_SubmitQuads(benchmark::State& state) { submitQuads(state, false); }
// With a full pivot, scale, rotation and position matrix built per quad, as drawables do.
void BM_SubmitQuadsWithTransforms(benchmark::State& state) { submitQuads(state, true); }

BENCHMARK(BM_SubmitQuads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitQuadsWithTransforms)->Unit(benchmark::kMillisecond);

}  // namespace

// Counts heap allocations made while frames are submitted.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
