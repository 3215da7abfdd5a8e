/*
 * Loads a BMFont XML description into a map of glyphs keyed by character code, with texture
 * coordinates stored as fractions of the texture size, and draws text by calling the single quad's
 * drawRegion once per glyph. load must run before any drawing: it reads the line height, creates
 * the quad on the texture and fills the map. drawText walks the string, moves a pen by each
 * glyph's advance and drops to a new line at every line break. lineWidth and alignOffsetX measure
 * with the same advance, spacing and scale rule that drawText uses to move the pen.
 */
#include "engine/graphics/bitmap_font.h"

#include <pugixml.hpp>

namespace QEL {

namespace {

std::int32_t attribute(const pugi::xml_node& element, const char* name) {
    return readInt(element.attribute(name).value());
}

// A texture size of 0 (no texture) makes every coordinate 0 instead of a division by zero;
// otherwise, for example, x 64 in a width of 256 gives 0.25.
float fraction(std::int64_t value, float whole) {
    return whole <= 0.0f ? 0.0f : static_cast<float>(value) / whole;
}

}  // namespace

JC_BITMAP_FONT::JC_BITMAP_FONT(const pugi::xml_node& node, JS_TEXTURE* texture) {
    load(node, texture);
}

JC_BITMAP_FONT::~JC_BITMAP_FONT() = default;

std::int32_t JC_BITMAP_FONT::load(const pugi::xml_node& node, JS_TEXTURE* texture) {
    lineHeight_ = attribute(node.child("common"), "lineHeight");
    // The page's file name is not used: the texture is handed in.
    (void)node.child("pages").first_child().attribute("file");
    // Every load builds a new quad, and the unique_ptr destroys the one from any earlier load.
    quad_ = std::make_unique<JC_QUAD>(texture, nullptr);
    if (quad_->transform == nullptr) quad_->setTransform(nullptr);  // no texture: no region either
    textureWidth_ = texture != nullptr ? static_cast<float>(texture->width) : 0.0f;
    textureHeight_ = texture != nullptr ? static_cast<float>(texture->height) : 0.0f;

    // Clearing both the map and the count makes a repeated load replace the old glyph set instead
    // of adding to it.
    glyphs_.clear();
    glyphCount_ = 0;
    for (const pugi::xml_node element : node.child("chars").children()) {
        // Comments and text nodes inside "chars" are skipped, so they are never counted as glyphs.
        if (element.type() != pugi::node_element) continue;
        JS_BGLYPH glyph;
        glyph.id = attribute(element, "id");
        // x and y are widened to 64 bits so that x + width cannot overflow before the division;
        // for example, x 64 and width 16 on a 256-wide texture give uL 0.25 and uR 0.3125.
        const std::int64_t x = attribute(element, "x");
        const std::int64_t y = attribute(element, "y");
        glyph.width = attribute(element, "width");
        glyph.height = attribute(element, "height");
        glyph.xOffset = attribute(element, "xoffset");
        glyph.yOffset = attribute(element, "yoffset");
        glyph.xAdvance = attribute(element, "xadvance");
        glyph.uL = fraction(x, textureWidth_);
        glyph.vT = fraction(y, textureHeight_);
        glyph.uR = fraction(x + glyph.width, textureWidth_);
        glyph.vB = fraction(y + glyph.height, textureHeight_);
        // A repeated id overwrites the earlier glyph in the map, but glyphCount_ still counts both
        // elements.
        glyphs_[glyph.id] = glyph;
        ++glyphCount_;
    }
    // With no glyph read, the hot spot and the alignment are left as they were.
    if (glyphCount_ == 0) return -1;
    quad_->setHotSpot(0.0f, 0.0f, HS_MID);
    alignment = 0;
    return 1;
}

const JS_BGLYPH* JC_BITMAP_FONT::glyph(std::int32_t code) const {
    const auto found = glyphs_.find(code);
    return found == glyphs_.end() ? nullptr : &found->second;
}

std::int32_t JC_BITMAP_FONT::drawGlyph(std::int32_t code, float x, float y) {
    const JS_BGLYPH* found = glyph(code);
    if (found == nullptr) found = glyph('?');
    if (found == nullptr || quad_ == nullptr) return 0;
    // Only the y offset is scaled by the quad's scale; the x offset is added unscaled.
    const float scaleY = quad_->transform != nullptr ? quad_->transform->scale.y : 1.0f;
    quad_->drawRegion(x + static_cast<float>(found->xOffset), y + static_cast<float>(found->yOffset) * scaleY,
                      found->uL, found->vT, found->uR, found->vB, static_cast<float>(found->width),
                      static_cast<float>(found->height));
    return found->xAdvance;
}

void JC_BITMAP_FONT::drawText(float x, float y, const wchar_t* text) {
    if (text == nullptr) return;
    const float scaleX = quad_ != nullptr && quad_->transform != nullptr ? quad_->transform->scale.x : 1.0f;
    float penX = x;
    float lineY = y;
    std::int32_t line = 0;
    for (; *text != L'\0'; ++text) {
        if (*text == L'\n') {
            penX = x;
            ++line;
            lineY = y + static_cast<float>((lineHeight_ + lineSpacing) * line);
            continue;
        }
        const std::int32_t step = drawGlyph(static_cast<std::int32_t>(*text), static_cast<float>(static_cast<std::int32_t>(penX)),
                                            static_cast<float>(static_cast<std::int32_t>(lineY)));
        // Letter spacing is added only when a glyph was drawn with a non-zero advance.
        if (step != 0) penX += static_cast<float>(step + letterSpacing) * scaleX;
    }
}

void JC_BITMAP_FONT::printV(float x, float y, const wchar_t* format, std::span<const JS_FORMAT_ARG> arguments) {
    // A text longer than the buffer is cut at its end.
    if (formatWideV(format_, kBufferLength, format, arguments) == 0 || format_[0] == L'\0') return;
    drawText(x, y, format_);
}

std::int32_t JC_BITMAP_FONT::advance(std::int32_t code) const {
    const JS_BGLYPH* found = glyph(code);
    return found == nullptr ? 0 : found->xAdvance;
}

std::int32_t JC_BITMAP_FONT::lineWidth(const wchar_t* text) const {
    if (text == nullptr) return 0;
    const float scaleX = quad_ != nullptr && quad_->transform != nullptr ? quad_->transform->scale.x : 1.0f;
    std::int32_t width = 0;
    for (; *text != L'\0' && *text != L'\n'; ++text) {
        const std::int32_t step = advance(static_cast<std::int32_t>(*text));
        // Codes with no glyph, or with an advance below 1, add nothing here, even though drawGlyph
        // draws them as "?".
        if (step < 1) continue;
        // For example, with advance 10, letter spacing 1 and x scale 1.5, the width goes 16.5 to
        // 16, then 32.5 to 32.
        width = static_cast<std::int32_t>(static_cast<float>(width) + static_cast<float>(step + letterSpacing) * scaleX);
    }
    return width;
}

std::int32_t JC_BITMAP_FONT::alignOffsetX(const wchar_t* line) const {
    // Alignments 0, 3 and 6 start on the left, 1, 4 and 7 in the middle, and 2, 5 and 8 on the
    // right; a negative alignment gives a negative remainder and falls to the left. Halving
    // truncates toward zero, so a width of 33 gives -16.
    switch (alignment % 3) {
        case 1:
            return -lineWidth(line) / 2;
        case 2:
            return -lineWidth(line);
        default:
            return 0;
    }
}

}  // namespace QEL
