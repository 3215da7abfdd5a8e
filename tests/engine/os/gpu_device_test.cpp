// The OpenGL device on its own: creation, buffer bounds, texture sizes, read-back bounds, states.
#include "engine/os/gpu_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/os/window.h"

namespace {

TEST(GpuDevice, NeedsACurrentContext) {
    // No window has been made in this process yet, so no context is current.
    EXPECT_EQ(os::createGlDevice(nullptr), nullptr);
}

class GlDevice : public ::testing::Test {
protected:
    void SetUp() override {
        window = os::Window::create("device test", 64, 48, false);
        ASSERT_NE(window, nullptr) << os::lastError();
        device = os::createGlDevice(window->nativeHandle());
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        device.reset();
        window.reset();
    }
    std::unique_ptr<os::Window> window;
    std::unique_ptr<os::GpuDevice> device;
};

TEST_F(GlDevice, BuffersRefuseRangesPastTheirEnd) {
    ASSERT_TRUE(device->createBuffers(16, 24, 8));
    EXPECT_NE(device->lockVertices(0, 16 * 36, true), nullptr);
    device->unlockVertices();
    EXPECT_EQ(device->lockVertices(36, 16 * 36, false), nullptr);
    EXPECT_NE(device->lockIndices(46, 2, false), nullptr);
    device->unlockIndices();
    EXPECT_EQ(device->lockIndices(48, 2, false), nullptr);
    EXPECT_EQ(device->lockPoints(8 * 20, 20, false), nullptr);
    device->releaseBuffers();
    EXPECT_EQ(device->lockVertices(0, 36, true), nullptr);
}

TEST_F(GlDevice, TexturesAndReadBack) {
    EXPECT_EQ(device->createTexture(0, 4, nullptr), nullptr);
    EXPECT_EQ(device->createTexture(4, -1, nullptr), nullptr);
    EXPECT_EQ(device->createTexture(1 << 20, 1, nullptr), nullptr);
    os::GpuTexture* texture = device->createTexture(3, 2, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    // Made and released on another thread: nothing touches GL there.
    os::GpuTexture* fromThread = nullptr;
    std::thread([&] { fromThread = device->createTexture(2, 2, nullptr); }).join();
    ASSERT_NE(fromThread, nullptr);
    device->bindTexture(fromThread);
    std::thread([&] { device->releaseTexture(fromThread); }).join();
    device->bindTexture(nullptr);
    device->releaseTexture(texture);
    device->releaseTexture(nullptr);

    std::int32_t width = 0;
    std::int32_t height = 0;
    device->drawableSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    ASSERT_TRUE(device->beginScene());
    ASSERT_TRUE(device->clear(0xFF102030u));
    std::vector<std::uint8_t> pixel(4);
    ASSERT_TRUE(device->readPixels(63, 47, 1, 1, pixel.data()));
    EXPECT_EQ(pixel, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));
    EXPECT_FALSE(device->readPixels(60, 40, 8, 8, pixel.data()));
    EXPECT_FALSE(device->readPixels(-1, 0, 1, 1, pixel.data()));
    device->endScene();
    device->present();
}

// A white triangle over the whole target (identity matrices: positions are clip coordinates),
// sampling texel (0, 0) when a texture is bound.
void drawCover(os::GpuDevice& device) {
    struct Vertex {
        float x, y, z, nx, ny, nz;
        std::uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == os::GpuDevice::kVertexStride);
    const Vertex cover[3] = {{-1, -1, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0},
                             {3, -1, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0},
                             {-1, 3, 0, 0, 0, 0, 0xFFFFFFFFu, 0, 0}};
    void* out = device.lockVertices(0, sizeof cover, true);
    ASSERT_NE(out, nullptr);
    std::memcpy(out, cover, sizeof cover);
    device.unlockVertices();
    device.draw(os::VertexBuffer::vertices, os::Primitive::triangles, 0, 1);
}

std::vector<std::uint8_t> pixelAt(os::GpuDevice& device, int x, int y) {
    std::vector<std::uint8_t> pixel(4);
    EXPECT_TRUE(device.readPixels(x, y, 1, 1, pixel.data()));
    return pixel;
}

TEST_F(GlDevice, TexturesReleasedOnAnotherThreadGoBeforeTheNextDraw) {
    ASSERT_TRUE(device->createBuffers(3, 3, 1));
    const std::uint8_t red[4] = {255, 0, 0, 255};
    const std::vector<std::uint8_t> redPixel{255, 0, 0, 255};
    const std::vector<std::uint8_t> whitePixel{255, 255, 255, 255};
    os::GpuTexture* drawn = device->createTexture(1, 1, red);
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(device->beginScene());
    device->bindTexture(drawn);
    drawCover(*device);
    EXPECT_EQ(pixelAt(*device, 10, 10), redPixel);

    // Released by a worker while it is still bound here; this thread goes on with the device: an
    // upload (which binds the bound texture again) and a draw, which no longer samples it.
    std::thread([&] { device->releaseTexture(drawn); }).join();
    os::GpuTexture* made = device->createTexture(1, 1, red);
    ASSERT_NE(made, nullptr);
    drawCover(*device);
    EXPECT_EQ(pixelAt(*device, 10, 10), whitePixel);

    // Made and released by a worker before its upload ran: it never uploads.
    std::thread([&] { device->releaseTexture(device->createTexture(2, 2, nullptr)); }).join();
    device->bindTexture(made);
    drawCover(*device);
    EXPECT_EQ(pixelAt(*device, 10, 10), redPixel);
    device->endScene();
    device->present();

    // Released by a worker with no draw after it: destroying the device deletes it.
    std::thread([&] { device->releaseTexture(made); }).join();
    std::thread([&] { device->releaseTexture(device->createTexture(2, 2, nullptr)); }).join();
}

// A worker makes textures one by one and releases each as soon as the main thread has drawn it,
// while the main thread goes on drawing frames (and uploads the next texture with the released
// one still bound).
TEST_F(GlDevice, WorkerReleasesTexturesWhileTheMainThreadDraws) {
    ASSERT_TRUE(device->createBuffers(3, 3, 1));
    constexpr int kTextures = 200;
    std::vector<std::atomic<os::GpuTexture*>> made(kTextures);
    std::atomic<int> drawn{0};
    std::thread worker([&] {
        for (int i = 0; i < kTextures; ++i) {
            const auto grey = static_cast<std::uint8_t>(i);
            const std::uint8_t rgba[4] = {grey, grey, grey, 255};
            made[i].store(device->createTexture(1, 1, rgba));
            while (drawn.load() <= i) {
                std::this_thread::yield();
            }
            device->releaseTexture(made[i].load());
        }
    });
    int frames = 0;
    while (drawn.load() < kTextures) {
        const int next = drawn.load();
        EXPECT_TRUE(device->beginScene());
        os::GpuTexture* texture = made[next].load();
        if (texture != nullptr) {
            device->bindTexture(texture);
        }
        drawCover(*device);
        if (texture != nullptr) {
            const auto grey = static_cast<std::uint8_t>(next);
            EXPECT_EQ(pixelAt(*device, 1, 1), (std::vector<std::uint8_t>{grey, grey, grey, 255})) << next;
            drawn.store(next + 1);
        }
        device->endScene();
        device->present();
        ++frames;
    }
    worker.join();
    EXPECT_GE(frames, kTextures);
}

TEST_F(GlDevice, CooperativeStates) {
    EXPECT_EQ(device->state(), os::DeviceState::ready);
    device->setState(os::DeviceState::lost);
    EXPECT_EQ(device->state(), os::DeviceState::lost);
    EXPECT_FALSE(device->reset());
    device->setState(os::DeviceState::canReset);
    EXPECT_TRUE(device->reset());
    EXPECT_EQ(device->state(), os::DeviceState::ready);
}

}  // namespace
