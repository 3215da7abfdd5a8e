/*
 * Stands in for os::GpuDevice by keeping the vertex, index and point buffers as byte vectors,
 * appending one text entry to log for each state change, and copying each draw call into draws.
 * factory() gives the renderer a maker that builds one device and points last() at it, so a test
 * can reach the device the renderer owns and read its public fields. createBuffers must come
 * before any lock: until then the vectors are empty and any lock of nonzero size returns null.
 */
#pragma once
// A GPU device for tests without OpenGL: it keeps the buffers in memory, logs every state change
// and draw, and lets a test set the cooperative state.

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/os/gpu_device.h"
#include "engine/platform/renderer.h"

namespace test {

class RecordingGpuDevice final : public os::GpuDevice {
public:
    // One recorded draw call. draw() fills buffer, first and count. drawIndexed() sets indexed,
    // vertexCount and firstIndex and leaves buffer at its default. record() adds the texture and
    // the world matrix.
    struct Draw {
        os::VertexBuffer buffer = os::VertexBuffer::vertices;
        os::Primitive primitive = os::Primitive::triangles;
        bool indexed = false;
        std::uint32_t first = 0;        // first vertex or point
        std::uint32_t vertexCount = 0;  // indexed draws
        std::uint32_t firstIndex = 0;   // indexed draws
        std::uint32_t count = 0;        // primitives
        os::GpuTexture* texture = nullptr;
        float world[16] = {};
    };

    // The device the renderer made last (one renderer at a time in a test).
    static RecordingGpuDevice*& last() {
        static RecordingGpuDevice* device = nullptr;
        return device;
    }
    static QEL::JC_RENDERER::DeviceFactory factory() {
        // The native-window argument is ignored; the renderer owns the device through the
        // unique_ptr, while last() keeps only a plain pointer to it.
        return [](void*) {
            auto device = std::make_unique<RecordingGpuDevice>();
            last() = device.get();
            return std::unique_ptr<os::GpuDevice>(std::move(device));
        };
    }

    ~RecordingGpuDevice() override {
        // Clears last() only while it still names this device, so destroying an older device never
        // hides a newer one.
        if (last() == this) {
            last() = nullptr;
        }
    }

    os::DeviceState state() override { return state_; }
    void setState(os::DeviceState state) override { state_ = state; }
    // Logs every attempt. While the state is lost, the reset fails and the state stays lost; from
    // any other state it becomes ready, so a test drives loss through setState.
    bool reset() override {
        log.push_back("reset");
        if (state_ == os::DeviceState::lost) {
            return false;
        }
        state_ = os::DeviceState::ready;
        return true;
    }
    bool beginScene() override { return true; }
    void endScene() override {}
    bool clear(std::uint32_t argb) override {
        clearColor = argb;
        return true;
    }
    void present() override { ++presents; }

    // Besides logging, keeps the current value in blending so a test can read it without searching
    // the log.
    void setBlending(bool on) override { log.push_back(on ? "blend on" : "blend off"); blending = on; }
    void setAdditive(bool on) override { log.push_back(on ? "additive on" : "additive off"); }
    void setDepthTest(bool on) override { log.push_back(on ? "depth on" : "depth off"); }
    void setLighting(bool on) override { log.push_back(on ? "lighting on" : "lighting off"); }
    bool supportsAnisotropy() const override { return anisotropy; }
    void setFilter(os::TextureFilter filter) override {
        log.push_back(filter == os::TextureFilter::point    ? "filter point"
                      : filter == os::TextureFilter::linear ? "filter linear"
                                                            : "filter anisotropic");
    }
    void setAddressing(bool repeatU, bool repeatV) override {
        log.push_back(std::string("address ") + (repeatU ? "repeat" : "clamp") + " " + (repeatV ? "repeat" : "clamp"));
    }
    void setPointSprites(bool on) override { log.push_back(on ? "sprites on" : "sprites off"); }
    void setMultisample(bool on) override { log.push_back(on ? "multisample on" : "multisample off"); }
    // Copies 16 floats, so matrix must point at a full 4 x 4 matrix; each later draw snapshots
    // this copy.
    void setWorld(const float* matrix) override { std::memcpy(world, matrix, sizeof world); }
    void setView(const float* matrix) override { std::memcpy(view, matrix, sizeof view); }
    void setProjection(const float* matrix) override {
        std::memcpy(projection, matrix, sizeof projection);
        ++projectionLoads;
    }

