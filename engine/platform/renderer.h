#pragma once
// The batching renderer: the one object through which everything is drawn. Consecutive draws
// that share a render-state word (bits 0-17) and a texture go to the device as one draw; their
// vertices are moved by the world matrix on the processor while they are copied, so objects with
// different transforms share a batch. The renderer also makes and tracks textures, sets up the
// camera that is pixel-exact for the 1024 x 768 design picture, letterboxes that picture in
// stretched full screen and begins and ends frames.
//
// Render-state word bits: 0 blending forced off, 1 alpha blending, 2 additive, 4-7 filter (0/1
// point, 2 linear, 3 anisotropic, others unchanged), 9 depth test, 10 textured, 11 lighting,
// 12-14 primitive (1 lines, 2 triangles, 3 point sprites, others points), 15/16 repeat u/v,
// 17 second camera, 18 multisample and line antialiasing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/records.h"
#include "engine/os/gpu_device.h"

namespace QEL {

// A vertex: position, normal (always 0), colour 0xAARRGGBB, texture coordinates. 36 bytes.
struct JS_VERTEX {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    std::uint32_t color = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(JS_VERTEX) == 36);

// A point-sprite vertex: position, size in target pixels, colour. The first 20 bytes of a
// particle node.
struct JS_POINT_VERTEX {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float size = 0.0f;
    std::uint32_t color = 0;
};
static_assert(sizeof(JS_POINT_VERTEX) == 20);

// A particle node of the particle systems' intrusive lists; its first five fields are a point
// vertex, which the renderer copies as they are.
struct JS_PARTICLE {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float size = 0.0f;
    std::uint32_t color = 0;
    float life = 0.0f;
    float lifetime = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float velocityZ = 0.0f;
    float spare[3] = {0.0f, 0.0f, 0.0f};
    JS_PARTICLE* next = nullptr;
    JS_PARTICLE* previous = nullptr;
};

// Writes the colour word into every vertex.
void fillVertexColor(JS_VERTEX* vertices, std::int32_t count, std::uint32_t color);

// A texture record: the device texture and the image's size.
struct JS_TEXTURE {
    os::GpuTexture* texture = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A 4 x 4 matrix in row-vector layout (a point is a row vector multiplied on the right;
// translation in the last row). Identity when constructed.
struct JS_MATRIX {
    float m[4][4];

    JS_MATRIX() { setIdentity(); }
    void setIdentity();
    // this := this x other.
    void multiply(const JS_MATRIX& other);
    // this := this x Rz x Ry x Rx; zero angles are skipped.
    void rotate(float x, float y, float z);
    // this := this x T(-pivot x, -pivot y, 0) x S(scale) x Rz x Ry x Rx x T(position).
    void setTransform(const JS_TRANSFORM& transform);
};

// A camera: its view matrix, eye, forward, up and right.
struct JC_CAMERA {
    JS_MATRIX view;
    JS_VECTOR3 eye;
    JS_VECTOR3 forward;
    JS_VECTOR3 up;
    JS_VECTOR3 right;

    // The camera that shows a w x h picture pixel for pixel: eye (w / 2, h / 2, (h / 2) /
    // tan(pi / 8)) looking along +z with y up; then update().
    void setup(std::int32_t width, std::int32_t height);
    // Orthonormalises forward, right and up and rebuilds the view matrix.
    void update();
};

class JC_RENDERER {
public:
    static constexpr std::int32_t kVertexCapacity = 8192;
    static constexpr std::int32_t kIndexCapacity = 3 * 8192 - 6;
    static constexpr std::int32_t kPointCapacity = 4096;
    static constexpr std::int32_t kPointChunk = 512;
    static constexpr std::uint32_t kResetState = 0x20002;
    static constexpr std::uint32_t kDefaultClearColor = 0xFF444444;

    // Makes the device for a window handle; null when there is none.
    using DeviceFactory = std::function<std::unique_ptr<os::GpuDevice>(void* window)>;

    // No device yet; stores itself in slot 18 of the engine table. The OpenGL device unless a
    // factory is given.
    JC_RENDERER();
    explicit JC_RENDERER(DeviceFactory factory);
    // Releases every texture record still known, then the device; clears slot 18 when it is this.
    ~JC_RENDERER();
    JC_RENDERER(const JC_RENDERER&) = delete;
    JC_RENDERER& operator=(const JC_RENDERER&) = delete;

    // Makes the device on the window, sets the 1024 x 768 windowed mode, makes the default texture,
    // selects the second camera and loads the projection. 1, or -1 when drawing cannot start.
    std::int32_t start(void* window, float nearPlane, float farPlane);
    // Nothing when all four equal the current ones; otherwise stores them and resets the device.
    // Full screen with stretch draws on the whole desktop (slots 20 and 21) and letterboxes.
    void setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch);
    // Makes the buffers again, restores the fixed state, the matrices and cameras and calls the
    // after-reset callback (slot 2).
    void resetDevice();

    // Textures. Any thread: the image is decoded at once and the record carries its size; the
    // upload happens on the main thread before the first draw that needs it.
    // An empty w x h texture of one level; null when it cannot be made.
    JS_TEXTURE* createTexture(std::int32_t width, std::int32_t height);
    // The image file; the default texture for an empty name (no file is touched) or when the
    // image cannot be read.
    JS_TEXTURE* loadTexture(const std::string& fileName);
    // The same from image bytes in memory.
    JS_TEXTURE* loadTextureFromMemory(const void* bytes, std::uint32_t byteCount);
    // Releases the device texture and deletes the record; false (record kept) for null or a
    // record that is not in the map. Any thread: off the main thread the record leaves the map at
    // once, and the main thread releases it before its next draw (or frame).
    bool releaseTexture(JS_TEXTURE* record);
    // 1 after the record was released; -1 for null, the default texture or an unknown record.
    std::int32_t freeTexture(JS_TEXTURE* record);
    // The record that stands for no texture at all.
    JS_TEXTURE* defaultTexture() { return &defaultTexture_; }

    // Frames (main thread). beginFrame: 1; -1 when the previous frame has not ended or the device
    // is lost; -110 when the device was reset in this call; 0 or -1 when the scene or the clear
    // fails. endFrame: -1 without a frame; otherwise flushes, presents and answers 0.
    std::int32_t beginFrame();
    void clear();
    std::int32_t endFrame();

    // The batched draw of vertices (moved by the world matrix) with optional 16-bit indices.
    // Nothing for a null state word. A draw larger than the buffers is cut at whole primitives.
    void draw(const JS_VERTEX* vertices, const JS_TEXTURE* texture, const std::uint32_t* state,
              std::int32_t vertexCount, const std::uint16_t* indices, std::int32_t indexCount);
    // Draws a linked list of particles as points, 512 at a time through the point ring. The caller
    // flushes first.
    void drawPoints(const JS_PARTICLE* first, const JS_TEXTURE* texture, const std::uint32_t* state);
    // Applies the parts of the word that differ from the current one; false when they agree in
    // bits 0-17.
    bool applyState(std::uint32_t word);
    // Draws the pending batch.
    void flush();
    // Flushes, selects the second camera and loads the projection.
    void use3DCamera();
    static bool sameState(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & 0x3FFFF) == 0; }
    static bool stateDiffers(std::uint32_t a, std::uint32_t b) { return !sameState(a, b); }

