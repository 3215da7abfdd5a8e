#pragma once
// The simple bitmap font of the text box and the list box: glyphs from BMFont XML drawn one by
// one through a single quad, with letter and line spacing; a code without a glyph is drawn as "?".

#include "engine/core/text.h"
#include "engine/graphics/mesh.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace pugi {
class xml_node;
}

namespace QEL {

struct JS_BGLYPH {
    std::int32_t id = 0;
    float uL = 0.0f;
    float vT = 0.0f;
    float uR = 0.0f;
    float vB = 0.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::int32_t xAdvance = 0;
};

class JC_BITMAP_FONT {
public:
    static constexpr std::int32_t kBufferLength = 600;

    // `node` is the BMFont root element ("font"); then load.
    JC_BITMAP_FONT(const pugi::xml_node& node, JS_TEXTURE* texture);
    ~JC_BITMAP_FONT();
    JC_BITMAP_FONT(const JC_BITMAP_FONT&) = delete;
    JC_BITMAP_FONT& operator=(const JC_BITMAP_FONT&) = delete;

    // Line height, a new quad over the whole texture, the glyphs. 1; -1 when no glyph was read.
    std::int32_t load(const pugi::xml_node& node, JS_TEXTURE* texture);

    // Draws the code's glyph (or "?" when the code has none) with its upper-left corner at
    // (x + x offset, y + y offset x the quad's y scale); returns its advance, 0 when neither exists.
    std::int32_t drawGlyph(std::int32_t code, float x, float y);
    // Draws the text line by line from (x, y): pen positions are whole pixels, each glyph moves the
    // pen by (advance + letter spacing) x the quad's x scale, a line break starts the next line
    // (line height + line spacing) lower.
    void drawText(float x, float y, const wchar_t* text);
    // Formats into the 600-character buffer (longer texts are cut) and draws the result.
    template <typename... Arguments>
    void print(float x, float y, const wchar_t* format, const Arguments&... arguments) {
        const JS_FORMAT_ARG list[sizeof...(Arguments) + 1] = {JS_FORMAT_ARG(arguments)..., JS_FORMAT_ARG(0)};
        printV(x, y, format, std::span<const JS_FORMAT_ARG>(list, sizeof...(Arguments)));
    }
    void printV(float x, float y, const wchar_t* format, std::span<const JS_FORMAT_ARG> arguments);

    // The code's advance; 0 when it has no glyph ("?" is not used here).
    std::int32_t advance(std::int32_t code) const;
    // The width of the text up to its first line break: for every glyph with an advance,
    // (advance + letter spacing) x the quad's x scale, truncated after every addition.
    std::int32_t lineWidth(const wchar_t* text) const;
    // Where a line starts for the alignment (0..8, as anchors): 0 on the left, -width / 2 in the
    // middle, -width on the right.
    std::int32_t alignOffsetX(const wchar_t* line) const;

    const JS_BGLYPH* glyph(std::int32_t code) const;
    std::int32_t glyphCount() const { return glyphCount_; }
    std::int32_t lineHeight() const { return lineHeight_; }
    std::int32_t letterSpacing = 0;
    std::int32_t lineSpacing = 0;
    std::int32_t alignment = 0;
    // The quad every glyph is drawn through (its colour and transform are the text's).
    JC_QUAD* quad() const { return quad_.get(); }
    // The text of the last print.
    const wchar_t* text() const { return format_; }

private:
    std::unique_ptr<JC_QUAD> quad_;
    std::int32_t glyphCount_ = 0;
    std::int32_t lineHeight_ = 0;
    std::map<std::int32_t, JS_BGLYPH> glyphs_;
    wchar_t format_[kBufferLength] = {};
    float textureWidth_ = 0.0f;
    float textureHeight_ = 0.0f;
};

}  // namespace QEL
