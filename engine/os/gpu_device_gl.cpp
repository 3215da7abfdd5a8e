// The GPU device on OpenGL 3.3 core. One shader pair stands in for the fixed pipeline: position
// times world, view and projection; colour = texture times vertex colour (the vertex colour alone
// without a texture); point sizes in target pixels with gl_PointCoord for point sprites.
//
// The dynamic buffers are written into memory copies first; a draw uploads the part written since
// the last one (a discarding lock orphans the GL buffer), so locks cost no GL call. Filter and
// addressing live in one sampler object on unit 0, so they stay in force across texture binds.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/os/gpu_device.h"
#include "engine/os/matrix.h"

namespace os {

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
layout(location = 3) in float pointSize;
uniform mat4 transform;
uniform float maxPointSize;
out vec4 vertexColour;
out vec2 vertexUv;
void main() {
    vec4 p = transform * vec4(position, 1.0);
    // Depth runs from 0 to 1 in the projection; GL clips from -w to w.
    p.z = 2.0 * p.z - p.w;
    gl_Position = p;
    vertexColour = colour;
    vertexUv = uv;
    gl_PointSize = clamp(pointSize, 1.0, maxPointSize);
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec4 vertexColour;
in vec2 vertexUv;
uniform sampler2D image;
uniform bool textured;
uniform bool sprite;
out vec4 fragmentColour;
void main() {
    vec4 colour = vertexColour;
    if (textured) {
        colour *= texture(image, sprite ? gl_PointCoord : vertexUv);
    }
    fragmentColour = colour;
}
)";

// Names in the GL renderer string of Mesa's software rasterisers (compared in lower case).
const char* const kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};

class GlTexture final : public GpuTexture {
public:
    GlTexture(std::int32_t width, std::int32_t height) : GpuTexture(width, height) {}
    GLuint name = 0;
    bool uploaded = false;            // read and written on the device's thread only
    std::vector<std::uint8_t> pixels;  // until the upload
};

// A dynamic buffer with its memory copy and the range written since the last upload. Callers
// append behind what earlier draws read and discard only when they start again at the front, so
// the storage in the driver is orphaned once per round through the buffer, and every other upload
// writes a range no pending draw reads (which drivers can do without waiting).
struct StreamBuffer {
    GLuint name = 0;
    GLenum target = GL_ARRAY_BUFFER;
    std::vector<std::uint8_t> memory;
    std::uint32_t dirtyBegin = 0;
    std::uint32_t dirtyEnd = 0;
    bool orphan = false;
    std::uint32_t lockOffset = 0;
    std::uint32_t lockBytes = 0;

    void create(GLenum bufferTarget, std::uint32_t bytes) {
        target = bufferTarget;
        memory.assign(bytes, 0);
        glGenBuffers(1, &name);
        glBindBuffer(target, name);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        dirtyBegin = dirtyEnd = 0;
        orphan = false;
    }

    void release() {
        if (name != 0) {
            glDeleteBuffers(1, &name);
        }
        name = 0;
        memory.clear();
        memory.shrink_to_fit();
        dirtyBegin = dirtyEnd = 0;
    }

    void* lock(std::uint32_t offset, std::uint32_t bytes, bool discard) {
        if (name == 0 || offset > memory.size() || bytes > memory.size() - offset) {
            return nullptr;
        }
        if (discard) {
            orphan = true;
            dirtyBegin = dirtyEnd = 0;
        }
        lockOffset = offset;
        lockBytes = bytes;
        return memory.data() + offset;
    }

    void unlock() {
        if (lockBytes == 0) {
            return;
        }
        if (dirtyBegin == dirtyEnd) {
            dirtyBegin = lockOffset;
            dirtyEnd = lockOffset + lockBytes;
        } else {
            dirtyBegin = std::min(dirtyBegin, lockOffset);
            dirtyEnd = std::max(dirtyEnd, lockOffset + lockBytes);
        }
        lockBytes = 0;
    }

    // Called with the buffer bound to its target.
    void upload() {
        if (orphan) {
            glBufferData(target, static_cast<GLsizeiptr>(memory.size()), nullptr, GL_STREAM_DRAW);
        }
        if (dirtyEnd > dirtyBegin) {
            glBufferSubData(target, dirtyBegin, dirtyEnd - dirtyBegin, memory.data() + dirtyBegin);
        }
        orphan = false;
        dirtyBegin = dirtyEnd = 0;
    }
};

