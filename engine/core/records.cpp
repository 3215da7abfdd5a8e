/*
 * Implements the shared records' text readers, colour packing, transform composition and small
 * geometry helpers. The readers split on one separator character with splitByChar, read pieces
 * with readFloat or readInt, and assign only when enough pieces exist, ignoring extras. Transforms
 * compose by recursing up the parent chain in world(), whose placement rules toLocal repeats to
 * find a transform's world origin and angle.
 */
#include "engine/core/records.h"

#include "engine/core/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>

namespace QEL {

namespace {

// Rotates (x, y) about (originX, originY) by the angle: x' = dx cos - dy sin, y' = dy cos + dx sin.
void rotateAbout(float& x, float& y, float originX, float originY, float angle) {
    const float dx = x - originX;
    const float dy = y - originY;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    x = dx * cosine - dy * sine + originX;
    y = dy * cosine + dx * sine + originY;
}

std::uint32_t channelByte(float channel) {
    if (channel >= 1.0f) {
        return 255;
    }
    if (!(channel > 0.0f)) {  // also NaN
        return 0;
    }
    // Rounds to nearest: 0.5 gives 127.5 + 0.5, truncated to 128.
    return static_cast<std::uint32_t>(channel * 255.0f + 0.5f);
}

}  // namespace

void JS_VECTOR2::parse(const std::string& text) {
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() >= 2) {
        x = readFloat(pieces[0]);
        y = readFloat(pieces[1]);
    }
}

void JS_VECTOR3::parse(const std::string& text) {
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() >= 3) {
        x = readFloat(pieces[0]);
        y = readFloat(pieces[1]);
        z = readFloat(pieces[2]);
    }
}

std::uint32_t JS_COLORf::toARGB() const {
    // channelByte returns a 32-bit unsigned word, so alpha 255 shifted by 24 stays in range.
    return channelByte(a) << 24 | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

void JS_RECTf::parse(const std::string& text) {
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() >= 4) {
        left = readFloat(pieces[0]);
        top = readFloat(pieces[1]);
        right = readFloat(pieces[2]);
        bottom = readFloat(pieces[3]);
    }
}

void JS_TRANSFORM::parse(const std::string& text) {
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() < 12) {
        return;
    }
    // The array order matches the text order, not the field order: pieces 0-2 go to position and
    // 9-11 to scale.
    JS_VECTOR3* const targets[] = {&position, &pivot, &rotation, &scale};
    std::size_t index = 0;
    for (JS_VECTOR3* target : targets) {
        target->x = readFloat(pieces[index++]);
        target->y = readFloat(pieces[index++]);
        target->z = readFloat(pieces[index++]);
    }
}

void JS_TRANSFORM::assign(const JS_TRANSFORM& other) {
    pivot = other.pivot;
    rotation = other.rotation;
    scale = other.scale;
    position = other.position;
    parent = other.parent;
}

JS_TRANSFORM JS_TRANSFORM::world() const {
    JS_TRANSFORM child = *this;
    child.parent = nullptr;
    if (parent == nullptr) {
        return child;
    }
    const JS_TRANSFORM p = parent->world();

    // Example: parent world scale 2 at (10, 0), child at (3, 0): scaled to 6, offset to 16, and
    // with parent rotation.z pi/2 rotated about (10, 0) to (10, 6).
    child.scale.x *= p.scale.x;
    child.scale.y *= p.scale.y;
    child.scale.z *= p.scale.z;
    child.position.x *= p.scale.x;
    child.position.y *= p.scale.y;

    child.position.x += p.position.x;
    child.position.y += p.position.y;

    // Skipping a zero angle keeps positions free of cos/sin rounding.
    if (p.rotation.z != 0.0f) {
        rotateAbout(child.position.x, child.position.y, p.position.x, p.position.y, p.rotation.z);
    }

    child.rotation.x += p.rotation.x;
    child.rotation.y += p.rotation.y;
    child.rotation.z += p.rotation.z;
    return child;
}

JS_VECTOR2 JS_TRANSFORM::toLocal(float x, float y) const {
    float originX = position.x;
    float originY = position.y;
    float angle = rotation.z;
    if (parent != nullptr) {
        const JS_TRANSFORM w = parent->world();
        // The origin is this transform's world position, derived as in world(): scaled by the
        // parent's scale, offset, then turned about the parent's position.
        originX = w.position.x + w.scale.x * position.x;
        originY = w.position.y + w.scale.y * position.y;
        if (w.rotation.z != 0.0f) {
            rotateAbout(originX, originY, w.position.x, w.position.y, w.rotation.z);
        }
        angle = w.rotation.z + rotation.z;
    }
    if (angle != 0.0f) {
        // Turning the point by minus the total angle about the origin undoes the rotation.
        rotateAbout(x, y, originX, originY, -angle);
    }
    // Example: no parent, position (100, 50), pivot (8, 8), angle 0: the point (110, 60) maps to
    // (18, 18).
    return {x - originX + pivot.x, y - originY + pivot.y};
}

