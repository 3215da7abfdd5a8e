#pragma once
// Nine-part frames: a resizable frame drawn from nine sprites. The four corners keep their size,
// the four edges stretch along their length and the middle both ways. Every part hangs on the
// frame's own transform, on which the frame is centred.

#include "engine/core/records.h"
#include "engine/graphics/sprite.h"

#include <array>
#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

namespace QEL {

class G_SPRITE9 {
public:
    // The parts, in drawing order.
    enum Part : std::int32_t {
        UPPER_LEFT = 0,
        UPPER = 1,
        UPPER_RIGHT = 2,
        RIGHT = 3,
        LOWER_RIGHT = 4,
        LOWER = 5,
        LOWER_LEFT = 6,
        LEFT = 7,
        MIDDLE = 8,
    };

    // Width and height unset (-1); the parts attached to the frame transform.
    G_SPRITE9();
    G_SPRITE9(const G_SPRITE9&) = delete;
    G_SPRITE9& operator=(const G_SPRITE9&) = delete;

    // Every part's transform gets the frame transform as parent. Repeat bits: the upper and lower
    // edges repeat along u, the left and right edges along v, the middle along both; corners clamp.
    void attachParts();
    // The attributes "ul", "up", "ur", "rt", "dr", "dn", "dl", "lt" and "mid" name the part
    // textures; a missing or empty one leaves its part alone. False for a null element.
    bool load(const pugi::xml_node& element);
    // Renames the parts whose new name is not empty, in part order.
    void setNames(const std::string& upperLeft, const std::string& upper, const std::string& upperRight,
                  const std::string& right, const std::string& lowerRight, const std::string& lower,
                  const std::string& lowerLeft, const std::string& left, const std::string& middle);
    // Acquires the nine textures, measures the minimum size, gives an unset width or height the
    // minimum, then lays the parts out.
    void loadResources();
    // Sizes the middle and the edges to the frame and places all parts around the middle.
    void layout();
    // Draws the parts that hold a real texture, upper-left first and the middle last.
    void draw();

    G_SPRITE& part(std::int32_t index) { return parts_[static_cast<std::size_t>(index)]; }
    const G_SPRITE& part(std::int32_t index) const { return parts_[static_cast<std::size_t>(index)]; }
    float minimumWidth() const { return minWidth_; }
    float minimumHeight() const { return minHeight_; }

    JS_TRANSFORM frame;    // the frame is centred on its position
    float width = -1.0f;   // -1: not set
    float height = -1.0f;  // -1: not set

private:
    // The corner that measures the left (right) side: the upper one when it has a texture, else
    // the lower one when it has one, else none.
    const G_SPRITE* leftCorner() const;
    const G_SPRITE* rightCorner() const;
    void measureMinimum();

    std::array<G_SPRITE, 9> parts_;
    float minWidth_ = 0.0f;
    float minHeight_ = 0.0f;
};

}  // namespace QEL