GLuint compileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "GPU device: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

class GlDevice final : public GpuDevice {
public:
    explicit GlDevice(SDL_Window* window) : window_(window), thread_(std::this_thread::get_id()) {}

    bool initialise() {
        if (epoxy_gl_version() < 33) {
            return false;
        }
        const GLuint vertex = compileShader(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        if (vertex == 0 || fragment == 0) {
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            return false;
        }
        program_ = glCreateProgram();
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            std::fprintf(stderr, "GPU device: the shader program does not link\n");
            return false;
        }
        glUseProgram(program_);
        transformUniform_ = glGetUniformLocation(program_, "transform");
        texturedUniform_ = glGetUniformLocation(program_, "textured");
        spriteUniform_ = glGetUniformLocation(program_, "sprite");
        glUniform1i(glGetUniformLocation(program_, "image"), 0);
        GLfloat pointRange[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
        glUniform1f(glGetUniformLocation(program_, "maxPointSize"), std::max(1.0f, pointRange[1]));

        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
        if (!softwareRasteriser() && (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
            anisotropy_ = maxAnisotropy_ > 1.0f;
        }

        glGenSamplers(1, &sampler_);
        glBindSampler(0, sampler_);
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        setAddressing(false, false);
        glActiveTexture(GL_TEXTURE0);

        // Points of the 36-byte vertices are one pixel; the 20-byte points carry their size.
        glVertexAttrib1f(3, 1.0f);
        glEnable(GL_PROGRAM_POINT_SIZE);
        glDisable(GL_CULL_FACE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The window's alpha stays as cleared (opaque), so a compositor never shows it translucent.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        setBlending(true);
        setAdditive(false);
        setDepthTest(false);

        matrixIdentity(world_);
        matrixIdentity(view_);
        matrixIdentity(projection_);
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    ~GlDevice() override {
        releaseBuffers();
        {
            std::lock_guard<std::mutex> guard(mutex_);
            bound_ = nullptr;
            for (GlTexture* texture : pendingReleases_) {
                destroy(texture);
            }
            pendingReleases_.clear();
            for (GlTexture* texture : textures_) {
                destroy(texture);
            }
            textures_.clear();
            pendingUploads_.clear();
        }
        if (sampler_ != 0) {
            glDeleteSamplers(1, &sampler_);
        }
        if (program_ != 0) {
            glUseProgram(0);
            glDeleteProgram(program_);
        }
    }

    // A full-screen window that is minimised loses the device; restored, it can be reset.
    DeviceState state() override {
        if (window_ != nullptr && onDeviceThread()) {
            const Uint32 flags = SDL_GetWindowFlags(window_);
            const bool hidden = (flags & SDL_WINDOW_FULLSCREEN) != 0 && (flags & SDL_WINDOW_MINIMIZED) != 0;
            if (hidden && state_.load() != DeviceState::lost) {
                state_.store(DeviceState::lost);
                lostWithWindow_ = true;
            } else if (!hidden && lostWithWindow_) {
                lostWithWindow_ = false;
                if (state_.load() == DeviceState::lost) {
                    state_.store(DeviceState::canReset);
                }
            }
        }
        return state_.load();
    }
    void setState(DeviceState state) override {
        lostWithWindow_ = false;
        state_.store(state);
    }

    bool reset() override {
        if (state_.load() == DeviceState::lost) {
            return false;
        }
        state_.store(DeviceState::ready);
        SDL_GL_SetSwapInterval(1);
        return true;
    }

    bool beginScene() override {
        processTextureQueue();
        std::int32_t width = 0;
        std::int32_t height = 0;
        drawableSize(width, height);
        glViewport(0, 0, width, height);
        return true;
    }

    void endScene() override {}

    bool clear(std::uint32_t argb) override {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glDepthMask(depthTest_ ? GL_TRUE : GL_FALSE);
        return true;
    }

    void present() override {
        // The frame's commands go to the driver here: a swap of a window's buffers does that, but
        // not of an offscreen surface (the offscreen video driver's pbuffer), where the software
        // rasteriser would otherwise keep gathering every frame's commands in fresh memory.
        glFlush();
        if (window_ != nullptr) {
            SDL_GL_SwapWindow(window_);
        }
    }

    void setBlending(bool on) override {
        if (on) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
    }

    void setAdditive(bool on) override {
        // The destination's alpha is kept (see the colour mask); colours blend by source alpha.
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, on ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }

    void setDepthTest(bool on) override {
        depthTest_ = on;
        if (on) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }

    // No lighting is ever computed: no vertex carries a normal.
    void setLighting(bool) override {}

    bool supportsAnisotropy() const override { return anisotropy_; }

    void setFilter(TextureFilter filter) override {
        const GLint mode = filter == TextureFilter::point ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, mode);
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, mode);
        if (anisotropy_) {
            glSamplerParameterf(sampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                filter == TextureFilter::anisotropic ? maxAnisotropy_ : 1.0f);
        }
    }

    void setAddressing(bool repeatU, bool repeatV) override {
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, repeatU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, repeatV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }

    void setPointSprites(bool on) override { pointSprites_ = on; }

    void setMultisample(bool on) override {
        if (on) {
            glEnable(GL_MULTISAMPLE);
            glEnable(GL_LINE_SMOOTH);
        } else {
            glDisable(GL_MULTISAMPLE);
            glDisable(GL_LINE_SMOOTH);
        }
    }

    void setWorld(const float* matrix) override { copyMatrix(world_, matrix); }
    void setView(const float* matrix) override { copyMatrix(view_, matrix); }
    void setProjection(const float* matrix) override { copyMatrix(projection_, matrix); }

    bool createBuffers(std::uint32_t vertices, std::uint32_t indices, std::uint32_t points) override {
        releaseBuffers();
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        vertices_.create(GL_ARRAY_BUFFER, vertices * kVertexStride);
        indices_.create(GL_ELEMENT_ARRAY_BUFFER, indices * 2);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride, reinterpret_cast<const void*>(24));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride, reinterpret_cast<const void*>(28));

        glGenVertexArrays(1, &pointArray_);
        glBindVertexArray(pointArray_);
        points_.create(GL_ARRAY_BUFFER, points * kPointStride);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kPointStride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, kPointStride, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kPointStride, reinterpret_cast<const void*>(16));
        glBindVertexArray(0);
        boundArray_ = 0;
        return glGetError() == GL_NO_ERROR;
    }

    void releaseBuffers() override {
        vertices_.release();
        indices_.release();
        points_.release();
        if (vertexArray_ != 0) {
            glDeleteVertexArrays(1, &vertexArray_);
        }
        if (pointArray_ != 0) {
            glDeleteVertexArrays(1, &pointArray_);
        }
        vertexArray_ = pointArray_ = 0;
        glBindVertexArray(0);
        boundArray_ = 0;
    }

    void* lockVertices(std::uint32_t offset, std::uint32_t bytes, bool discard) override {
        return vertices_.lock(offset, bytes, discard);
    }
    void unlockVertices() override { vertices_.unlock(); }
    void* lockIndices(std::uint32_t offset, std::uint32_t bytes, bool discard) override {
        return indices_.lock(offset, bytes, discard);
    }
    void unlockIndices() override { indices_.unlock(); }
    void* lockPoints(std::uint32_t offset, std::uint32_t bytes, bool discard) override {
        return points_.lock(offset, bytes, discard);
    }
    void unlockPoints() override { points_.unlock(); }

    void draw(VertexBuffer buffer, Primitive primitive, std::uint32_t first, std::uint32_t count) override {
        const bool points = buffer == VertexBuffer::points;
        if (count == 0 || !prepareDraw(points ? pointArray_ : vertexArray_, primitive)) {
            return;
        }
        StreamBuffer& stream = points ? points_ : vertices_;
        glBindBuffer(GL_ARRAY_BUFFER, stream.name);
        stream.upload();
        glDrawArrays(mode(primitive), static_cast<GLint>(first), static_cast<GLsizei>(count * perPrimitive(primitive)));
    }

    void drawIndexed(Primitive primitive, std::uint32_t firstVertex, std::uint32_t vertexCount,
                     std::uint32_t firstIndex, std::uint32_t count) override {
        if (count == 0 || !prepareDraw(vertexArray_, primitive)) {
            return;
        }
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.name);
        vertices_.upload();
        indices_.upload();  // the element buffer is bound with the vertex array
        const std::uintptr_t indexOffset = std::uintptr_t{firstIndex} * 2;
        glDrawRangeElements(mode(primitive), firstVertex, firstVertex + (vertexCount == 0 ? 0 : vertexCount - 1),
                            static_cast<GLsizei>(count * perPrimitive(primitive)), GL_UNSIGNED_SHORT,
                            reinterpret_cast<const void*>(indexOffset));
    }

    GpuTexture* createTexture(std::int32_t width, std::int32_t height, const std::uint8_t* rgba) override {
        if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_) {
            return nullptr;
        }
        auto* texture = new GlTexture(width, height);
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (rgba != nullptr) {
            texture->pixels.assign(rgba, rgba + bytes);
        } else {
            texture->pixels.assign(bytes, 0);
        }
        std::lock_guard<std::mutex> guard(mutex_);
        textures_.insert(texture);
        if (onDeviceThread()) {
            upload(*texture);
        } else {
            pendingUploads_.push_back(texture);
            queueNotEmpty_.store(true);
        }
        return texture;
    }

    void releaseTexture(GpuTexture* texture) override {
        if (texture == nullptr) {
            return;
        }
        auto* gl = static_cast<GlTexture*>(texture);
        std::lock_guard<std::mutex> guard(mutex_);
        if (textures_.erase(gl) == 0) {
            return;
        }
        // Never uploaded after this, whether or not its upload has run.
        pendingUploads_.erase(std::remove(pendingUploads_.begin(), pendingUploads_.end(), gl), pendingUploads_.end());
        if (onDeviceThread()) {
            if (bound_ == gl) {
                bound_ = nullptr;
            }
            destroy(gl);
        } else {
            // The device's thread may have it bound and read it until its next draw: the object
            // and its GL name go there.
            pendingReleases_.push_back(gl);
            queueNotEmpty_.store(true);
        }
    }

    void bindTexture(GpuTexture* texture) override {
        auto* gl = static_cast<GlTexture*>(texture);
        if (gl != nullptr && !gl->uploaded) {
            processUploads();
        }
        bound_ = gl;
        glBindTexture(GL_TEXTURE_2D, gl != nullptr ? gl->name : 0);
    }

    void drawableSize(std::int32_t& width, std::int32_t& height) override {
        int w = 0;
        int h = 0;
        if (window_ != nullptr) {
            SDL_GL_GetDrawableSize(window_, &w, &h);
        } else {
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            w = viewport[2];
            h = viewport[3];
        }
        width = w;
        height = h;
    }

    bool readPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::uint8_t* rgba) override {
        std::int32_t targetWidth = 0;
        std::int32_t targetHeight = 0;
        drawableSize(targetWidth, targetHeight);
        if (rgba == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > targetWidth ||
            y + height > targetHeight) {
            return false;
        }
        glFinish();
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        glReadPixels(x, targetHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        for (std::int32_t row = 0; row < height; ++row) {
            std::memcpy(rgba + static_cast<std::size_t>(row) * rowBytes,
                        rows.data() + static_cast<std::size_t>(height - 1 - row) * rowBytes, rowBytes);
        }
        return glGetError() == GL_NO_ERROR;
    }

private:
    static void copyMatrix(Matrix4& out, const float* in) { std::memcpy(out, in, sizeof(Matrix4)); }

    static GLenum mode(Primitive primitive) {
        switch (primitive) {
        case Primitive::lines:
            return GL_LINES;
        case Primitive::triangles:
            return GL_TRIANGLES;
        case Primitive::points:
            break;
        }
        return GL_POINTS;
    }

    static GLsizei perPrimitive(Primitive primitive) {
        return primitive == Primitive::lines ? 2 : primitive == Primitive::triangles ? 3 : 1;
    }

    bool onDeviceThread() const { return std::this_thread::get_id() == thread_; }

    // Mesa's software rasterisers offer anisotropic filtering, but there it costs the frame more
    // than twice its time and blurs pictures drawn at their own size: they count as without it.
    static bool softwareRasteriser() {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (renderer == nullptr) {
            return false;
        }
        std::string name = renderer;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return std::any_of(std::begin(kSoftwareRasterisers), std::end(kSoftwareRasterisers),
                           [&](const char* software) { return name.find(software) != std::string::npos; });
    }

    bool prepareDraw(GLuint vertexArray, Primitive primitive) {
        if (vertexArray == 0) {
            return false;
        }
        if (queueNotEmpty_.load()) {
            processTextureQueue();
        }
        // Uniforms and the vertex array are sent only when they change: a frame's batches mostly
        // share them, and every change costs the driver new shader constants for the next draw.
        Matrix4 combined;
        matrixMultiply(combined, world_, view_);
        matrixMultiply(combined, combined, projection_);
        glUseProgram(program_);
        if (!transformSent_ || std::memcmp(combined, sentTransform_, sizeof combined) != 0) {
            glUniformMatrix4fv(transformUniform_, 1, GL_FALSE, &combined[0][0]);
            std::memcpy(sentTransform_, combined, sizeof combined);
            transformSent_ = true;
        }
        const GLint textured = bound_ != nullptr ? 1 : 0;
        if (textured != sentTextured_) {
            glUniform1i(texturedUniform_, textured);
            sentTextured_ = textured;
        }
        const GLint sprite = pointSprites_ && primitive == Primitive::points ? 1 : 0;
        if (sprite != sentSprite_) {
            glUniform1i(spriteUniform_, sprite);
            sentSprite_ = sprite;
        }
        if (boundArray_ != vertexArray) {
            glBindVertexArray(vertexArray);
            boundArray_ = vertexArray;
        }
        return true;
    }

    // Called with the lock held, on the device's thread.
    void upload(GlTexture& texture) {
        glGenTextures(1, &texture.name);
        glBindTexture(GL_TEXTURE_2D, texture.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.pixels.data());
        texture.pixels.clear();
        texture.pixels.shrink_to_fit();
        texture.uploaded = true;
        glBindTexture(GL_TEXTURE_2D, bound_ != nullptr ? bound_->name : 0);
    }

    // On the device's thread: deletes the GL texture and the object.
    static void destroy(GlTexture* texture) {
        if (texture->name != 0) {
            glDeleteTextures(1, &texture->name);
        }
        delete texture;
    }

    // Released textures go first (a released name may be bound: deleting it unbinds it), then the
    // uploads. Runs on the device's thread before every draw.
    void processTextureQueue() {
        std::lock_guard<std::mutex> guard(mutex_);
        for (GlTexture* texture : pendingReleases_) {
            if (bound_ == texture) {
                bound_ = nullptr;
            }
            destroy(texture);
        }
        pendingReleases_.clear();
        uploadPending();
    }

    // The uploads alone: a texture about to be bound is uploaded at once, while releases wait for
    // the draw (the caller may be binding one that another thread has just released).
    void processUploads() {
        std::lock_guard<std::mutex> guard(mutex_);
        uploadPending();
    }

    // Called with the lock held.
    void uploadPending() {
        for (GlTexture* texture : pendingUploads_) {
            upload(*texture);
        }
        pendingUploads_.clear();
        queueNotEmpty_.store(!pendingReleases_.empty());
    }

    SDL_Window* window_;
    std::thread::id thread_;
    std::atomic<DeviceState> state_{DeviceState::ready};
    bool lostWithWindow_ = false;

    GLuint program_ = 0;
    GLint transformUniform_ = -1;
    GLint texturedUniform_ = -1;
    GLint spriteUniform_ = -1;
    GLuint sampler_ = 0;
    GLint maxTextureSize_ = 0;
    bool anisotropy_ = false;
    GLfloat maxAnisotropy_ = 1.0f;
    bool depthTest_ = false;
    bool pointSprites_ = false;

    Matrix4 world_;
    Matrix4 view_;
    Matrix4 projection_;

    // What the program and the context were last given.
    Matrix4 sentTransform_;
    bool transformSent_ = false;
    GLint sentTextured_ = -1;
    GLint sentSprite_ = -1;
    GLuint boundArray_ = 0;

    GLuint vertexArray_ = 0;
    GLuint pointArray_ = 0;
    StreamBuffer vertices_;
    StreamBuffer indices_;
    StreamBuffer points_;

    GlTexture* bound_ = nullptr;
    std::mutex mutex_;  // guards the texture set and both queues
    std::unordered_set<GlTexture*> textures_;
    std::vector<GlTexture*> pendingUploads_;
    // Released on other threads: deleted, with their GL names, on the device's thread.
    std::vector<GlTexture*> pendingReleases_;
    std::atomic<bool> queueNotEmpty_{false};
};

}  // namespace

std::unique_ptr<GpuDevice> createGlDevice(void* nativeWindow) {
    if (SDL_GL_GetCurrentContext() == nullptr) {
        return nullptr;
    }
    SDL_Window* window = nativeWindow != nullptr ? static_cast<SDL_Window*>(nativeWindow) : SDL_GL_GetCurrentWindow();
    auto device = std::make_unique<GlDevice>(window);
    if (!device->initialise()) {
        return nullptr;
    }
    return device;
}

}  // namespace os