void parseIntPair(const std::string& text, JS_INT_PAIR& pair) {
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() >= 2) {
        pair.a = readInt(pieces[0]);
        pair.b = readInt(pieces[1]);
    }
}

std::vector<JS_INT_PAIR> parsePointList(const std::string& text) {
    std::vector<JS_INT_PAIR> points;
    for (const std::string& piece : splitByChar(text, '|')) {
        // Each piece starts at (0, 0), so a piece with fewer than two numbers still adds a (0, 0)
        // pair.
        JS_INT_PAIR pair;
        parseIntPair(piece, pair);
        points.push_back(pair);
    }
    return points;
}

void parseColor(const std::string& text, JS_COLOR& colour) {
    const auto pieces = splitByChar(text, ' ');
    if (pieces.size() < 4) {
        return;
    }
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Pieces pack alpha first, each masked to a byte: "255 10 20 30" gives 0xFF0A141E and -1
        // becomes 0xFF.
        word = word << 8 | (static_cast<std::uint32_t>(readInt(pieces[i])) & 0xFFu);
    }
    colour.argb = word;
}

JS_COLOR colorFromHex(const std::string& text) {
    // strtoull also accepts leading spaces and a 0x prefix, gives 0 when no digits are read and
    // ULLONG_MAX on overflow, which the clamp turns into 0xFFFFFFFF.
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 16);
    return JS_COLOR{static_cast<std::uint32_t>(std::min<unsigned long long>(value, 0xFFFFFFFFull))};
}

std::int32_t hotSpotFromName(const std::string& name) {
    static constexpr std::array<std::string_view, 9> names = {"HS_UL",  "HS_MU", "HS_UR", "HS_ML", "HS_MID",
                                                              "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
    const auto found = std::find(names.begin(), names.end(), name);
    // Names are listed in enumerator order, so the index is the JE_HOT_SPOT value.
    return found == names.end() ? HS_MID : static_cast<std::int32_t>(found - names.begin());
}

std::int32_t platformFromName(const std::string& name) {
    switch (name.empty() ? '\0' : name[0]) {
    case 'O':
    case 'o':
        return 1;
    case 'I':
    case 'i':
        return 2;
    case 'A':
    case 'a':
        return 3;
    default:
        return 0;
    }
}

float angleBetween(const JS_VECTOR2& a, const JS_VECTOR2& b) {
    constexpr float fullTurn = 2.0f * std::numbers::pi_v<float>;
    // In double precision, so that the squares of long vectors do not overflow.
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double lengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (lengths == 0.0) {
        return fullTurn;
    }
    // Rounding can push the cosine of parallel vectors just past +-1, where acos is NaN.
    const double cosine = std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0);
    const float angle = static_cast<float>(std::acos(cosine));
    // (1, 0) to (0, 1) has cross 1 and gives pi/2; to (0, -1) the cross is -1 and it gives 3 pi /
    // 2. Opposite directions give pi.
    return ax * by - ay * bx > 0.0 ? angle : fullTurn - angle;
}

JS_VECTOR3 bezierPoint(const JS_VECTOR3& p0, const JS_VECTOR3& p1, const JS_VECTOR3& p2, const JS_VECTOR3& p3,
                       float t) {
    // The endpoints return early because the weighted sum could round away from them.
    if (t == 0.0f) {
        return p0;
    }
    if (t == 1.0f) {
        return p3;
    }
    // Bernstein weights summing to 1; at t = 0.5 they are 1/8, 3/8, 3/8, 1/8.
    const float u = 1.0f - t;
    const float w0 = u * u * u;
    const float w1 = 3.0f * t * u * u;
    const float w2 = 3.0f * t * t * u;
    const float w3 = t * t * t;
    return {p0.x * w0 + p1.x * w1 + p2.x * w2 + p3.x * w3, p0.y * w0 + p1.y * w1 + p2.y * w2 + p3.y * w3,
            p0.z * w0 + p1.z * w1 + p2.z * w2 + p3.z * w3};
}

}  // namespace QEL
