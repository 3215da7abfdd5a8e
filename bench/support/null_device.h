/*
 * Stands in for the graphics device so benchmarks can run the drawing code without a GPU. Every
 * state, draw and present call does nothing and reports success. The three buffers live in byte
 * vectors, and the lock calls hand out their memory directly. createBuffers must run before any
 * lock, since until then each vector is empty and every lock answers null.
 */
#pragma once
// A device for the benchmarks that measure the processor's part of drawing alone.

#include <cstdint>
#include <vector>

#include "engine/os/gpu_device.h"

namespace bench {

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
    // Each call replaces and zeroes all three vectors, so pointers from earlier locks no longer
    // point into them; indices take two bytes each.
    bool createBuffers(std::uint32_t vertexCount, std::uint32_t indexCount, std::uint32_t pointCount) override {
        vertices_.assign(vertexCount * kVertexStride, 0);
        indices_.assign(indexCount * 2, 0);
        points_.assign(pointCount * kPointStride, 0);
        return true;
    }
    // The vectors are kept, so a lock after a release still succeeds.
    void releaseBuffers() override {}
    void* lockVertices(std::uint32_t offset, std::uint32_t bytes, bool) override { return lock(vertices_, offset, bytes); }
    void unlockVertices() override {}
    void* lockIndices(std::uint32_t offset, std::uint32_t bytes, bool) override { return lock(indices_, offset, bytes); }
    void unlockIndices() override {}
    void* lockPoints(std::uint32_t offset, std::uint32_t bytes, bool) override { return lock(points_, offset, bytes); }
    void unlockPoints() override {}
    void draw(os::VertexBuffer, os::Primitive, std::uint32_t, std::uint32_t) override {}
    void drawIndexed(os::Primitive, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {}
    // The pixel data is ignored; the texture is allocated with new and belongs to the caller until
    // releaseTexture deletes it.
    os::GpuTexture* createTexture(std::int32_t width, std::int32_t height, const std::uint8_t*) override {
        return new os::GpuTexture(width, height);
    }
    void releaseTexture(os::GpuTexture* texture) override { delete texture; }
    void bindTexture(os::GpuTexture*) override {}
    // A fixed 1024 x 768, the same as the default width and height of the application settings.
    void drawableSize(std::int32_t& width, std::int32_t& height) override {
        width = 1024;
        height = 768;
    }

private:
    // Hands out the buffer's own memory at the offset when the whole range fits, else null: with
    // 100 bytes, offset 90 and 10 bytes succeeds, while 11 bytes fails.
    static void* lock(std::vector<std::uint8_t>& buffer, std::uint32_t offset, std::uint32_t bytes) {
        return offset + bytes <= buffer.size() ? buffer.data() + offset : nullptr;
    }
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint8_t> points_;
};

}  // namespace bench
