/*
 * Lays out and draws a frame made of nine sprites held in one array in part order. Construction
 * hangs every part on the frame transform and gives the edges and the middle their repeat bits.
 * load or setNames give the parts texture names, and loadResources acquires the textures, fills an
 * unset width or height with the measured minimum and calls layout. layout must run again after
 * width or height change. Parts are placed by pivots around the middle, which is centred on the
 * frame's position.
 */
#include "engine/graphics/nine_part.h"

#include <pugixml.hpp>

namespace QEL {

namespace {

constexpr std::uint32_t kRepeatU = 0x8000;
constexpr std::uint32_t kRepeatV = 0x10000;

// How one part is placed: the anchor passed to setHotSpot, and an offset that layout multiplies by
// p (half the middle's width) and q (half its height).
struct Placement {
    std::int32_t anchor;
    float offsetX;  // in units of p
    float offsetY;  // in units of q
};

// Each part's anchor and offset around the middle, in part order.
constexpr Placement kPlacements[9] = {
    {HS_DR, 1.0f, 1.0f},    // upper-left: its lower-right corner on the middle's upper-left one
    {HS_MD, 0.0f, 1.0f},    // upper edge
    {HS_DL, -1.0f, 1.0f},   // upper-right
    {HS_ML, -1.0f, 0.0f},   // right edge
    {HS_UL, -1.0f, -1.0f},  // lower-right
    {HS_MU, 0.0f, -1.0f},   // lower edge
    {HS_UR, 1.0f, -1.0f},   // lower-left
    {HS_MR, 1.0f, 0.0f},    // left edge
    {HS_MID, 0.0f, 0.0f},   // middle
};

float partWidth(const G_SPRITE* part) { return part != nullptr ? part->width() : 0.0f; }
float partHeight(const G_SPRITE* part) { return part != nullptr ? part->height() : 0.0f; }

}  // namespace

G_SPRITE9::G_SPRITE9() { attachParts(); }

void G_SPRITE9::attachParts() {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        G_SPRITE& sprite = parts_[i];
        // A part without a transform yet is left unattached.
        if (sprite.transform != nullptr) {
            sprite.transform->parent = &frame;
        }
        // Both repeat bits are cleared first, so a second call leaves only the bits the switch
        // sets; corners keep neither.
        sprite.renderState &= ~(kRepeatU | kRepeatV);
        switch (static_cast<Part>(i)) {
            case UPPER:
            case LOWER:
                sprite.renderState |= kRepeatU;
                break;
            case LEFT:
            case RIGHT:
                sprite.renderState |= kRepeatV;
                break;
            case MIDDLE:
                sprite.renderState |= kRepeatU | kRepeatV;
                break;
            default:
                break;
        }
    }
}

bool G_SPRITE9::load(const pugi::xml_node& element) {
    if (!element) {
        return false;
    }
    // A missing attribute reads as an empty string, which setNames skips.
    const auto name = [&](const char* attribute) { return std::string(element.attribute(attribute).as_string()); };
    setNames(name("ul"), name("up"), name("ur"), name("rt"), name("dr"), name("dn"), name("dl"), name("lt"),
             name("mid"));
    return true;
}

void G_SPRITE9::setNames(const std::string& upperLeft, const std::string& upper, const std::string& upperRight,
                         const std::string& right, const std::string& lowerRight, const std::string& lower,
                         const std::string& lowerLeft, const std::string& left, const std::string& middle) {
    const std::string* names[9] = {&upperLeft, &upper, &upperRight, &right, &lowerRight,
                                   &lower,     &lowerLeft, &left,   &middle};
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (!names[i]->empty()) {
            parts_[i].setTextureName(*names[i]);
        }
    }
}

const G_SPRITE* G_SPRITE9::leftCorner() const {
    if (parts_[UPPER_LEFT].hasTexture()) {
        return &parts_[UPPER_LEFT];
    }
    return parts_[LOWER_LEFT].hasTexture() ? &parts_[LOWER_LEFT] : nullptr;
}

const G_SPRITE* G_SPRITE9::rightCorner() const {
    if (parts_[UPPER_RIGHT].hasTexture()) {
        return &parts_[UPPER_RIGHT];
    }
    return parts_[LOWER_RIGHT].hasTexture() ? &parts_[LOWER_RIGHT] : nullptr;
}

void G_SPRITE9::measureMinimum() {
    const G_SPRITE* left = leftCorner();
    const G_SPRITE* right = rightCorner();
    // Example: corners of 10 x 12 on both sides give a minimum of 20 x 24; a side whose two
    // corners both lack textures adds 0.
    minWidth_ = partWidth(left) + partWidth(right);
    minHeight_ = partHeight(left) + partHeight(right);
}

void G_SPRITE9::loadResources() {
    for (G_SPRITE& sprite : parts_) {
        sprite.acquireTexture();
    }
    measureMinimum();
    if (width == -1.0f) {
        width = minWidth_;
    }
    if (height == -1.0f) {
        height = minHeight_;
    }
    layout();
}

void G_SPRITE9::layout() {
    const G_SPRITE* left = leftCorner();
    const G_SPRITE* right = rightCorner();
    const float w = width - partWidth(left) - partWidth(right);
    const float h = height - partHeight(left) - partHeight(right);

    parts_[MIDDLE].setSize(w, h);
    parts_[UPPER].setSize(w, parts_[UPPER].height());
    parts_[LOWER].setSize(w, parts_[LOWER].height());
    parts_[LEFT].setSize(parts_[LEFT].width(), h);
    parts_[RIGHT].setSize(parts_[RIGHT].width(), h);

    float p = 0.0f;
    if (parts_[MIDDLE].hasTexture() || parts_[UPPER].hasTexture() || parts_[LOWER].hasTexture()) {
        // Example: width 100 with 10-wide corners gives w 80 and p 40. The upper-left part is
        // anchored at its lower-right corner with offset (p, q), so that corner sits 40 left and q
        // above the position, where the centred middle has its upper-left corner. With no middle
        // or horizontal edge textured, p stays 0.
        p = w / 2.0f;
    }
    float q = 0.0f;
    if (parts_[MIDDLE].hasTexture() || parts_[LEFT].hasTexture() || parts_[RIGHT].hasTexture()) {
        q = h / 2.0f;
    }
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Placement& placement = kPlacements[i];
        parts_[i].setHotSpot(placement.offsetX * p, placement.offsetY * q, placement.anchor);
    }
}

void G_SPRITE9::draw() {
    for (G_SPRITE& sprite : parts_) {
        if (sprite.hasTexture()) {
            sprite.draw();
        }
    }
}

}  // namespace QEL