    // The world matrix the next draws are moved by.
    JS_MATRIX& worldMatrix() { return world_; }
    const JS_MATRIX& projectionMatrix() const { return projection_; }
    const JS_MATRIX& letterboxMatrix() const { return letterbox_; }
    const JS_MATRIX& viewMatrix() const { return view_; }
    const JC_CAMERA& currentCamera() const { return *currentCamera_; }
    const JC_CAMERA& firstCamera() const { return firstCamera_; }
    const JC_CAMERA& secondCamera() const { return secondCamera_; }

    void setClearColor(std::uint32_t argb) { clearColor_ = argb; }
    std::uint32_t clearColor() const { return clearColor_; }

    // Statistics of the current frame: the draws submitted, the batches they were gathered into,
    // and the draws handed to the device (the batches and the chunks of points).
    std::int32_t drawCalls() const { return drawCalls_; }
    std::int32_t batches() const { return batches_; }
    std::int32_t deviceDraws() const { return deviceDraws_; }
    std::int32_t stateChanges() const { return stateChanges_; }

    std::uint32_t currentState() const { return state_; }
    const JS_TEXTURE* currentTexture() const { return currentTexture_; }
    std::int32_t batchVertexCount() const { return batchVertices_; }
    std::int32_t batchIndexCount() const { return batchIndices_; }
    // Where the pending batch starts in the vertex and index buffers.
    std::int32_t batchFirstVertex() const { return vertexStart_; }
    std::int32_t batchFirstIndex() const { return indexStart_; }
    std::int32_t pointRingPosition() const { return ringPosition_; }
    bool frameEnded() const { return frameEnded_; }

