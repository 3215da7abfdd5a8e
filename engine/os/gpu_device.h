#pragma once
// The GPU device: the small set of drawing operations the renderer uses, over OpenGL 3.3 core.
// Matrices come in the engine's row-vector layout and colours as 0xAARRGGBB words (in memory the
// bytes blue, green, red, alpha). Everything except the texture operations runs on the thread
// that created the device (the main thread, where the GL context is current).
//
// The renderer talks to the device only through this interface, so tests can replace it with a
// recording device.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace os {

// A device texture: 8-bit RGBA pixels of a fixed size, uploaded on the device's thread. Devices
// make and delete them; the size never changes.
class GpuTexture {
public:
    GpuTexture(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
    virtual ~GpuTexture() = default;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    std::int32_t width_;
    std::int32_t height_;
};

enum class DeviceState {
    ready,     // frames may be drawn
    lost,      // nothing can be drawn now (the full-screen window is minimised)
    canReset,  // the device must be reset before the next frame
};

enum class Primitive { lines, triangles, points };

enum class TextureFilter { point, linear, anisotropic };

// Which dynamic buffer a draw reads: 36-byte vertices (position, normal, colour, uv) with
// optional 16-bit indices, or 20-byte points (position, size in pixels, colour).
enum class VertexBuffer { vertices, points };

class GpuDevice {
public:
    static constexpr std::uint32_t kVertexStride = 36;
    static constexpr std::uint32_t kPointStride = 20;

    virtual ~GpuDevice() = default;

    // ---------------------------------------------------------------- state and frames
    virtual DeviceState state() = 0;
    // Sets the cooperative state (the window when it is minimised or restored, and tests).
    virtual void setState(DeviceState state) = 0;
    // Brings a device that can be reset back to ready; the dynamic buffers must be made again.
    // Textures survive.
    virtual bool reset() = 0;
    virtual bool beginScene() = 0;
    virtual void endScene() = 0;
    // Clears the whole target to the colour, depth to 1 and stencil to 0.
    virtual bool clear(std::uint32_t argb) = 0;
    // Shows the finished frame (waiting for the display: swap interval 1).
    virtual void present() = 0;

    // ---------------------------------------------------------------- fixed-function state
    virtual void setBlending(bool on) = 0;
    // Source factor is always source alpha; destination ONE (additive) or one minus source alpha.
    virtual void setAdditive(bool on) = 0;
    virtual void setDepthTest(bool on) = 0;
    virtual void setLighting(bool on) = 0;
    // Whether the anisotropic filter differs from the linear one here (not on a software
    // rasteriser, where it is slow and blurs pictures drawn at their own size).
    virtual bool supportsAnisotropy() const = 0;
    virtual void setFilter(TextureFilter filter) = 0;
    virtual void setAddressing(bool repeatU, bool repeatV) = 0;
    virtual void setPointSprites(bool on) = 0;
    virtual void setMultisample(bool on) = 0;

    // Row-vector matrices (16 floats, row by row).
    virtual void setWorld(const float* matrix) = 0;
    virtual void setView(const float* matrix) = 0;
    virtual void setProjection(const float* matrix) = 0;

    // ---------------------------------------------------------------- dynamic buffers
    // Makes the three buffers with room for that many vertices, indices and points.
    virtual bool createBuffers(std::uint32_t vertices, std::uint32_t indices, std::uint32_t points) = 0;
    virtual void releaseBuffers() = 0;
    // Memory to write `bytes` bytes at `offset` of a buffer; discard drops what the buffer held,
    // otherwise the caller promises not to overwrite what earlier draws of the frame still read.
    // Null when the range does not fit or there is no buffer. Every lock is followed by its unlock.
    virtual void* lockVertices(std::uint32_t offset, std::uint32_t bytes, bool discard) = 0;
    virtual void unlockVertices() = 0;
    virtual void* lockIndices(std::uint32_t offset, std::uint32_t bytes, bool discard) = 0;
    virtual void unlockIndices() = 0;
    virtual void* lockPoints(std::uint32_t offset, std::uint32_t bytes, bool discard) = 0;
    virtual void unlockPoints() = 0;

    // Draws `count` primitives from the buffer starting at the vertex `first`. Indexed: from the
    // index `firstIndex` of the index buffer on; the indices are positions in the vertex buffer,
    // all of them within the `vertexCount` vertices from `firstVertex` on.
    virtual void draw(VertexBuffer buffer, Primitive primitive, std::uint32_t first, std::uint32_t count) = 0;
    virtual void drawIndexed(Primitive primitive, std::uint32_t firstVertex, std::uint32_t vertexCount,
                             std::uint32_t firstIndex, std::uint32_t count) = 0;

    // ---------------------------------------------------------------- textures
    // A texture of that size with the pixels (8-bit RGBA, straight alpha, rows from the top), or
    // all zero for null. Any thread: off the device's thread the upload waits for the device's
    // thread, which makes it before its next draw. Null when the size is not positive or too big.
    virtual GpuTexture* createTexture(std::int32_t width, std::int32_t height, const std::uint8_t* rgba) = 0;
    // Any thread. Off the device's thread, where the texture may still be bound, the device's
    // thread deletes it before its next draw; a texture whose upload has not run yet is never
    // uploaded. Null is ignored.
    virtual void releaseTexture(GpuTexture* texture) = 0;
    // The texture draws sample (null: draws use their vertex colours alone).
    virtual void bindTexture(GpuTexture* texture) = 0;

    // ---------------------------------------------------------------- target
    // The size of the drawing surface in pixels.
    virtual void drawableSize(std::int32_t& width, std::int32_t& height) = 0;
    // Copies a rectangle of the target (x, y from its upper-left corner) as 8-bit RGBA rows from
    // the top; false when the device cannot read back.
    virtual bool readPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            std::uint8_t* rgba) {
        (void)x, (void)y, (void)width, (void)height, (void)rgba;
        return false;
    }
};

// The OpenGL device on the context current on the calling thread, drawing into the window
// (a native window handle; null for the window of the current context). Null when no usable
// OpenGL 3.3 context is current.
std::unique_ptr<GpuDevice> createGlDevice(void* nativeWindow);

}  // namespace os
