#pragma once
// Sprites and frame animations. A G_SPRITE is a textured rectangle described in XML whose texture
// is taken from the resource repository by name when its owner loads resources and given back
// when the owner releases them; until then it holds the renderer's default texture. A G_ANIMATION
// cuts one texture into a grid of equal frames and plays them at a frame rate.

#include "engine/core/records.h"
#include "engine/graphics/bots.h"
#include "engine/graphics/mesh.h"

#include <array>
#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

namespace QEL {

class G_SPRITE : public JC_MESH {
public:
    // State word of a sprite: these bits cleared, then kStateSet set (blending, anisotropic filter,
    // textured triangle list).
    static constexpr std::uint32_t kStateClear = 0x250C0;
    static constexpr std::uint32_t kStateSet = 0x2432;

    // Width and height -1 (taken from the texture), anchor 4, an own transform, the default texture.
    G_SPRITE();
    explicit G_SPRITE(const std::string& textureName);
    // Then load(element).
    explicit G_SPRITE(const pugi::xml_node& element);
    // Takes the state word, name, size, anchor and vertices of the source; copies an owned
    // transform and shares a borrowed one; a real texture held by the source is taken again (one
    // more use).
    G_SPRITE(const G_SPRITE& other);
    // The same as the copy, after giving back the held texture.
    G_SPRITE& operator=(const G_SPRITE& other);
    // Gives a held texture back.
    virtual ~G_SPRITE();

    // Reads the sprite's XML element: "FILE" (or the attribute "TEXTURE"), "HOT_SPOT", "POS",
    // "TRANSFORM", "SIZE", "COLOR", "TEXEL". Missing children keep their values; the texture is
    // not acquired. False for a null element.
    virtual bool load(const pugi::xml_node& element);
    // While the default texture is held and the name is not empty: the named resource is loaded
    // when needed, its use count raised, and its texture taken. A name the repository does not
    // know, or a texture that does not load, leaves the default texture.
    virtual void acquireTexture();
    // Gives a held texture back to the repository (its use count lowered) and takes the default
    // texture again.
    virtual void releaseTexture();

    // While the default texture is held only the name changes; otherwise the held texture is given
    // back and the new one acquired.
    void setTextureName(const std::string& name);
    const std::string& textureName() const { return textureName_; }
    // Takes the record; a real texture gives an unset size (-1) the texture's size. The hot spot is
    // applied again.
    void setTexture(JS_TEXTURE* record);
    // True when the texture held is a real one (not null, not the renderer's default texture).
    bool hasTexture() const;

    // Lets the texture repeat over the sprite: u runs to int(width) / texture width, v to
    // int(height) / texture height (with the repeat bits of the state word).
    void tileTexture();
    // Places the transform's pivot at the anchor (0..8 row by row from the upper left; anything
    // else counts as the centre) plus the offset, measured on the vertices. The anchor is kept.
    void setHotSpot(float offsetX, float offsetY, std::int32_t anchor);
    // The vertices become width x height; the hot spot follows when the anchor is at most 8.
    void setSize(float width, float height);
    // Deletes an owned transform; then uses the given one (not owned) or, for null, a new owned one
    // (scale 1 1 1, no parent).
    void setTransform(JS_TRANSFORM* transform);
    float width() const { return width_; }
    float height() const { return height_; }
    std::int32_t anchor() const { return anchor_; }
    bool ownsTransform() const { return ownsTransform_; }

    // Loads the renderer's world matrix from the transform composed with its parents (when there
    // is a transform) and draws the four vertices.
    void draw();
    // True when the mouse point lies in the rectangle of width x height whose upper-left corner is
    // the position composed with the parent chain minus the pivot, edges included. The sprite's own
    // scale and rotation are not applied.
    bool isMouseOver() const;

    // The four vertices: 0 upper-left, 1 upper-right, 2 lower-right, 3 lower-left.
    std::array<JS_VERTEX, 4>& vertexArray() { return vertexArray_; }
    const std::array<JS_VERTEX, 4>& vertexArray() const { return vertexArray_; }

protected:
    // The renderer's default texture, or null without a renderer.
    static JS_TEXTURE* defaultTexture();
    // Vertex positions (0, 0), (width, 0), (width, height), (0, height).
    void placeVertices();
    void applyHotSpot();
    void copyFrom(const G_SPRITE& other);
    void freeTransform();

private:
    void init();

    std::array<JS_VERTEX, 4> vertexArray_{};
    std::string textureName_;
    float width_ = -1.0f;
    float height_ = -1.0f;
    std::int32_t anchor_ = HS_MID;
    bool ownsTransform_ = true;
};

// A sprite that shows one frame of a grid at a time and plays the frames at a frame rate,
// forward, looping, ping-pong or mirrored.
class G_ANIMATION : public G_SPRITE, public JI_FRAME_PLAYBACK {
public:
    G_ANIMATION();
    // Then load(element).
    explicit G_ANIMATION(const pugi::xml_node& element);
    G_ANIMATION(const G_ANIMATION& other);
    // The sprite assignment plus the grid, frame sizes, flags, current frame, frame count, step,
    // frame rate and accumulator.
    G_ANIMATION& operator=(const G_ANIMATION& other);
    ~G_ANIMATION() override;

    // The sprite's element, then its child "ANIMATION" (required): "loop", "flip", "ping_pong",
    // "reverese", "grid" ("columns rows"), "frames", "fps". The current frame is shown again.
    bool load(const pugi::xml_node& element) override;
    // The sprite's, then the grid again: the frame size depends on the texture.
    void acquireTexture() override;

    // Defaults: repeat bits cleared, grid 1 x 1, 1 frame at 1 frame per second, step +1, "reverese"
    // and loop on, ping-pong and flip off, not playing, no delay, frame 0 shown.
    void reset();
    // Frames of 1 / columns by 1 / rows of the texture; unless the grid is 1 x 1 the sprite takes
    // the size of one frame. Columns or rows below 1 count as 1.
    void setGrid(std::int32_t columns, std::int32_t rows);
    // Shows frame n mod the frame count (which becomes the current frame); accumulator 0.
    void setFrame(std::int32_t index);
    // Advances by the frame time: 1 when it showed a frame.
    std::int32_t update(float dt);

    // JI_FRAME_PLAYBACK: what the animation bot drives.
    bool isReverse() const override { return reverse; }
    std::int32_t frameCount() const override { return frameCount_; }
    void startPlayback(std::int32_t frame) override;
    std::int32_t advance(float dt) override { return update(dt); }
    bool isPlaying() const override { return playing; }

    void setFrameCount(std::int32_t count) { frameCount_ = count < 1 ? 1 : count; }
    std::int32_t columns() const { return columns_; }
    std::int32_t rows() const { return rows_; }
    std::int32_t currentFrame() const { return current; }
    float frameWidth() const { return frameWidth_; }
    float frameHeight() const { return frameHeight_; }

    bool reverse = true;  // "reverese": play forward and wrap to frame 0
    bool pingPong = false;
    bool loop = true;
    bool flip = false;  // mirrors every frame left to right
    bool playing = false;
    std::int32_t current = 0;  // the frame the next advance shows
    std::int32_t step = 1;     // +1 or -1
    float fps = 1.0f;
    float accumulator = 0.0f;
    float delay = 0.0f;  // counted down by update before the first frame

private:
    void copyAnimation(const G_ANIMATION& other);

    std::int32_t columns_ = 1;
    std::int32_t rows_ = 1;
    std::int32_t frameCount_ = 1;
    float frameWidth_ = 1.0f;
    float frameHeight_ = 1.0f;
};

}  // namespace QEL
