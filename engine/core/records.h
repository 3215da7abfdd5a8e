#pragma once
// The small value records every subsystem shares (vectors, colours, transforms, integer pairs,
// anchors, platform codes) and the readers of their XML text forms. Readers never fail: missing
// or malformed numbers read as 0, and a text with too few numbers leaves the record unchanged.

#include <cstdint>
#include <string>
#include <vector>

namespace QEL {

struct JS_VECTOR2 {
    float x = 0.0f;
    float y = 0.0f;

    // "x y": with at least two space-separated pieces x and y are read from the first two;
    // otherwise the vector is left unchanged.
    void parse(const std::string& text);
};

struct JS_VECTOR3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // "x y z": with at least three pieces x, y and z are read from the first three; otherwise the
    // vector is left unchanged.
    void parse(const std::string& text);
};

// A rectangle of four floats.
struct JS_RECTf {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // "left top right bottom": with at least four space-separated pieces the four values are read
    // from the first four; otherwise the rectangle is left unchanged.
    void parse(const std::string& text);
};

// A colour of four floats, 0 to 1.
struct JS_COLORf {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // 0xAARRGGBB; each channel 255 at 1 or more, 0 at 0 or less, else channel * 255 + 0.5 truncated.
    std::uint32_t toARGB() const;
};

// A packed colour word 0xAARRGGBB (in memory the bytes blue, green, red, alpha).
struct JS_COLOR {
    std::uint32_t argb = 0;

    std::uint32_t value() const { return argb; }
    std::uint8_t alpha() const { return static_cast<std::uint8_t>(argb >> 24); }
    std::uint8_t red() const { return static_cast<std::uint8_t>(argb >> 16); }
    std::uint8_t green() const { return static_cast<std::uint8_t>(argb >> 8); }
    std::uint8_t blue() const { return static_cast<std::uint8_t>(argb); }
};

// Pivot, rotation (radians), scale and position, with an optional parent. Drawing subtracts the
// pivot before scaling and rotating.
struct JS_TRANSFORM {
    JS_VECTOR3 pivot;
    JS_VECTOR3 rotation;
    JS_VECTOR3 scale{1.0f, 1.0f, 1.0f};
    JS_VECTOR3 position;
    const JS_TRANSFORM* parent = nullptr;

    // Twelve space-separated numbers: position x y z, pivot x y z, rotation x y z, scale x y z.
    // With fewer nothing changes.
    void parse(const std::string& text);
    // Copies pivot, rotation, scale, position and parent.
    void assign(const JS_TRANSFORM& other);
    // This transform composed with its parents' world transforms up the chain; the result has no
    // parent. The z components of position and pivot are not composed.
    JS_TRANSFORM world() const;
    // Maps a screen point into this transform's local frame: the origin and rotation (own and the
    // parents') are undone and the pivot added; scale is not undone.
    JS_VECTOR2 toLocal(float x, float y) const;
};

// An integer pair, the element of point lists.
struct JS_INT_PAIR {
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// "a b": with at least two pieces a and b are read (integers); otherwise the pair is unchanged.
void parseIntPair(const std::string& text, JS_INT_PAIR& pair);
// Pairs joined by '|' ("1 2|3 4"); each piece is read into a pair starting at (0, 0). The empty
// text gives an empty list, a trailing '|' no extra pair.
std::vector<JS_INT_PAIR> parsePointList(const std::string& text);

// "a r g b", four decimal numbers, each truncated to its low 8 bits; with fewer than four pieces
// the colour is unchanged.
void parseColor(const std::string& text, JS_COLOR& colour);
// "AARRGGBB": the text read as an unsigned hexadecimal number, up to the first character that is
// not a hexadecimal digit; values above 0xFFFFFFFF saturate.
JS_COLOR colorFromHex(const std::string& text);

// Anchors (hot spots), numbered row by row from the upper left.
enum JE_HOT_SPOT : std::int32_t {
    HS_UL = 0,
    HS_MU = 1,
    HS_UR = 2,
    HS_ML = 3,
    HS_MID = 4,
    HS_MR = 5,
    HS_DL = 6,
    HS_MD = 7,
    HS_DR = 8,
};

// "HS_UL" .. "HS_DR" (case-sensitive) give 0..8; any other text gives 4 (HS_MID).
std::int32_t hotSpotFromName(const std::string& name);
// Platform code from the first character: O/o 1, I/i 2, A/a 3, anything else (also "") 0.
std::int32_t platformFromName(const std::string& name);

// The angle from a to b in (0, 2 pi]: arccos of the normalised dot product when the cross product
// a.x b.y - a.y b.x is positive, else 2 pi minus it. Equal directions, and a zero vector, give 2 pi.
float angleBetween(const JS_VECTOR2& a, const JS_VECTOR2& b);
// The cubic Bezier point at t; exactly p0 at t = 0 and exactly p3 at t = 1.
JS_VECTOR3 bezierPoint(const JS_VECTOR3& p0, const JS_VECTOR3& p1, const JS_VECTOR3& p2, const JS_VECTOR3& p3,
                       float t);

}  // namespace QEL
