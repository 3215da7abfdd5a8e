/*
 * Implements the four-vertex textured rectangle. It owns its vertex array, shares one index table,
 * and keeps a UV rectangle plus a rotated flag from which every texture-coordinate change is
 * rebuilt through setCorners. setTextureRegion is the usual entry: it picks the texture,
 * transform, size and corners, and setFrame, showFraction and tileTexture then rewrite only the
 * corners within that UV rectangle. Drawing loads a world transform into the renderer's world
 * matrix and hands the renderer the mesh fields. The transform is either borrowed or owned, and
 * ownsTransform_ decides whether it is deleted.
 */
#include "engine/graphics/mesh.h"

#include "engine/core/engine.h"

namespace QEL {

const std::uint16_t JC_QUAD::kIndices[6] = {0, 1, 2, 0, 2, 3};

void JC_MESH::setColor(std::uint32_t color) { fillVertexColor(vertices, vertexCount, color); }

JC_QUAD::JC_QUAD() {
    vertices = vertexArray_.data();
    vertexCount = 4;
    indices = kIndices;
    indexCount = 6;
    // Only the bits of kStateClear are cleared and those of kStateSet added; any other bits of the
    // state word are kept.
    renderState = (renderState & ~kStateClear) | kStateSet;
}

JC_QUAD::JC_QUAD(JS_TEXTURE* record, JS_TRANSFORM* transformIn) : JC_QUAD() {
    if (record == nullptr) {
        return;  // no region: nothing is taken, as with setTextureRegion
    }
    // The region keeps its default UV rectangle 0 0 1 1, unturned, and is sized to the texture in
    // pixels.
    JS_TEXTURE_REGION whole;
    whole.texture = record;
    whole.width = static_cast<float>(record->width);
    whole.height = static_cast<float>(record->height);
    setTextureRegion(&whole, transformIn);
}

JC_QUAD::~JC_QUAD() {
    if (ownsTransform_) {
        delete transform;
    }
}

void JC_QUAD::destroy() { delete this; }

void JC_QUAD::setTransform(JS_TRANSFORM* transformIn) {
    // An owned transform is deleted before it is replaced, so it does not outlive the switch.
    if (ownsTransform_) {
        delete transform;
    }
    if (transformIn != nullptr) {
        transform = transformIn;
        ownsTransform_ = false;
    } else {
        transform = new JS_TRANSFORM;
        ownsTransform_ = true;
    }
}

std::int32_t JC_QUAD::setTextureRegion(const JS_TEXTURE_REGION* region, JS_TRANSFORM* transformIn) {
    if (region == nullptr || region->texture == nullptr) {
        return -1;
    }
    texture = region->texture;
    // rotated_ is set before setCorners below because it decides which vertex takes which corner.
    rotated_ = region->rotated;
    setTransform(transformIn);
    uvLeft_ = region->left;
    uvTop_ = region->top;
    uvRight_ = region->right;
    uvBottom_ = region->bottom;
    setSize(region->width, region->height);
    setCorners(uvLeft_, uvTop_, uvRight_, uvBottom_);
    setColor(0xFFFFFFFFu);
    return 1;
}

std::int32_t JC_QUAD::setTexture(JS_TEXTURE* record) {
    if (vertices == nullptr) {
        return -1;
    }
    texture = record;
    if (record != nullptr) {
        renderState |= 0x400u;
    } else {
        renderState &= ~0x400u;
    }
    return 1;
}

void JC_QUAD::setSize(float width, float height) {
    vertexArray_[1].x = width;
    vertexArray_[2].x = width;
    vertexArray_[2].y = height;
    vertexArray_[3].y = height;
}

void JC_QUAD::showFraction(float left, float top, float right, float bottom) {
    const float du = uvRight_ - uvLeft_;
    const float dv = uvBottom_ - uvTop_;
    if (!rotated_) {
        setCorners(uvLeft_ + left * du, uvTop_ + top * dv, uvLeft_ + right * du, uvTop_ + bottom * dv);
    } else {
        // Turned: across the picture runs up the texture's v axis, down it along u.
        setCorners(uvLeft_ + top * du, uvTop_ + (1.0f - right) * dv, uvLeft_ + bottom * du, uvTop_ + (1.0f - left) * dv);
    }
}

void JC_QUAD::setCorners(float left, float top, float right, float bottom) {
    JS_VERTEX* v = vertexArray_.data();
    if (!rotated_) {
        v[0].u = left, v[0].v = top;
        v[1].u = right, v[1].v = top;
        v[2].u = right, v[2].v = bottom;
        v[3].u = left, v[3].v = bottom;
    } else {
        // Turned: each vertex takes the corner that the vertex before it would take unturned, so
        // the upper-left vertex gets the left-bottom corner.
        v[0].u = left, v[0].v = bottom;
        v[1].u = left, v[1].v = top;
        v[2].u = right, v[2].v = top;
        v[3].u = right, v[3].v = bottom;
    }
}

void JC_QUAD::setFrame(std::int32_t frameCount, std::int32_t frame) {
    if (frameCount < 1) {
        return;
    }
    const float n = static_cast<float>(frameCount);
    // Example: 4 frames and frame 5 give column 1 and row 1, so u spans a quarter to a half of the
    // UV width, and v spans the rectangle's height once more below it.
    const float c = static_cast<float>(frame % frameCount);
    const float r = static_cast<float>(frame / frameCount);
    const float du = uvRight_ - uvLeft_;
    const float dv = uvBottom_ - uvTop_;
    if (!rotated_) {
        setCorners(uvLeft_ + (c / n) * du, uvTop_ + r * dv, uvLeft_ + ((c + 1.0f) / n) * du, uvTop_ + (r + 1.0f) * dv);
    } else {
        setCorners(uvLeft_ + r * du, uvTop_ + (1.0f - (c + 1.0f) / n) * dv, uvLeft_ + (r + 1.0f) * du,
                   uvTop_ + (1.0f - c / n) * dv);
    }
}

void JC_QUAD::tileTexture() {
    if (texture == nullptr || texture->width <= 0 || texture->height <= 0) {
        return;
    }
    // Sizes are cut to whole pixels. Example: a quad 64 wide on a texture 32 wide sets u to run
    // over twice the UV width, so the picture repeats twice.
    const float w = static_cast<float>(static_cast<std::int32_t>(width()));
    const float h = static_cast<float>(static_cast<std::int32_t>(height()));
    const float tw = static_cast<float>(texture->width);
    const float th = static_cast<float>(texture->height);
    const float du = uvRight_ - uvLeft_;
    const float dv = uvBottom_ - uvTop_;
    if (!rotated_) {
        setCorners(uvLeft_, uvTop_, uvLeft_ + du * w / tw, uvTop_ + dv * h / th);
    } else {
        setCorners(uvLeft_, uvTop_ + dv * (1.0f - w / tw), uvLeft_ + du * h / th, uvBottom_);
    }
}

void JC_QUAD::setHotSpot(float offsetX, float offsetY, std::int32_t anchor) {
    if (anchor < 0 || anchor > 8) {
        anchor = HS_MID;
    }
    if (transform == nullptr) {
        setTransform(nullptr);
    }
    // The anchor's column (anchor % 3) and row (anchor / 3) pick 0, half or all of the width and
    // height; anchor 8 puts the pivot at (width, height), the lower-right corner.
    transform->pivot.x = static_cast<float>(anchor % 3) * width() / 2.0f + offsetX;
    transform->pivot.y = static_cast<float>(anchor / 3) * height() / 2.0f + offsetY;
}

void JC_QUAD::drawWithWorld(const JS_TRANSFORM& world) {
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    if (renderer == nullptr) {
        return;
    }
    JS_MATRIX& matrix = renderer->worldMatrix();
    matrix.setIdentity();
    matrix.setTransform(world);
    renderer->draw(vertices, texture, &renderState, vertexCount, indices, indexCount);
}

void JC_QUAD::draw() {
    if (transform == nullptr) {
        // Without a transform the quad is drawn with a default-built one.
        drawWithWorld(JS_TRANSFORM{});
        return;
    }
    drawWithWorld(transform->world());
}

void JC_QUAD::drawAt(float x, float y, float angle, float scaleX, float scaleY) {
    if (transform == nullptr) {
        setTransform(nullptr);
    }
    if (scaleY == 0.0f) {
        scaleY = scaleX;
    }
    const JS_VECTOR3 savedPosition = transform->position;
    const JS_VECTOR3 savedRotation = transform->rotation;
    const JS_VECTOR3 savedScale = transform->scale;
    transform->position = {x, y, 0.0f};
    transform->rotation = {0.0f, 0.0f, angle};
    transform->scale = {scaleX, scaleY, 1.0f};
    // The copy has no parent, so this draw ignores the parent chain while the quad's own transform
    // keeps its parent.
    JS_TRANSFORM placement = *transform;
    placement.parent = nullptr;
    drawWithWorld(placement);
    transform->position = {savedPosition.x, savedPosition.y, 0.0f};
    transform->rotation = savedRotation;
    transform->scale = {savedScale.x, savedScale.y, 1.0f};
}

void JC_QUAD::drawRegion(float x, float y, float left, float top, float right, float bottom, float width,
                         float height) {
    if (transform == nullptr) {
        setTransform(nullptr);
    }
    transform->position.x = x;
    transform->position.y = y;
    const float du = uvRight_ - uvLeft_;
    const float dv = uvBottom_ - uvTop_;
    // The corners, size, position and pivot set here stay on the quad after the draw.
    setCorners(uvLeft_ + left * du, uvTop_ + top * dv, uvLeft_ + right * du, uvTop_ + bottom * dv);
    setSize(width, height);
    setHotSpot(0.0f, 0.0f, HS_UL);
    draw();
}

}  // namespace QEL