    bool createBuffers(std::uint32_t vertexCapacity, std::uint32_t indexCapacity, std::uint32_t pointCapacity) override {
        // Sizes are in bytes, capacity times the per-item stride, and zero-filled; indices take 2
        // bytes each. Another call zeroes all three buffers again and counts as another creation.
        vertices.assign(vertexCapacity * kVertexStride, 0);
        indices.assign(indexCapacity * 2, 0);
        points.assign(pointCapacity * kPointStride, 0);
        ++bufferCreations;
        return true;
    }
    void releaseBuffers() override {
        vertices.clear();
        indices.clear();
        points.clear();
    }
    void* lockVertices(std::uint32_t offset, std::uint32_t bytes, bool discard) override {
        // Returns a pointer straight into the vector, so writes land in the recorded bytes and
        // unlock has nothing to do. The pointer is good only until the buffers are created or
        // released again.
        return lock(vertices, offset, bytes, discard);
    }
    void unlockVertices() override {}
    void* lockIndices(std::uint32_t offset, std::uint32_t bytes, bool discard) override {
        return lock(indices, offset, bytes, discard);
    }
    void unlockIndices() override {}
    void* lockPoints(std::uint32_t offset, std::uint32_t bytes, bool discard) override {
        return lock(points, offset, bytes, discard);
    }
    void unlockPoints() override {}

    void draw(os::VertexBuffer buffer, os::Primitive primitive, std::uint32_t first, std::uint32_t count) override {
        Draw d;
        d.buffer = buffer;
        d.primitive = primitive;
        d.first = first;
        d.count = count;
        record(d);
    }
    void drawIndexed(os::Primitive primitive, std::uint32_t firstVertex, std::uint32_t vertexCount,
                     std::uint32_t firstIndex, std::uint32_t count) override {
        Draw d;
        d.primitive = primitive;
        d.indexed = true;
        d.first = firstVertex;
        d.vertexCount = vertexCount;
        d.firstIndex = firstIndex;
        d.count = count;
        record(d);
    }

    // Pixels are ignored. A zero or negative size returns null without touching the counters;
    // otherwise both the total and the live count go up.
    os::GpuTexture* createTexture(std::int32_t width, std::int32_t height, const std::uint8_t*) override {
        if (width <= 0 || height <= 0) {
            return nullptr;
        }
        ++texturesCreated;
        ++liveTextures;
        return new os::GpuTexture(width, height);
    }
    void releaseTexture(os::GpuTexture* texture) override {
        // Null is ignored; liveTextures back at 0 means each created texture was released.
        if (texture != nullptr) {
            --liveTextures;
            delete texture;
        }
    }
    void bindTexture(os::GpuTexture* texture) override { bound = texture; }
    void drawableSize(std::int32_t& width, std::int32_t& height) override {
        width = 1024;
        height = 768;
    }

    // The vertex at a batch position, as it was written.
    QEL::JS_VERTEX vertex(std::size_t index) const {
        QEL::JS_VERTEX v;
        // Reads the bytes at index times kVertexStride, which is exactly what was written through
        // lockVertices.
        std::memcpy(&v, vertices.data() + index * kVertexStride, sizeof v);
        return v;
    }
    std::uint16_t index(std::size_t position) const {
        std::uint16_t value = 0;
        // Reads the 16-bit index at byte position times 2, the layout createBuffers sets up.
        std::memcpy(&value, indices.data() + position * 2, sizeof value);
        return value;
    }
    // Whether the log holds the entry.
    bool logged(const std::string& entry) const {
        for (const std::string& e : log) {
            if (e == entry) {
                return true;
            }
        }
        return false;
    }

    os::DeviceState state_ = os::DeviceState::ready;
    bool anisotropy = true;
    bool blending = false;
    std::vector<std::string> log;
    std::vector<Draw> draws;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> points;
    std::vector<std::string> lockLog;  // "discard" or "keep" per lock, all buffers
    float world[16] = {};
    float view[16] = {};
    float projection[16] = {};
    int projectionLoads = 0;
    int bufferCreations = 0;
    int presents = 0;
    std::uint32_t clearColor = 0;
    os::GpuTexture* bound = nullptr;
    std::atomic<int> texturesCreated{0};
    std::atomic<int> liveTextures{0};

private:
    void* lock(std::vector<std::uint8_t>& buffer, std::uint32_t offset, std::uint32_t bytes, bool discard) {
        // Tests offset first, so bytes is compared with the room left and offset plus bytes is
        // never computed. With 100 bytes, offset 90 and 20 bytes gives 20 > 10 and null. A failed
        // lock adds nothing to lockLog.
        if (offset > buffer.size() || bytes > buffer.size() - offset) {
            return nullptr;
        }
        lockLog.push_back(discard ? "discard" : "keep");
        return buffer.data() + offset;
    }
    void record(Draw d) {
        // Stamps the texture bound and the world matrix set before the call, so later changes
        // leave recorded draws as they were.
        d.texture = bound;
        std::memcpy(d.world, world, sizeof world);
        draws.push_back(d);
    }
};

}  // namespace test
