/*
 * Draws textured quads and animates them from a grid of frames. A sprite keeps four vertices in
 * local pixels, a transform it either owns or borrows, and a texture that is the renderer's
 * default unless one was taken from the repository by name; every take is matched by a give-back
 * in releaseTexture, operator= or the destructor. The anchor (0 to 8) sets the transform's pivot
 * on a 3 by 3 grid of the quad and is reapplied whenever the size changes. An animation picks a
 * frame by rewriting the texture coordinates, and its update advances frames at fps under the
 * loop, pingPong and reverse flags.
 */
#include "engine/graphics/sprite.h"

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"

#include <pugixml.hpp>

#include <cmath>

namespace QEL {

namespace {

// May be null; every repository call below checks it first, and without one a sprite never holds a
// repository texture.
JC_REPOSITORY* repository() { return gEngineObjects.repository; }

}  // namespace

// ============================================================================================ sprite

JS_TEXTURE* G_SPRITE::defaultTexture() {
    // Without a renderer the default texture is null, so a null texture also counts as holding
    // nothing.
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    return renderer != nullptr ? renderer->defaultTexture() : nullptr;
}

// Every constructor runs this first: copyFrom, load and setHotSpot rely on the vertex pointers and
// the owned transform it sets up.
void G_SPRITE::init() {
    vertices = vertexArray_.data();
    vertexCount = 4;
    indices = JC_QUAD::kIndices;  // the table every quad shares
    indexCount = 6;
    renderState = (renderState & ~kStateClear) | kStateSet;
    transform = new JS_TRANSFORM();
    ownsTransform_ = true;
    for (std::size_t i = 0; i < vertexArray_.size(); ++i) {
        JS_VERTEX& vertex = vertexArray_[i];
        vertex.color = 0xFFFFFFFFu;
        // Corners 0 to 3 get uv (0,0), (1,0), (1,1), (0,1), matching the positions placeVertices
        // gives them: top-left, then clockwise.
        vertex.u = (i == 1 || i == 2) ? 1.0f : 0.0f;
        vertex.v = (i >= 2) ? 1.0f : 0.0f;
    }
    placeVertices();
    setTexture(defaultTexture());
}

G_SPRITE::G_SPRITE() { init(); }

// The name is only stored; nothing is taken from the repository until acquireTexture runs.
G_SPRITE::G_SPRITE(const std::string& textureName) : textureName_(textureName) { init(); }

G_SPRITE::G_SPRITE(const pugi::xml_node& element) {
    init();
    G_SPRITE::load(element);
}

G_SPRITE::G_SPRITE(const G_SPRITE& other) {
    // copyFrom then copies into, or replaces, the fresh transform that init made.
    init();
    copyFrom(other);
}

G_SPRITE& G_SPRITE::operator=(const G_SPRITE& other) {
    if (this != &other) {
        // The use held by this sprite is given back before copyFrom counts one more use of the
        // source's texture; otherwise it would never be returned.
        G_SPRITE::releaseTexture();
        copyFrom(other);
    }
    return *this;
}

G_SPRITE::~G_SPRITE() {
    G_SPRITE::releaseTexture();
    freeTransform();
}

// Only an owned transform is deleted; a borrowed one belongs to whoever passed it to setTransform.
void G_SPRITE::freeTransform() {
    if (ownsTransform_) {
        delete transform;
    }
    transform = nullptr;
    ownsTransform_ = false;
}

void G_SPRITE::copyFrom(const G_SPRITE& other) {
    renderState = other.renderState;
    textureName_ = other.textureName_;
    width_ = other.width_;
    height_ = other.height_;
    anchor_ = other.anchor_;
    vertexArray_ = other.vertexArray_;

    if (other.ownsTransform_) {
        // The owned transform is copied by value so that each sprite later deletes only its own; a
        // null owned transform becomes a default one.
        JS_TRANSFORM* copy = new JS_TRANSFORM(other.transform != nullptr ? *other.transform : JS_TRANSFORM());
        freeTransform();
        transform = copy;
        ownsTransform_ = true;
    } else if (other.transform != transform) {
        // (A source that borrows this sprite's own transform leaves it here, owned.)
        freeTransform();
        // Both sprites now point at the same borrowed transform, and neither deletes it.
        transform = other.transform;
    }

    // One more use of the very texture the source holds. A texture that did not come from the
    // repository is shared without a count.
    texture = other.hasTexture() ? other.texture : defaultTexture();
    if (other.hasTexture() && repository() != nullptr) {
        repository()->acquireHandle(other.texture);
    }
}

// Passing the current transform again returns early, so an owned one is neither deleted nor
// demoted; null gives a fresh owned transform, so transform is never null after this call.
void G_SPRITE::setTransform(JS_TRANSFORM* given) {
    if (given == transform && given != nullptr) {
        return;
    }
    freeTransform();
    if (given != nullptr) {
        transform = given;
        ownsTransform_ = false;
    } else {
        transform = new JS_TRANSFORM();
        ownsTransform_ = true;
    }
}

// The default texture counts as nothing held, so it is never given back to the repository.
bool G_SPRITE::hasTexture() const { return texture != nullptr && texture != defaultTexture(); }

// Vertex 0 sits at the local origin, x grows to width_ and y grows downwards to height_.
void G_SPRITE::placeVertices() {
    vertexArray_[0].x = 0.0f;
    vertexArray_[0].y = 0.0f;
    vertexArray_[1].x = width_;
    vertexArray_[1].y = 0.0f;
    vertexArray_[2].x = width_;
    vertexArray_[2].y = height_;
    vertexArray_[3].x = 0.0f;
    vertexArray_[3].y = height_;
    for (JS_VERTEX& vertex : vertexArray_) {
        vertex.z = 0.0f;
    }
}

// An anchor outside 0 to 8 leaves the pivot as it is.
void G_SPRITE::applyHotSpot() {
    if (anchor_ >= 0 && anchor_ <= 8) {
        setHotSpot(0.0f, 0.0f, anchor_);
    }
}

void G_SPRITE::setTexture(JS_TEXTURE* record) {
    texture = record;
    // The texture's size is taken only while a dimension is still -1 (never set) and only for a
    // repository texture: a 64 by 32 texture gives a 64 by 32 quad.
    if (record != nullptr && record != defaultTexture() && (width_ == -1.0f || height_ == -1.0f)) {
        width_ = static_cast<float>(record->width);
        height_ = static_cast<float>(record->height);
        placeVertices();
        applyHotSpot();
    }
    applyHotSpot();
}

void G_SPRITE::setSize(float width, float height) {
    width_ = width;
    height_ = height;
    placeVertices();
    applyHotSpot();
}

void G_SPRITE::setHotSpot(float offsetX, float offsetY, std::int32_t anchor) {
    anchor_ = anchor;
    if (transform == nullptr) {
        return;
    }
    // Anchors are laid out row by row: column a % 3, row a / 3. For anchor 5 on a 64 by 32 quad,
    // column 2 and row 1 give the pivot (64, 16) plus the offsets.
    const std::int32_t a = (anchor >= 0 && anchor <= 8) ? anchor : HS_MID;
    // The size is read from the vertex positions, which placeVertices keeps equal to width_ and
    // height_.
    const float width = vertexArray_[1].x - vertexArray_[0].x;
    const float height = vertexArray_[3].y - vertexArray_[0].y;
    transform->pivot.x = static_cast<float>(a % 3) * width / 2.0f + offsetX;
    transform->pivot.y = static_cast<float>(a / 3) * height / 2.0f + offsetY;
}

void G_SPRITE::setTextureName(const std::string& name) {
    // With nothing held, only the name changes; a held texture is swapped at once for the named
    // one.
    if (!hasTexture()) {
        textureName_ = name;
        return;
    }
    releaseTexture();
    textureName_ = name;
    acquireTexture();
}

void G_SPRITE::acquireTexture() {
    // Returns early while a texture is held, so calling it twice counts only one use.
    if (hasTexture() || textureName_.empty() || repository() == nullptr) {
        return;
    }
    JS_TEXTURE* record = repository()->acquireTexture(textureName_);
    if (record == nullptr) {
        return;  // not loadable: the default texture stays and nothing is held
    }
    setTexture(record);
}

void G_SPRITE::releaseTexture() {
    if (!hasTexture()) {
        return;
    }
    if (repository() != nullptr) {
        repository()->releaseTextureByHandle(texture);
    }
    texture = defaultTexture();
}

void G_SPRITE::tileTexture() {
    // A texture of zero width or height is skipped because the repeat counts divide by it.
    if (texture == nullptr || texture->width <= 0 || texture->height <= 0) {
        return;
    }
    // The repeat count is the whole-pixel size over the texture size: a quad 100.7 wide on a
    // 32-wide texture repeats 100 / 32 = 3.125 times.
    const float u = std::trunc(width_) / static_cast<float>(texture->width);
    const float v = std::trunc(height_) / static_cast<float>(texture->height);
    vertexArray_[0].u = 0.0f;
    vertexArray_[0].v = 0.0f;
    vertexArray_[1].u = u;
    vertexArray_[1].v = 0.0f;
    vertexArray_[2].u = u;
    vertexArray_[2].v = v;
    vertexArray_[3].u = 0.0f;
    vertexArray_[3].v = v;
}

bool G_SPRITE::load(const pugi::xml_node& element) {
    if (!element) {
        return false;
    }
    // A FILE child wins over the TEXTURE attribute.
    if (const pugi::xml_node file = element.child("FILE")) {
        setTextureName(file.child_value());
    } else if (const pugi::xml_attribute name = element.attribute("TEXTURE")) {
        setTextureName(name.as_string());
    }
    if (const pugi::xml_node hotSpot = element.child("HOT_SPOT")) {
        setHotSpot(0.0f, 0.0f, hotSpotFromName(hotSpot.child_value()));
    }
    if (transform != nullptr) {
        if (const pugi::xml_node pos = element.child("POS")) {
            JS_VECTOR2 position{transform->position.x, transform->position.y};
            position.parse(pos.child_value());
            transform->position = JS_VECTOR3{position.x, position.y, 0.0f};
        }
        if (const pugi::xml_node transformText = element.child("TRANSFORM")) {
            transform->parse(transformText.child_value());
        }
    }
    // SIZE is read after HOT_SPOT; setSize reapplies the anchor, so the pivot follows the new
    // size.
    if (const pugi::xml_node size = element.child("SIZE")) {
        JS_VECTOR2 value{width_, height_};
        value.parse(size.child_value());
        setSize(value.x, value.y);
    }
    if (const pugi::xml_node color = element.child("COLOR")) {
        JS_COLOR value{0xFFFFFFFFu};
        parseColor(color.child_value(), value);
        setColor(value.value());
    }
    if (const pugi::xml_node texel = element.child("TEXEL")) {
        const auto pieces = splitByChar(texel.child_value(), ' ');
        float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // With fewer than four numbers, every texture coordinate becomes 0.
        if (pieces.size() >= 4) {
            for (std::size_t i = 0; i < 4; ++i) {
                rect[i] = readFloat(pieces[i]);
            }
        }
        const float left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
        vertexArray_[0].u = left;
        vertexArray_[0].v = top;
        vertexArray_[1].u = right;
        vertexArray_[1].v = top;
        vertexArray_[2].u = right;
        vertexArray_[2].v = bottom;
        vertexArray_[3].u = left;
        vertexArray_[3].v = bottom;
    }
    return true;
}

void G_SPRITE::draw() {
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    if (renderer == nullptr) {
        return;
    }
    // The world matrix is rebuilt from the transform on every draw; without a transform the
    // renderer keeps its current matrix.
    if (transform != nullptr) {
        JS_MATRIX& world = renderer->worldMatrix();
        world.setIdentity();
        world.setTransform(transform->world());
    }
    renderer->draw(vertices, texture, &renderState, 4, indices, 6);
}

bool G_SPRITE::isMouseOver() const {
    const JS_POINT* mouse = gEngineCallbacks.mousePoint;
    if (mouse == nullptr) {
        return false;
    }
    float left = 0.0f;
    float top = 0.0f;
    if (transform != nullptr) {
        // Only the parents' scale and rotation move the position; the sprite's own do not apply.
        const JS_TRANSFORM placed = transform->world();
        left = placed.position.x - transform->pivot.x;
        top = placed.position.y - transform->pivot.y;
    }
    const float x = static_cast<float>(mouse->x);
    const float y = static_cast<float>(mouse->y);
    // The edges count as inside; the box uses width_ and height_, not the texture's size.
    return x >= left && x <= left + width_ && y >= top && y <= top + height_;
}

// ========================================================================================= animation

G_ANIMATION::G_ANIMATION() { reset(); }

// reset gives every playback default before load overrides what the element sets.
G_ANIMATION::G_ANIMATION(const pugi::xml_node& element) {
    reset();
    G_ANIMATION::load(element);
}

G_ANIMATION::G_ANIMATION(const G_ANIMATION& other) : G_SPRITE(other), JI_FRAME_PLAYBACK() {
    copyAnimation(other);
    delay = other.delay;
}

G_ANIMATION& G_ANIMATION::operator=(const G_ANIMATION& other) {
    if (this != &other) {
        G_SPRITE::operator=(other);
        copyAnimation(other);
    }
    return *this;
}

G_ANIMATION::~G_ANIMATION() = default;

// The texture coordinates of the current frame have already come over with the base copy of the
// vertices.
void G_ANIMATION::copyAnimation(const G_ANIMATION& other) {
    columns_ = other.columns_;
    rows_ = other.rows_;
    frameWidth_ = other.frameWidth_;
    frameHeight_ = other.frameHeight_;
    reverse = other.reverse;
    pingPong = other.pingPong;
    loop = other.loop;
    flip = other.flip;
    playing = other.playing;
    current = other.current;
    frameCount_ = other.frameCount_;
    step = other.step;
    fps = other.fps;
    accumulator = other.accumulator;
}

void G_ANIMATION::reset() {
    renderState &= ~0x18000u;
    // A 1 by 1 grid with one frame makes setFrame(0) show the whole texture.
    setGrid(1, 1);
    frameCount_ = 1;
    fps = 1.0f;
    step = 1;
    current = 0;
    reverse = true;
    pingPong = false;
    loop = true;
    flip = false;
    accumulator = 0.0f;
    playing = false;
    delay = 0.0f;
    setFrame(0);
}

bool G_ANIMATION::load(const pugi::xml_node& element) {
    if (!G_SPRITE::load(element)) {
        return false;
    }
    // Without this child the sprite items have already been applied, but false is returned.
    const pugi::xml_node animation = element.child("ANIMATION");
    if (!animation) {
        return false;
    }
    loop = readFlag(animation.attribute("loop").as_string());
    flip = readFlag(animation.attribute("flip").as_string());
    pingPong = readFlag(animation.attribute("ping_pong").as_string());
    reverse = readFlag(animation.attribute("reverese").as_string());
    JS_INT_PAIR grid{columns_, rows_};
    parseIntPair(animation.attribute("grid").as_string(), grid);
    setGrid(grid.a, grid.b);
    setFrameCount(readInt(animation.attribute("frames").as_string()));
    fps = readFloat(animation.attribute("fps").as_string());
    // Re-places the texture coordinates of the current frame for the grid, frame count and flip
    // just read.
    setFrame(current);
    return true;
}

void G_ANIMATION::acquireTexture() {
    G_SPRITE::acquireTexture();
    // The grid is reapplied so that the quad takes the frame size of the texture just taken.
    setGrid(columns_, rows_);
}

void G_ANIMATION::setGrid(std::int32_t columns, std::int32_t rows) {
    // A grid needs at least one column and one row: 0 or less would divide by zero.
    columns_ = columns < 1 ? 1 : columns;
    rows_ = rows < 1 ? 1 : rows;
    // The frame sizes are fractions of the texture: a 256 by 64 texture in a 4 by 2 grid gives
    // 0.25 by 0.5 and, below, a 64 by 32 quad; integer division drops any remainder pixels.
    frameWidth_ = 1.0f / static_cast<float>(columns_);
    frameHeight_ = 1.0f / static_cast<float>(rows_);
    // A single-frame grid keeps whatever size the sprite already has.
    if (columns_ == 1 && rows_ == 1) {
        return;
    }
    const std::int32_t textureWidth = texture != nullptr ? texture->width : 0;
    const std::int32_t textureHeight = texture != nullptr ? texture->height : 0;
    setSize(static_cast<float>(textureWidth / columns_), static_cast<float>(textureHeight / rows_));
}

void G_ANIMATION::setFrame(std::int32_t index) {
    accumulator = 0.0f;
    // Wraps into 0 to frameCount_ - 1: with 6 frames, -1 % 6 is -1, which becomes 5.
    index %= frameCount_;
    if (index < 0) {
        index += frameCount_;
    }
    current = index;
    const std::int32_t column = index % columns_;
    // Frames run row by row: frame 5 on 4 columns is column 1, row 1, so u runs from 0.25 to 0.5
    // and v from 0.5 to 1.0.
    const std::int32_t row = index / columns_;
    const float top = static_cast<float>(row) * frameHeight_;
    const float bottom = top + frameHeight_;
    float left = static_cast<float>(column) * frameWidth_;
    float right = left + frameWidth_;
    if (flip) {
        // Swapping the u edges mirrors the frame horizontally.
        std::swap(left, right);
    }
    JS_VERTEX* v = vertexArray().data();
    v[0].u = left;
    v[0].v = top;
    v[1].u = right;
    v[1].v = top;
    v[2].u = right;
    v[2].v = bottom;
    v[3].u = left;
    v[3].v = bottom;
}

void G_ANIMATION::startPlayback(std::int32_t frame) {
    playing = true;
    step = 1;
    accumulator = 0.0f;
    setFrame(frame);
}

// Returns 1 when a frame was advanced and 0 otherwise.
std::int32_t G_ANIMATION::update(float dt) {
    if (!playing || dt == 0.0f) {
        return 0;
    }
    if (delay > 0.0f) {
        // The delay counts down first; time left over when it ends is not passed on to the frames.
        delay -= dt;
        if (delay > 0.0f) {
            return 0;
        }
    }
    // With fps 10 and dt 0.016 the accumulator grows by 0.16 per call, so the seventh call (1.12)
    // advances; setFrame then restarts it from 0 and drops the excess.
    accumulator += fps * dt;
    if (!(accumulator > 1.0f)) {
        return 0;
    }
    // Each advance shows the frame the previous one reached.
    setFrame(current);
    current += step;

    // An index left out of range here is wrapped by setFrame on the next advance.
    const std::int32_t last = frameCount_ - 1;
    if (std::abs(current) > last) {
        if (pingPong && (loop || reverse)) {
            step = -step;
            // Bounces back from the end: with 4 frames, current 4 and step 1 become step -1 and
            // current 2.
            current += 2 * step;
        } else if (loop && reverse) {
            current = 0;
        } else if (!loop && (pingPong || reverse)) {
            playing = false;  // off/on/off and off/off/on
        }
    }
    if (current < 0) {
        if (loop && pingPong) {
            step = -step;
            // Bounces back from the start: current -1 with step -1 becomes step 1 and current 1.
            current = 1;
        } else if (loop && !reverse) {
            current = last;
        } else if (!loop && pingPong && reverse) {
            if (step == -1) {
                playing = false;
            }
        } else if (!loop && pingPong && !reverse) {
            step = -step;
            current += 2 * step;
        } else if (!loop && !pingPong && !reverse) {
            playing = false;
        }
    }
    return 1;
}

}  // namespace QEL