    bool fullScreen() const { return fullScreen_; }
    bool stretch() const { return stretch_; }
    std::int32_t videoWidth() const { return videoWidth_; }
    std::int32_t videoHeight() const { return videoHeight_; }
    std::int32_t outputWidth() const { return outputWidth_; }
    std::int32_t outputHeight() const { return outputHeight_; }
    float farPlane() const { return farPlane_; }

    // The device, or null before start.
    os::GpuDevice* device() { return device_.get(); }

private:
    bool createDevice();
    void setProjection();
    void setLetterbox();
    void loadProjection();
    JS_TEXTURE* addRecord(os::GpuTexture* texture, std::int32_t width, std::int32_t height);
    JS_TEXTURE* fallbackTexture();
    bool onMainThread() const;
    // Main thread: the record stops being the current texture (its batch drawn first), then the
    // device texture is released and the record deleted.
    void letGo(JS_TEXTURE* record);
    // The records released on other threads since the last call (main thread; cheap when none).
    void letGoOfReleasedRecords();
    void drawChunk(const JS_VERTEX* vertices, std::int32_t vertexCount, const std::uint16_t* indices,
                   std::int32_t indexCount, std::int32_t indexBias);

    DeviceFactory factory_;

    std::int32_t drawCalls_ = 0;
    std::int32_t batches_ = 0;
    std::int32_t deviceDraws_ = 0;
    std::int32_t stateChanges_ = 0;

    std::uint32_t state_ = 0;
    const JS_TEXTURE* currentTexture_ = nullptr;
    JS_TEXTURE defaultTexture_;
    bool frameEnded_ = true;
    void* window_ = nullptr;
    std::thread::id mainThread_;  // the thread that started the renderer: all drawing happens there
    std::uint32_t clearColor_ = kDefaultClearColor;

    std::mutex textureLock_;  // the map and the released records are shared with the loader thread
    std::unordered_map<os::GpuTexture*, JS_TEXTURE*> textures_;
    std::vector<JS_TEXTURE*> releasedRecords_;  // released on other threads, not yet let go of
    std::atomic<bool> recordsReleased_{false};

    float nearPlane_ = 0.1f;
    float farPlane_ = 0.0f;
    JS_MATRIX world_;
    JS_MATRIX projection_;
    JS_MATRIX letterbox_;
    JS_MATRIX view_;
    JC_CAMERA* currentCamera_;
    JC_CAMERA firstCamera_;
    JC_CAMERA secondCamera_;

    std::int32_t ringPosition_ = 0;
    // The vertex and index buffers are written front to back across batches and frames: the
    // pending batch starts at these positions, and the buffers are discarded only when they wrap.
    std::int32_t vertexStart_ = 0;
    std::int32_t indexStart_ = 0;
    bool discardVertices_ = true;
    bool discardIndices_ = true;
    std::int32_t batchVertices_ = 0;
    std::int32_t batchIndices_ = 0;

    std::unique_ptr<os::GpuDevice> device_;

    bool fullScreen_ = false;
    bool stretch_ = false;
    std::int32_t videoWidth_ = 0;
    std::int32_t videoHeight_ = 0;
    std::int32_t outputWidth_ = 0;
    std::int32_t outputHeight_ = 0;
};

}  // namespace QEL
