#pragma once
// The drawable header and the textured rectangle. A JC_MESH carries exactly what the renderer's
// draw takes: vertices, indices, texture, render-state word and transform. A JC_QUAD is a mesh of
// four vertices (0 upper-left, 1 upper-right, 2 lower-right, 3 lower-left) with the shared index
// table 0 1 2 0 2 3: a region of a texture (possibly stored turned by 90 degrees in its atlas),
// frames of a strip, tiling, hot-spot placement and two ways of drawing.

#include <array>
#include <cstdint>

#include "engine/core/records.h"
#include "engine/platform/renderer.h"

namespace QEL {

// A plain header, no virtual operations. Nothing here is owned.
struct JC_MESH {
    JS_VERTEX* vertices = nullptr;
    std::int32_t vertexCount = 0;
    const std::uint16_t* indices = nullptr;
    std::int32_t indexCount = 0;
    JS_TEXTURE* texture = nullptr;
    std::uint32_t renderState = 0;
    JS_TRANSFORM* transform = nullptr;

    // Writes the colour 0xAARRGGBB into every vertex.
    void setColor(std::uint32_t color);
};

// A region of a texture, in pixels and texture coordinates.
struct JS_TEXTURE_REGION {
    JS_TEXTURE* texture = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float left = 0.0f;
    float bottom = 1.0f;
    bool rotated = false;
};

class JC_QUAD : public JC_MESH {
public:
    static constexpr std::uint32_t kStateClear = 0x50C0;
    static constexpr std::uint32_t kStateSet = 0x2432;
    // The index table every quad shares.
    static const std::uint16_t kIndices[6];

    // Four zeroed vertices (colour 0), UV rectangle 0 0 1 1, no texture and no transform yet.
    JC_QUAD();
    // The same, then the whole texture as its region, with the transform (a new own one for null);
    // without a texture nothing more.
    JC_QUAD(JS_TEXTURE* texture, JS_TRANSFORM* transform);
    ~JC_QUAD();
    JC_QUAD(const JC_QUAD&) = delete;
    JC_QUAD& operator=(const JC_QUAD&) = delete;

    // Deletes the quad (made with new), its own transform with it.
    void destroy();

    // -1 (nothing changed) for a null region or a region without texture. Otherwise takes the
    // region's texture, UV rectangle and rotation and the transform, sizes the quad to the region
    // and makes it opaque white; 1.
    std::int32_t setTextureRegion(const JS_TEXTURE_REGION* region, JS_TRANSFORM* transform);
    // Uses the transform (not owned) or, for null, a new own one at the origin with scale 1.
    void setTransform(JS_TRANSFORM* transform);
    // Sets the texture and the textured bit (cleared for null). -1 when the quad has no vertices.
    std::int32_t setTexture(JS_TEXTURE* record);
    // Shows frame k of a strip of n equal frames side by side in the UV rectangle; indices past
    // the strip take the strips below. Nothing for n below 1.
    void setFrame(std::int32_t frameCount, std::int32_t frame);
    // Lets the texture repeat over the quad, one texture pixel per quad pixel (with the repeat bits
    // of the state word).
    void tileTexture();
    // Places the pivot at the anchor (0..8 row by row from the upper left; anything else counts as
    // the centre) plus the offset, so the anchor lands on the transform's position.
    void setHotSpot(float offsetX, float offsetY, std::int32_t anchor);
    void setHotSpotAlt(float offsetX, float offsetY, std::int32_t anchor) { setHotSpot(offsetX, offsetY, anchor); }

    // Draws with the transform composed with its parents.
    void draw();
    // Draws at (x, y) turned by the angle and scaled (a y scale of 0 means the x scale), without
    // the parent chain; the transform's position x and y, rotation and scale are put back
    // afterwards, with position z 0 and scale z 1.
    void drawAt(float x, float y, float angle, float scaleX, float scaleY);
    // One glyph: at (x, y), texture coordinates at the given fractions of the UV rectangle, width x
    // height in size, pivot at the upper-left corner.
    void drawRegion(float x, float y, float left, float top, float right, float bottom, float width, float height);

    // Shows the part of the UV rectangle between the fractions, measured across and down the
    // picture as drawn (for a region stored turned in its atlas they run along the other axes).
    void showFraction(float left, float top, float right, float bottom);
    // The vertices become width x height from the upper-left corner; the pivot stays.
    void setSize(float width, float height);
    std::array<JS_VERTEX, 4>& vertexArray() { return vertexArray_; }
    const std::array<JS_VERTEX, 4>& vertexArray() const { return vertexArray_; }
    bool ownsTransform() const { return ownsTransform_; }
    float uvLeft() const { return uvLeft_; }
    float uvTop() const { return uvTop_; }
    float uvRight() const { return uvRight_; }
    float uvBottom() const { return uvBottom_; }
    bool rotated() const { return rotated_; }
    float width() const { return vertexArray_[1].x - vertexArray_[0].x; }
    float height() const { return vertexArray_[3].y - vertexArray_[0].y; }

private:
    void setCorners(float left, float top, float right, float bottom);
    void drawWithWorld(const JS_TRANSFORM& world);

    std::array<JS_VERTEX, 4> vertexArray_{};
    bool ownsTransform_ = false;
    float uvLeft_ = 0.0f;
    float uvTop_ = 0.0f;
    float uvRight_ = 1.0f;
    float uvBottom_ = 1.0f;
    bool rotated_ = false;
};

}  // namespace QEL
