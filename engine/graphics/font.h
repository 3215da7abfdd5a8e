#pragma once
// Bitmap fonts read from BMFont XML ("info", "common", "pages", "chars", "kernings") with one
// texture page. A JC_WFONT lays a whole formatted wide text out as one quad per character, with
// kerning, line breaks and an anchor (0 upper-left .. 8 lower-right), and draws it in one batch.

#include "engine/core/records.h"
#include "engine/core/text.h"
#include "engine/platform/renderer.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace QEL {

class JC_WFONT;

// One character of a JC_WFONT.
struct JS_WGLYPH {
    JC_WFONT* font = nullptr;
    std::uint32_t width = 10;
    std::uint32_t height = 10;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::uint32_t xAdvance = 0;
    float uL = 0.0f;
    float vT = 0.0f;
    float uR = 0.0f;
    float vB = 0.0f;
    // Previous character code -> pen adjustment placed before this character.
    std::unordered_map<std::uint32_t, std::int32_t> kerning;
};

class JC_WFONT {
public:
    // Render-state word: these bits cleared, then kStateSet set (blending, anisotropic filter,
    // textured triangle list).
    static constexpr std::uint32_t kStateClear = 0x50C0;
    static constexpr std::uint32_t kStateSet = 0x2432;
    // The most quads one renderer draw takes (its vertex room); longer texts go in several draws.
    static constexpr std::int32_t kQuadsPerDraw = JC_RENDERER::kVertexCapacity / 4;

    JC_WFONT();
    ~JC_WFONT();
    JC_WFONT(const JC_WFONT&) = delete;
    JC_WFONT& operator=(const JC_WFONT&) = delete;

    // Reads the description from the document's root element with the page texture and makes room
    // for `count` characters. False (nothing changes) without a document or a texture.
    bool load(const pugi::xml_document* document, JS_TEXTURE* texture, std::int32_t count);
    void loadInfo(const pugi::xml_node& root);
    void loadChars(const pugi::xml_node& root);
    void loadKernings(const pugi::xml_node& root);
    void parseChar(const pugi::xml_node& element, JS_WGLYPH& glyph) const;

    // Room for texts of up to `count` characters: (count + 1) quads and a text buffer of count + 1.
    void reserve(std::int32_t count);
    std::int32_t reserved() const { return static_cast<std::int32_t>(text_.size()) - 1; }

    // Formats the text (cut at the reserved length) and draws it with its anchor point at (x, y).
    // Codes without a glyph are skipped; a line break starts the next line one line height lower.
    template <typename... Arguments>
    void print(float x, float y, const wchar_t* format, const Arguments&... arguments) {
        const JS_FORMAT_ARG list[sizeof...(Arguments) + 1] = {JS_FORMAT_ARG(arguments)..., JS_FORMAT_ARG(0)};
        printV(x, y, format, std::span<const JS_FORMAT_ARG>(list, sizeof...(Arguments)));
    }
    void printV(float x, float y, const wchar_t* format, std::span<const JS_FORMAT_ARG> arguments);

    // The sum of the advances up to the first line break (no kerning; unknown codes count 0).
    std::int32_t lineWidth(const wchar_t* text) const;
    // The text with line breaks put in so that no line is wider than `width` pixels (advances as
    // lineWidth counts them): at spaces, a long path after a '/' (os::wrapLines).
    std::wstring wrap(const std::wstring& text, std::int32_t width) const;
    // Horizontal start of the line for the anchor: 0 (left), -width / 2 (middle), -width (right),
    // in whole pixels.
    std::int32_t alignOffsetX(const wchar_t* line) const;
    // Vertical start of the text block for the anchor: 0 (upper), -h / 2 (middle), -h (lower),
    // with h the line height times the number of lines.
    std::int32_t alignOffsetY(const wchar_t* text) const;

    // Forgets every glyph; colour white, anchor centre, not loaded.
    void clear();

    bool isLoaded() const { return loaded_; }
    const std::string& name() const { return name_; }
    std::uint32_t lineHeight() const { return lineHeight_; }
    // Replaces the line height read from the description (labels with their own line spacing).
    void setLineHeight(std::uint32_t height) { lineHeight_ = height; }
    std::uint32_t base() const { return base_; }
    std::uint32_t pageWidth() const { return pageWidth_; }
    std::uint32_t pageHeight() const { return pageHeight_; }
    const JS_WGLYPH* glyph(std::uint32_t code) const;
    std::size_t glyphCount() const { return glyphs_.size(); }

    JS_TEXTURE* texture() const { return texture_; }
    void setTexture(JS_TEXTURE* texture) { texture_ = texture; }
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t argb) { color_ = argb; }
    std::int32_t anchor() const { return anchor_; }
    void setAnchor(std::int32_t anchor) { anchor_ = anchor; }
    std::uint32_t& state() { return state_; }
    JS_TRANSFORM& transform() { return transform_; }

    // The layout of the last print: its quads (4 vertices each) and its formatted text.
    std::int32_t quadCount() const { return quadCount_; }
    const std::vector<JS_VERTEX>& vertices() const { return vertices_; }
    const std::vector<std::uint16_t>& indices() const { return indices_; }
    const wchar_t* text() const { return text_.empty() ? L"" : text_.data(); }

private:
    void emitGlyph(const JS_WGLYPH& glyph, float& penX, float penY, bool hasPrevious,
                   std::uint32_t previous, std::int32_t quad);

    std::string name_;
    std::uint32_t lineHeight_ = 0;
    std::uint32_t base_ = 0;
    std::uint32_t pageWidth_ = 0;
    std::uint32_t pageHeight_ = 0;
    JS_TEXTURE* texture_ = nullptr;
    std::unordered_map<std::uint32_t, JS_WGLYPH> glyphs_;
    bool loaded_ = false;
    std::uint32_t color_ = 0xFFFFFFFF;
    std::int32_t anchor_ = HS_MID;
    std::uint32_t state_ = kStateSet;
    JS_TRANSFORM transform_;
    std::vector<JS_VERTEX> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<wchar_t> text_;
    std::int32_t quadCount_ = 0;
};

}  // namespace QEL
