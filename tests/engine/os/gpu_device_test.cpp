// The OpenGL device on its own: creation, buffer bounds, texture sizes, read-back bounds, states.
#include "engine/os/gpu_device.h"

#include <gtest/gtest.h>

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
