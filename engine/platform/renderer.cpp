/*
 * Batches the engine's draws into one GPU device: draw cuts oversized requests at whole
 * primitives, drawChunk transforms vertices by world_ on the CPU and appends them behind what
 * earlier draws still read, and flush issues the pending batch whenever the state word, the
 * texture or the buffer room changes. start must run first; it records the main thread and creates
 * the device through resetDevice, which also rebuilds the letterbox, projection and both cameras.
 * Each frame runs beginFrame, the draws, then endFrame. Texture records belong to the textures_
 * map. A release from another thread is queued and carried out on the main thread before its next
 * draw.
 */
#include "engine/platform/renderer.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/os/image.h"
#include "engine/os/matrix.h"
#include "engine/os/message_box.h"

namespace QEL {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Bits of the render-state word passed to draw. Bit 0 keeps blending off even when kBlend is set.
// Bits 4-7 hold the filter and bits 12-14 the primitive kind; filterOf and primitiveOf read them.
constexpr std::uint32_t kForcedOff = 0x1;
constexpr std::uint32_t kBlend = 0x2;
constexpr std::uint32_t kAdditive = 0x4;
constexpr std::uint32_t kDepth = 0x200;
constexpr std::uint32_t kTextured = 0x400;
constexpr std::uint32_t kLighting = 0x800;
constexpr std::uint32_t kRepeatU = 0x8000;
constexpr std::uint32_t kRepeatV = 0x10000;
constexpr std::uint32_t kSecondCamera = 0x20000;
constexpr std::uint32_t kMultisample = 0x40000;

// Example: word 0x2020 gives filter (0x202 & 0xF) = 2, linear, and primitive (0x2 & 0x7) = 2,
// triangles.
std::uint32_t filterOf(std::uint32_t word) { return (word >> 4) & 0xF; }
std::uint32_t primitiveOf(std::uint32_t word) { return (word >> 12) & 0x7; }

// 1 is lines and 2 triangles; 0 and everything else are drawn as points. Value 3 additionally
// turns point sprites on in applyState.
os::Primitive devicePrimitive(std::uint32_t primitive) {
    return primitive == 1 ? os::Primitive::lines : primitive == 2 ? os::Primitive::triangles : os::Primitive::points;
}

// Matches devicePrimitive. It is used to cut draws at whole primitives and to turn a vertex or
// index count into a primitive count in flush.
std::int32_t verticesPerPrimitive(std::uint32_t primitive) { return primitive == 1 ? 2 : primitive == 2 ? 3 : 1; }

JS_VECTOR3 cross(const JS_VECTOR3& a, const JS_VECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const JS_VECTOR3& a, const JS_VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector comes back unchanged instead of being divided by zero.
JS_VECTOR3 normalised(const JS_VECTOR3& v) {
    const float length = std::sqrt(dot(v, v));
    if (length == 0.0f) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

// The factory the no-argument constructor uses.
std::unique_ptr<os::GpuDevice> createOpenGlDevice(void* window) { return os::createGlDevice(window); }

}  // namespace

// A null array or a count of 0 or less writes nothing.
void fillVertexColor(JS_VERTEX* vertices, std::int32_t count, std::uint32_t color) {
    for (std::int32_t i = 0; vertices != nullptr && i < count; ++i) {
        vertices[i].color = color;
    }
}

// ---------------------------------------------------------------- matrices and cameras

void JS_MATRIX::setIdentity() { os::matrixIdentity(m); }

// The product m * other replaces m. The translation lives in the last row (see setTransform), so
// points are row vectors and other acts after the old matrix.
void JS_MATRIX::multiply(const JS_MATRIX& other) { os::matrixMultiply(m, m, other.m); }

namespace {

// The right-hand product with a rotation touches two columns only.
void rotateColumnsZ(float (&m)[4][4], float angle) {
    // Mixes columns 0 and 1. On the identity, an angle of pi/2 turns row 0 from (1, 0) into (0,
    // 1), so x maps onto y.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (auto& row : m) {
        const float a = row[0];
        const float b = row[1];
        row[0] = a * c - b * s;
        row[1] = a * s + b * c;
    }
}

// Mixes columns 0 and 2, with the sine sign the other way round from the Z and X versions.
void rotateColumnsY(float (&m)[4][4], float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (auto& row : m) {
        const float a = row[0];
        const float b = row[2];
        row[0] = a * c + b * s;
        row[2] = b * c - a * s;
    }
}

// Mixes columns 1 and 2 only.
void rotateColumnsX(float (&m)[4][4], float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (auto& row : m) {
        const float a = row[1];
        const float b = row[2];
        row[1] = a * c - b * s;
        row[2] = a * s + b * c;
    }
}

// Exact float comparison; setTransform only uses it as a shortcut.
bool isIdentity(const float (&m)[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (m[r][c] != (r == c ? 1.0f : 0.0f)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The product is m * Rz * Ry * Rx. With row vectors a point goes through m, then Z, then Y, then
// X. A zero angle is skipped, which leaves the same matrix without the trigonometry.
void JS_MATRIX::rotate(float x, float y, float z) {
    if (z != 0.0f) {
        rotateColumnsZ(m, z);
    }
    if (y != 0.0f) {
        rotateColumnsY(m, y);
    }
    if (x != 0.0f) {
        rotateColumnsX(m, x);
    }
}

void JS_MATRIX::setTransform(const JS_TRANSFORM& transform) {
    // T(-pivot) S, built directly, then the rotations, then the position in the last row.
    JS_MATRIX local;
    // Only x and y of the pivot are taken off; z has no pivot term. Example: scale 2, pivot (10,
    // 5) and position (100, 50) send the pivot to 2*10 - 20 + 100 = 100 and 2*5 - 10 + 50 = 50, so
    // the pivot lands on the position.
    const JS_VECTOR3& scale = transform.scale;
    local.m[0][0] = scale.x;
    local.m[1][1] = scale.y;
    local.m[2][2] = scale.z;
    local.m[3][0] = -transform.pivot.x * scale.x;
    local.m[3][1] = -transform.pivot.y * scale.y;
    local.rotate(transform.rotation.x, transform.rotation.y, transform.rotation.z);
    local.m[3][0] += transform.position.x;
    local.m[3][1] += transform.position.y;
    local.m[3][2] += transform.position.z;
    // Replacing an identity matrix gives the same result as the product without the multiply.
    // Otherwise local is composed on the right, so points pass through the existing matrix first.
    if (isIdentity(m)) {
        *this = local;
    } else {
        multiply(local);
    }
}

// The eye sits over the centre of the surface at halfHeight / tan(pi/8). At that distance half of
// the pi/4 field of view set in setProjection spans halfHeight. For 768 that is 384 / 0.4142,
// about 927, so the eye is at (512, 384, 927).
void JC_CAMERA::setup(std::int32_t width, std::int32_t height) {
    const float halfHeight = static_cast<float>(height) / 2.0f;
    eye = {static_cast<float>(width) / 2.0f, halfHeight, halfHeight / std::tan(kPi / 8.0f)};
    forward = {0.0f, 0.0f, 1.0f};
    up = {0.0f, 1.0f, 0.0f};
    update();
}

// Rebuilds an orthonormal basis from forward and up. up must not be parallel to forward, or the
// cross product is zero and stays zero after normalised. The axes go into the columns and
// -dot(axis, eye) into the last row, which moves the eye to the origin.
void JC_CAMERA::update() {
    forward = normalised(forward);
    right = normalised(cross(up, forward));
    up = normalised(cross(forward, right));
    float (&v)[4][4] = view.m;
    v[0][0] = right.x, v[0][1] = up.x, v[0][2] = forward.x, v[0][3] = 0.0f;
    v[1][0] = right.y, v[1][1] = up.y, v[1][2] = forward.y, v[1][3] = 0.0f;
    v[2][0] = right.z, v[2][1] = up.z, v[2][2] = forward.z, v[2][3] = 0.0f;
    v[3][0] = -dot(right, eye), v[3][1] = -dot(up, eye), v[3][2] = -dot(forward, eye), v[3][3] = 1.0f;
}

// ---------------------------------------------------------------- life

JC_RENDERER::JC_RENDERER() : JC_RENDERER(DeviceFactory(createOpenGlDevice)) {}

// Registers itself as the engine's renderer. currentCamera_ starts on the first camera until start
// switches to the second.
JC_RENDERER::JC_RENDERER(DeviceFactory factory) : factory_(std::move(factory)), currentCamera_(&firstCamera_) {
    gEngineCallbacks.renderer = this;
}

// Frees every live and queued record with its device texture under the lock, then the default
// texture and the buffers. The global slot is cleared only if it still points here.
JC_RENDERER::~JC_RENDERER() {
    {
        std::lock_guard<std::mutex> guard(textureLock_);
        for (auto& [texture, record] : textures_) {
            if (device_) {
                device_->releaseTexture(texture);
            }
            delete record;
        }
        textures_.clear();
        for (JS_TEXTURE* record : releasedRecords_) {
            if (device_) {
                device_->releaseTexture(record->texture);
            }
            delete record;
        }
        releasedRecords_.clear();
    }
    if (device_) {
        device_->releaseTexture(defaultTexture_.texture);
        device_->releaseBuffers();
    }
    defaultTexture_ = JS_TEXTURE{};
    device_.reset();
    if (gEngineCallbacks.renderer == this) {
        gEngineCallbacks.renderer = nullptr;
    }
}

// The thread that calls start becomes the main thread for onMainThread. The device is always
// brought to 1024 x 768, windowed and unstretched. It returns -1 without a device or a default
// texture, and 1 otherwise.
std::int32_t JC_RENDERER::start(void* window, float nearPlane, float farPlane) {
    mainThread_ = std::this_thread::get_id();
    window_ = window;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    // Skips the reset only when a device already exists in exactly that mode.
    if (!device_ || videoWidth_ != 1024 || videoHeight_ != 768 || fullScreen_ || stretch_) {
        videoWidth_ = outputWidth_ = 1024;
        videoHeight_ = outputHeight_ = 768;
        fullScreen_ = false;
        stretch_ = false;
        resetDevice();
    }
    if (!device_) {
        return -1;
    }
    if (defaultTexture_.texture == nullptr) {
        // Never written: all zero, so a missing picture stays invisible.
        defaultTexture_.texture = device_->createTexture(16, 16, nullptr);
        if (defaultTexture_.texture == nullptr) {
            return -1;
        }
        defaultTexture_.width = 16;
        defaultTexture_.height = 16;
    }
    currentCamera_ = &secondCamera_;
    loadProjection();
    return 1;
}

// A repeated mode does nothing. Full screen and stretched with a known desktop, the output takes
// the desktop size. Example: 1024 x 768 on a 1920 x 1080 desktop gives video 1024 x 768 and output
// 1920 x 1080.
void JC_RENDERER::setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) {
    if (width == videoWidth_ && height == videoHeight_ && fullScreen == fullScreen_ && stretch == stretch_) {
        return;
    }
    videoWidth_ = width;
    videoHeight_ = height;
    fullScreen_ = fullScreen;
    stretch_ = stretch;
    outputWidth_ = width;
    outputHeight_ = height;
    if (fullScreen && stretch && gEngineCallbacks.desktopWidth > 0 && gEngineCallbacks.desktopHeight > 0) {
        outputWidth_ = gEngineCallbacks.desktopWidth;
        outputHeight_ = gEngineCallbacks.desktopHeight;
    }
    resetDevice();
}

bool JC_RENDERER::createDevice() {
    // A missing factory counts as a failed creation.
    device_ = factory_ ? factory_(window_) : nullptr;
    if (!device_) {
        return false;
    }
    device_->setFilter(os::TextureFilter::point);
    return true;
}

// A failed device reset returns with the buffers released and without calling afterDeviceReset.
// The counters below are zeroed because the new buffers hold nothing, and the discard flags make
// the first locks discard.
void JC_RENDERER::resetDevice() {
    if (device_) {
        device_->releaseBuffers();
        if (!device_->reset()) {
            return;
        }
    } else if (!createDevice()) {
        return;
    }
    device_->createBuffers(kVertexCapacity, kIndexCapacity, kPointCapacity);  // without them draws are dropped
    batchVertices_ = 0;
    batchIndices_ = 0;
    vertexStart_ = 0;
    indexStart_ = 0;
    discardVertices_ = true;
    discardIndices_ = true;
    ringPosition_ = 0;

    // The fixed state, and the device brought in line with the reset word.
    state_ = kResetState;
    // Nulling the record and unbinding together makes the next textured draw rebind, since prepare
    // compares against currentTexture_.
    currentTexture_ = nullptr;
    device_->bindTexture(nullptr);
    device_->setDepthTest(false);
    device_->setLighting(false);
    device_->setBlending(true);
    device_->setAdditive(false);
    device_->setFilter(os::TextureFilter::point);
    device_->setAddressing(false, false);
    device_->setPointSprites(false);
    device_->setMultisample(false);

    // y grows downwards.
    os::matrixRotationYawPitchRoll(view_.m, kPi, 0.0f, kPi);
    device_->setView(&view_.m[0][0]);

    // Must come before setProjection, which multiplies letterbox_ in.
    setLetterbox();
    setProjection();
    // Runs last, once the device is fully configured.
    invokeCallback(gEngineCallbacks.afterDeviceReset);
}

// ---------------------------------------------------------------- projection

void JC_RENDERER::setLetterbox() {
    // Identity unless the picture is stretched to a differently sized output. The wider ratio axis
    // is squeezed. Example: 1920 x 1080 over 1024 x 768 gives rx 1.875 and ry 1.40625, so m[0][0]
    // = 0.75. That is 1440 of 1920 pixels, with bars left and right.
    letterbox_.setIdentity();
    if (!fullScreen_ || !stretch_ || videoWidth_ <= 0 || videoHeight_ <= 0) {
        return;
    }
    if (outputWidth_ == videoWidth_ && outputHeight_ == videoHeight_) {
        return;
    }
    const float rx = static_cast<float>(outputWidth_) / static_cast<float>(videoWidth_);
    const float ry = static_cast<float>(outputHeight_) / static_cast<float>(videoHeight_);
    if (rx > ry) {
        letterbox_.m[0][0] = ry / rx;
    } else if (rx < ry) {
        letterbox_.m[1][1] = rx / ry;
    }
}

void JC_RENDERER::setProjection() {
    const float w = static_cast<float>(videoWidth_);
    const float h = static_cast<float>(videoHeight_);
    // For 1024 x 768 the aspect is 1025 / 769, about 1.333.
    const float aspect = (w + 1.0f) / (h + 1.0f);
    // Filled once and kept, so later mode changes reuse it. For height 768 it is (769 * 0.5 /
    // 0.4142) * 2, about 1857.
    if (farPlane_ == 0.0f) {
        farPlane_ = ((h + 1.0f) * 0.5f / std::tan(kPi / 8.0f)) * 2.0f;
    }
    os::matrixPerspectiveFovLH(projection_.m, kPi / 4.0f, aspect, 0.1f, farPlane_);
    projection_.multiply(letterbox_);
    if (device_) {
        device_->setProjection(&projection_.m[0][0]);
    }
    // Both cameras are set back to their defaults on every projection change, so a device reset or
    // use3DCamera discards camera moves.
    firstCamera_.setup(videoWidth_, videoHeight_);
    secondCamera_.setup(videoWidth_, videoHeight_);
}

void JC_RENDERER::loadProjection() { setProjection(); }

void JC_RENDERER::use3DCamera() {
    // The pending batch is drawn first, with the camera it was built under; flush reads
    // currentCamera_.
    flush();
    currentCamera_ = &secondCamera_;
    loadProjection();
}

// ---------------------------------------------------------------- textures

JS_TEXTURE* JC_RENDERER::addRecord(os::GpuTexture* texture, std::int32_t width, std::int32_t height) {
    // The record is heap-owned by textures_, keyed by its device texture. letGo or the destructor
    // frees it.
    auto* record = new JS_TEXTURE{texture, width, height};
    std::lock_guard<std::mutex> guard(textureLock_);
    textures_[texture] = record;
    return record;
}

JS_TEXTURE* JC_RENDERER::fallbackTexture() {
    if (defaultTexture_.texture == nullptr) {
        // Warns, yet still returns the address of the default record.
        os::showMessageBox("error", "defaultTexture not exist!!!", window_);
    }
    return &defaultTexture_;
}

// Unlike the loaders, failure gives null rather than the default texture.
JS_TEXTURE* JC_RENDERER::createTexture(std::int32_t width, std::int32_t height) {
    if (!device_) {
        return nullptr;
    }
    os::GpuTexture* texture = device_->createTexture(width, height, nullptr);
    return texture != nullptr ? addRecord(texture, width, height) : nullptr;
}

JS_TEXTURE* JC_RENDERER::loadTexture(const std::string& fileName) {
    // An empty name gives the default texture without a message. Backslashes become forward
    // slashes before decoding.
    if (fileName.empty()) {
        return &defaultTexture_;
    }
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    os::Image image;
    if (!device_ || !os::decodeImageFile(path, image)) {
        return fallbackTexture();
    }
    os::GpuTexture* texture = device_->createTexture(image.width, image.height, image.rgba.data());
    return texture != nullptr ? addRecord(texture, image.width, image.height) : fallbackTexture();
}

JS_TEXTURE* JC_RENDERER::loadTextureFromMemory(const void* bytes, std::uint32_t byteCount) {
    os::Image image;
    if (!device_ || !os::decodeImage(bytes, byteCount, image)) {
        return fallbackTexture();
    }
    os::GpuTexture* texture = device_->createTexture(image.width, image.height, image.rgba.data());
    return texture != nullptr ? addRecord(texture, image.width, image.height) : fallbackTexture();
}

// It is false for null, for an unknown texture, or for a map entry holding another record. That
// last case covers a record already released and the default texture, which is never in the map.
bool JC_RENDERER::releaseTexture(JS_TEXTURE* record) {
    if (record == nullptr) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(textureLock_);
        const auto found = textures_.find(record->texture);
        if (found == textures_.end() || found->second != record) {
            return false;
        }
        textures_.erase(found);
        if (!onMainThread()) {
            // The main thread may be drawing it or have it bound: it lets go of it there, before
            // its next draw. Until then the record stays, so no later record takes its address.
            releasedRecords_.push_back(record);
            recordsReleased_.store(true, std::memory_order_release);
            return true;
        }
    }
    // Runs outside the lock, because letGo may flush and call the device.
    letGo(record);
    return true;
}

bool JC_RENDERER::onMainThread() const {
    // Before start the id is the default one, so every thread counts as the main thread.
    return mainThread_ == std::thread::id() || std::this_thread::get_id() == mainThread_;
}

// Main thread only: it flushes and unbinds through the device.
void JC_RENDERER::letGo(JS_TEXTURE* record) {
    if (record == currentTexture_) {
        // Draw what still uses it, and never take a later record at the same address for it.
        flush();
        currentTexture_ = nullptr;
        device_->bindTexture(nullptr);
    }
    device_->releaseTexture(record->texture);
    delete record;
}

void JC_RENDERER::letGoOfReleasedRecords() {
    // The atomic flag is a lock-free fast path. Its acquire pairs with the release store in
    // releaseTexture.
    if (!recordsReleased_.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<JS_TEXTURE*> records;
    {
        std::lock_guard<std::mutex> guard(textureLock_);
        // The queue is swapped out under the lock and let go outside it, since letGo may flush.
        records.swap(releasedRecords_);
        recordsReleased_.store(false, std::memory_order_relaxed);
    }
    for (JS_TEXTURE* record : records) {
        letGo(record);
    }
}

std::int32_t JC_RENDERER::freeTexture(JS_TEXTURE* record) {
    // The default texture can never be freed; 1 on success, -1 otherwise.
    if (record == nullptr || record == &defaultTexture_) {
        return -1;
    }
    return releaseTexture(record) ? 1 : -1;
}

// ---------------------------------------------------------------- frames

std::int32_t JC_RENDERER::beginFrame() {
    // -1 when a frame is already open or there is no device. A resettable device is reset and -110
    // returned so the caller skips this frame. A failed beginScene gives 0.
    if (!frameEnded_ || !device_) {
        return -1;
    }
    switch (device_->state()) {
    case os::DeviceState::lost:
        return -1;
    case os::DeviceState::canReset:
        resetDevice();
        return -110;
    case os::DeviceState::ready:
        break;
    }
    // Queued releases are carried out before anything of this frame is drawn.
    letGoOfReleasedRecords();
    if (!device_->beginScene()) {
        return 0;
    }
    if (!device_->clear(clearColor_)) {
        return -1;
    }
    frameEnded_ = false;
    // The statistics count per frame.
    drawCalls_ = 0;
    batches_ = 0;
    deviceDraws_ = 0;
    stateChanges_ = 0;
    return 1;
}

void JC_RENDERER::clear() {
    if (device_) {
        device_->clear(clearColor_);
    }
}

std::int32_t JC_RENDERER::endFrame() {
    // -1 without an open frame. The pending batch goes out before the scene ends.
    if (frameEnded_) {
        return -1;
    }
    flush();
    device_->endScene();
    device_->present();
    frameEnded_ = true;
    return 0;
}

// ---------------------------------------------------------------- drawing

void JC_RENDERER::draw(const JS_VERTEX* vertices, const JS_TEXTURE* texture, const std::uint32_t* state,
                       std::int32_t vertexCount, const std::uint16_t* indices, std::int32_t indexCount) {
    // A null state word is not even counted. Without a device the call is counted but draws
    // nothing.
    if (state == nullptr) {
        return;
    }
    ++drawCalls_;
    if (!device_) {
        return;
    }
    letGoOfReleasedRecords();
    if (vertices == nullptr || vertexCount < 0) {
        vertexCount = 0;
    }
    if (indices == nullptr || indexCount < 0) {
        indexCount = 0;
    }
    const std::uint32_t word = *state;
    // Flushes and rebinds when the state word or texture changes, or when this piece would
    // overflow the batch. A texture is bound only when the word asks for one and one is given.
    const auto prepare = [&](std::int32_t chunkVertices, std::int32_t chunkIndices) {
        if (stateDiffers(word, state_) || texture != currentTexture_ ||
            batchVertices_ + chunkVertices > kVertexCapacity || batchIndices_ + chunkIndices > kIndexCapacity) {
            flush();
            if ((word & kTextured) != 0 && texture != nullptr) {
                currentTexture_ = texture;
                device_->bindTexture(texture->texture);
            } else {
                currentTexture_ = nullptr;
                device_->bindTexture(nullptr);
            }
            applyState(word);
        }
    };

    // The whole draw fits the buffers: one piece.
    if (vertexCount <= kVertexCapacity && indexCount <= kIndexCapacity) {
        prepare(vertexCount, indexCount);
        drawChunk(vertices, vertexCount, indices, indexCount, 0);
        return;
    }

    // More than the buffers hold: cut at whole primitives.
    const std::int32_t per = verticesPerPrimitive(primitiveOf(word));
    if (indexCount == 0) {
        // The largest multiple of per within the vertex room. With triangles, a room of 1000 would
        // give pieces of 999 vertices.
        const std::int32_t chunk = (kVertexCapacity / per) * per;
        for (std::int32_t first = 0; first < vertexCount; first += chunk) {
            const std::int32_t count = std::min(chunk, vertexCount - first);
            prepare(count, 0);
            drawChunk(vertices + first, count, nullptr, 0, 0);
        }
        return;
    }
    // Indexed: each piece takes consecutive primitives whose vertices span at most the vertex room;
    // a primitive with an index past the vertices is dropped.
    const std::int32_t maxIndices = (kIndexCapacity / per) * per;
    std::int32_t start = 0;
    // Leftover indices short of a whole primitive are never drawn. low starts at vertexCount and
    // high at -1, so the first primitive sets both.
    while (start + per <= indexCount) {
        std::int32_t low = vertexCount;
        std::int32_t high = -1;
        std::int32_t end = start;
        while (end + per <= indexCount && end - start + per <= maxIndices) {
            std::int32_t primitiveLow = low;
            std::int32_t primitiveHigh = high;
            bool valid = true;
            for (std::int32_t i = end; i < end + per; ++i) {
                const std::int32_t index = indices[i];
                valid = valid && index < vertexCount;
                primitiveLow = std::min(primitiveLow, index);
                primitiveHigh = std::max(primitiveHigh, index);
            }
            // A bad primitive ends the current piece, and the next piece starts on it and drops
            // it.
            if (!valid) {
                if (end == start) {
                    start += per;  // dropped before the piece began
                    end = start;
                    continue;
                }
                break;
            }
            // Adding this primitive would widen the vertex span past the room, so the piece ends
            // before it.
            if (primitiveHigh - primitiveLow + 1 > kVertexCapacity) {
                break;
            }
            low = primitiveLow;
            high = primitiveHigh;
            end += per;
        }
        // A single primitive whose vertices lie farther apart than the room stops the draw; it and
        // everything after it stay undrawn.
        if (end == start) {
            break;
        }
        const std::int32_t span = high - low + 1;
        prepare(span, end - start);
        // Only vertices low..high are copied, and the bias low rebases the indices. Example:
        // indices 500, 501, 502 copy three vertices and become 0, 1, 2.
        drawChunk(vertices + low, span, indices + start, end - start, low);
        start = end;
    }
}

static_assert(JC_RENDERER::kVertexCapacity <= 0x10000, "indices are 16-bit positions in the vertex buffer");

void JC_RENDERER::drawChunk(const JS_VERTEX* vertices, std::int32_t vertexCount, const std::uint16_t* indices,
                            std::int32_t indexCount, std::int32_t indexBias) {
    // Only positions go through world_; every other field is copied as it is.
    if (vertexCount <= 0) {
        return;
    }
    if (vertexStart_ + batchVertices_ + vertexCount > kVertexCapacity ||
        indexStart_ + batchIndices_ + indexCount > kIndexCapacity) {
        // No room left behind what earlier draws read: the pending batch goes out, and writing
        // starts again at the front of buffers discarded for it.
        flush();
        vertexStart_ = 0;
        indexStart_ = 0;
        discardVertices_ = true;
        discardIndices_ = true;
    }
    const std::int32_t firstVertex = vertexStart_ + batchVertices_;
    auto* out = static_cast<JS_VERTEX*>(device_->lockVertices(
        static_cast<std::uint32_t>(firstVertex) * os::GpuDevice::kVertexStride,
        static_cast<std::uint32_t>(vertexCount) * os::GpuDevice::kVertexStride, discardVertices_));
    // A failed lock drops the whole chunk and leaves the counters as they were.
    if (out == nullptr) {
        return;
    }
    discardVertices_ = false;
    const float(&w)[4][4] = world_.m;
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        const JS_VERTEX& in = vertices[i];
        JS_VERTEX& v = out[i];
        v = in;
        v.x = in.x * w[0][0] + in.y * w[1][0] + in.z * w[2][0] + w[3][0];
        v.y = in.x * w[0][1] + in.y * w[1][1] + in.z * w[2][1] + w[3][1];
        v.z = in.x * w[0][2] + in.y * w[1][2] + in.z * w[2][2] + w[3][2];
    }
    device_->unlockVertices();

    if (indexCount > 0) {
        auto* outIndices = static_cast<std::uint16_t*>(
            device_->lockIndices(static_cast<std::uint32_t>(indexStart_ + batchIndices_) * 2,
                                 static_cast<std::uint32_t>(indexCount) * 2, discardIndices_));
        if (outIndices != nullptr) {
            discardIndices_ = false;
            // Indices are positions in the whole vertex buffer (its capacity fits 16 bits).
            const auto base = static_cast<std::uint32_t>(firstVertex);
            const auto count = static_cast<std::uint32_t>(vertexCount);
            for (std::int32_t i = 0; i < indexCount; ++i) {
                // An index past this draw's vertices would read outside it: it names the draw's first vertex.
                const std::uint32_t index = static_cast<std::uint32_t>(indices[i] - indexBias);
                outIndices[i] = static_cast<std::uint16_t>(base + (index < count ? index : 0));
            }
            device_->unlockIndices();
            batchIndices_ += indexCount;
        }
    }
    batchVertices_ += vertexCount;
}

void JC_RENDERER::flush() {
    if (batchVertices_ == 0 || !device_) {
        return;
    }
    ++batches_;
    ++deviceDraws_;
    // The primitive is read from state_, which is why prepare flushes before applyState changes
    // it.
    const std::uint32_t primitive = primitiveOf(state_);
    const std::int32_t n = batchIndices_ != 0 ? batchIndices_ : batchVertices_;
    // Example: 300 indices of triangles make 100 primitives.
    const auto count = static_cast<std::uint32_t>(n / verticesPerPrimitive(primitive));
    // Each batch is drawn with the current camera's view as the device world matrix.
    device_->setWorld(&currentCamera_->view.m[0][0]);
    if (batchIndices_ != 0) {
        device_->drawIndexed(devicePrimitive(primitive), static_cast<std::uint32_t>(vertexStart_),
                             static_cast<std::uint32_t>(batchVertices_), static_cast<std::uint32_t>(indexStart_),
                             count);
    } else {
        device_->draw(os::VertexBuffer::vertices, devicePrimitive(primitive), static_cast<std::uint32_t>(vertexStart_),
                      count);
    }
    // The next batch is written behind this one, so the device may still read it.
    vertexStart_ += batchVertices_;
    indexStart_ += batchIndices_;
    batchVertices_ = 0;
    batchIndices_ = 0;
}

bool JC_RENDERER::applyState(std::uint32_t word) {
    const std::uint32_t current = state_;
    // It returns false when nothing changes or there is no device, and true after the word has
    // been applied.
    if (sameState(word, current) || !device_) {
        return false;
    }
    ++stateChanges_;
    const std::uint32_t changed = word ^ current;

    // Blending is on when the word asks for it and does not force it off. (Comparing only the
    // changed bits would leave it off after a forced-off word followed by one that asks for it.)
    const bool blendNow = (current & kBlend) != 0 && (current & kForcedOff) == 0;
    const bool blendNext = (word & kBlend) != 0 && (word & kForcedOff) == 0;
    if (blendNow != blendNext) {
        device_->setBlending(blendNext);
    }
    if ((changed & kAdditive) != 0) {
        device_->setAdditive((word & kAdditive) != 0);
    }
    if ((changed & kDepth) != 0) {
        device_->setDepthTest((word & kDepth) != 0);
    }
    if ((changed & kLighting) != 0) {
        device_->setLighting((word & kLighting) != 0);
    }
    const std::uint32_t filter = filterOf(word);
    // Filters above 3 are ignored. 0 and 1 both mean point filtering, so point is set only when
    // coming from 2 or 3.
    if (filter != filterOf(current) && filter <= 3) {
        if (filter == 2) {
            device_->setFilter(os::TextureFilter::linear);
        } else if (filter == 3) {
            device_->setFilter(device_->supportsAnisotropy() ? os::TextureFilter::anisotropic
                                                             : os::TextureFilter::linear);
        } else if (filterOf(current) > 1) {
            device_->setFilter(os::TextureFilter::point);
        }
    }
    if (primitiveOf(word) != primitiveOf(current)) {
        // Primitive 3 draws with point sprites.
        device_->setPointSprites(primitiveOf(word) == 3);
    }
    if ((changed & kSecondCamera) != 0) {
        // Pending vertices are drawn under the camera they were batched with before the switch.
        flush();
        currentCamera_ = (word & kSecondCamera) != 0 ? &secondCamera_ : &firstCamera_;
        device_->setProjection(&projection_.m[0][0]);
    }
    // Addressing and multisampling are set again on every state change, whether those bits changed
    // or not.
    device_->setAddressing((word & kRepeatU) != 0, (word & kRepeatV) != 0);
    device_->setMultisample((word & kMultisample) != 0);
    state_ = word;
    return true;
}

// Walks a linked list of particles, transforms each by world_, and fills a point ring in chunks of
// kPointChunk. Each full chunk is drawn at once. A lock that discards happens only at ring
// position 0.
void JC_RENDERER::drawPoints(const JS_PARTICLE* first, const JS_TEXTURE* texture, const std::uint32_t* state) {
    if (state == nullptr || !device_) {
        return;
    }
    letGoOfReleasedRecords();
    // Pending triangle or line batches go out first, because the state is applied directly here.
    flush();
    applyState(*state);
    // The bound texture and the record of it stay in step for the draws that follow.
    if ((state_ & kTextured) != 0 && texture != nullptr) {
        currentTexture_ = texture;
        device_->bindTexture(texture->texture);
    } else {
        currentTexture_ = nullptr;
        device_->bindTexture(nullptr);
    }
    if (ringPosition_ >= kPointCapacity) {
        ringPosition_ = 0;
    }
    const auto lockChunk = [&]() {
        return static_cast<JS_POINT_VERTEX*>(
            device_->lockPoints(static_cast<std::uint32_t>(ringPosition_) * os::GpuDevice::kPointStride,
                                kPointChunk * os::GpuDevice::kPointStride, ringPosition_ == 0));
    };
    const auto drawChunkOfPoints = [&](std::int32_t count) {
        ++deviceDraws_;
        device_->setWorld(&currentCamera_->view.m[0][0]);
        device_->draw(os::VertexBuffer::points, os::Primitive::points, static_cast<std::uint32_t>(ringPosition_),
                      static_cast<std::uint32_t>(count));
    };
    JS_POINT_VERTEX* out = lockChunk();
    if (out == nullptr) {
        return;
    }
    const float(&w)[4][4] = world_.m;
    std::int32_t pending = 0;
    for (const JS_PARTICLE* node = first; node != nullptr; node = node->next) {
        JS_POINT_VERTEX& v = out[pending];
        v.size = node->size;
        v.color = node->color;
        v.x = node->x * w[0][0] + node->y * w[1][0] + node->z * w[2][0] + w[3][0];
        v.y = node->x * w[0][1] + node->y * w[1][1] + node->z * w[2][1] + w[3][1];
        v.z = node->x * w[0][2] + node->y * w[1][2] + node->z * w[2][2] + w[3][2];
        // A full chunk is unlocked and drawn before the next one is locked further along the ring.
        if (++pending == kPointChunk) {
            device_->unlockPoints();
            drawChunkOfPoints(pending);
            pending = 0;
            ringPosition_ += kPointChunk;
            if (ringPosition_ >= kPointCapacity) {
                ringPosition_ = 0;
            }
            out = lockChunk();
            // A failed lock ends the call; the points of later particles are dropped.
            if (out == nullptr) {
                return;
            }
        }
    }
    device_->unlockPoints();
    if (pending > 0) {
        drawChunkOfPoints(pending);
    }
    // The ring always advances a whole chunk, even a partly filled or empty one, so the next call
    // writes past what was just drawn.
    ringPosition_ += kPointChunk;
}

}  // namespace QEL
