/*
 * Reads a BMFont XML description into a glyph table, then lays out and draws formatted wide text
 * with it. load clears the font and reads the common metrics first, because parseChar divides by
 * the page size. Next it reads the glyphs, then the kernings, which attach to glyphs already
 * stored. Finally reserve sizes the vertex, index and text buffers. printV formats into the text
 * buffer and places one quad per known glyph through emitGlyph. It then colours the vertices and
 * submits them in batches of at most kQuadsPerDraw quads.
 */
#include "engine/graphics/font.h"

#include "engine/core/engine.h"
#include "engine/os/wrap_lines.h"

#include <pugixml.hpp>

#include <algorithm>

namespace QEL {

namespace {

std::int32_t signedAttribute(const pugi::xml_node& element, const char* name) {
    return readInt(element.attribute(name).value());
}

// Sizes and advances cannot be negative; a negative number in the file counts as 0.
std::uint32_t unsignedAttribute(const pugi::xml_node& element, const char* name) {
    return static_cast<std::uint32_t>(std::max(0, signedAttribute(element, name)));
}

// Turns a pixel position into a texture coordinate on the page. A page size of 0 gives 0 instead
// of a division by zero. Example: x 64 on a 256-wide page gives 0.25.
float fraction(std::int64_t value, std::uint32_t whole) {
    return whole == 0 ? 0.0f : static_cast<float>(value) / static_cast<float>(whole);
}

}  // namespace

JC_WFONT::JC_WFONT() = default;

JC_WFONT::~JC_WFONT() {
    clear();
}

// Returns before clear, so a missing document or texture leaves the previous font intact.
bool JC_WFONT::load(const pugi::xml_document* document, JS_TEXTURE* texture, std::int32_t count) {
    if (document == nullptr || texture == nullptr) return false;
    clear();
    texture_ = texture;
    const pugi::xml_node root = document->document_element();
    loadInfo(root);
    loadChars(root);
    loadKernings(root);
    reserve(count);
    loaded_ = true;
    return true;
}

void JC_WFONT::loadInfo(const pugi::xml_node& root) {
    name_ = root.child("info").attribute("face").value();
    const pugi::xml_node common = root.child("common");
    lineHeight_ = unsignedAttribute(common, "lineHeight");
    base_ = unsignedAttribute(common, "base");
    pageWidth_ = unsignedAttribute(common, "scaleW");
    pageHeight_ = unsignedAttribute(common, "scaleH");
}

void JC_WFONT::loadChars(const pugi::xml_node& root) {
    // Skips non-element children such as comments; a later char with an id already stored replaces
    // the earlier glyph.
    for (const pugi::xml_node element : root.child("chars").children()) {
        if (element.type() != pugi::node_element) continue;
        JS_WGLYPH glyph;
        glyph.font = this;
        parseChar(element, glyph);
        glyphs_[static_cast<std::uint32_t>(signedAttribute(element, "id"))] = std::move(glyph);
    }
}

void JC_WFONT::loadKernings(const pugi::xml_node& root) {
    for (const pugi::xml_node element : root.child("kernings").children()) {
        if (element.type() != pugi::node_element) continue;
        // Each pair is stored on its second character, keyed by the first, because emitGlyph looks
        // it up while placing the second. Pairs whose second character has no glyph are dropped.
        const auto second = glyphs_.find(static_cast<std::uint32_t>(signedAttribute(element, "second")));
        if (second == glyphs_.end()) continue;
        second->second.kerning[static_cast<std::uint32_t>(signedAttribute(element, "first"))] =
            signedAttribute(element, "amount");
    }
}

void JC_WFONT::parseChar(const pugi::xml_node& element, JS_WGLYPH& glyph) const {
    // Held as 64-bit, so x + width cannot overflow before the division.
    const std::int64_t x = signedAttribute(element, "x");
    const std::int64_t y = signedAttribute(element, "y");
    glyph.width = unsignedAttribute(element, "width");
    glyph.height = unsignedAttribute(element, "height");
    glyph.xOffset = signedAttribute(element, "xoffset");
    glyph.yOffset = signedAttribute(element, "yoffset");
    glyph.xAdvance = unsignedAttribute(element, "xadvance");
    glyph.uL = fraction(x, pageWidth_);
    glyph.vT = fraction(y, pageHeight_);
    glyph.uR = fraction(x + glyph.width, pageWidth_);
    glyph.vB = fraction(y + glyph.height, pageHeight_);
}

void JC_WFONT::reserve(std::int32_t count) {
    // Adds one quad to match the terminator slot of the text buffer; a negative count reserves as
    // 0. Example: count 10 gives 11 quads, 44 vertices and 66 indices.
    const std::size_t quads = static_cast<std::size_t>(std::max(0, count)) + 1;
    vertices_.assign(quads * 4, JS_VERTEX{});
    indices_.resize(quads * 6);
    // Every draw of a long text starts again at quad 0 of the pattern, so the indices stay within
    // one draw's vertex room.
    for (std::size_t quad = 0; quad < quads; ++quad) {
        // Example: quad kQuadsPerDraw + 3 gets first vertex 12, the same as quad 3, because its
        // draw's vertex pointer starts at quad kQuadsPerDraw.
        const auto first = static_cast<std::uint16_t>((quad % kQuadsPerDraw) * 4);
        std::uint16_t* out = &indices_[quad * 6];
        // Two triangles per quad, 0-1-2 and 0-2-3, over the four corners in the order emitGlyph
        // writes them.
        out[0] = first;
        out[1] = static_cast<std::uint16_t>(first + 1);
        out[2] = static_cast<std::uint16_t>(first + 2);
        out[3] = first;
        out[4] = static_cast<std::uint16_t>(first + 2);
        out[5] = static_cast<std::uint16_t>(first + 3);
    }
    text_.assign(quads, L'\0');
    quadCount_ = 0;
}

const JS_WGLYPH* JC_WFONT::glyph(std::uint32_t code) const {
    const auto found = glyphs_.find(code);
    return found == glyphs_.end() ? nullptr : &found->second;
}

// Stops at the first line break, so alignOffsetX can measure one line inside a longer text.
std::int32_t JC_WFONT::lineWidth(const wchar_t* text) const {
    std::int32_t width = 0;
    if (text == nullptr) return 0;
    for (; *text != L'\0' && *text != L'\n'; ++text) {
        if (const JS_WGLYPH* found = glyph(static_cast<std::uint32_t>(*text))) {
            width += static_cast<std::int32_t>(found->xAdvance);
        }
    }
    return width;
}

std::wstring JC_WFONT::wrap(const std::wstring& text, std::int32_t width) const {
    return os::wrapLines<wchar_t>(text, width, [this](wchar_t c) -> std::int64_t {
        const JS_WGLYPH* found = glyph(static_cast<std::uint32_t>(c));
        return found != nullptr ? found->xAdvance : 0;
    });
}

std::int32_t JC_WFONT::alignOffsetX(const wchar_t* line) const {
    switch (anchor_) {
        case HS_MU:
        case HS_MID:
        case HS_MD:
            // Integer division truncates toward zero: a width of 15 gives -7.
            return -lineWidth(line) / 2;
        case HS_UR:
        case HS_MR:
        case HS_DR:
            return -lineWidth(line);
        default:
            return 0;
    }
}

std::int32_t JC_WFONT::alignOffsetY(const wchar_t* text) const {
    // Every text has at least one line, and each break adds one. Example: two lines at line height
    // 20 give h 40, so a middle anchor starts at -20.
    std::int64_t lines = 1;
    for (const wchar_t* c = text; c != nullptr && *c != L'\0'; ++c) {
        if (*c == L'\n') ++lines;
    }
    const std::int64_t height = static_cast<std::int64_t>(lineHeight_) * lines;
    switch (anchor_) {
        case HS_ML:
        case HS_MID:
        case HS_MR:
            return static_cast<std::int32_t>(-height / 2);
        case HS_DL:
        case HS_MD:
        case HS_DR:
            return static_cast<std::int32_t>(-height);
        default:
            return 0;
    }
}

void JC_WFONT::emitGlyph(const JS_WGLYPH& glyph, float& penX, float penY, bool hasPrevious,
                         std::uint32_t previous, std::int32_t quad) {
    // A kerning found for the previous drawn code shifts the pen before this glyph is placed. penX
    // is a reference, so the shift also carries into the advance the caller adds.
    if (hasPrevious) {
        const auto kerning = glyph.kerning.find(previous);
        if (kerning != glyph.kerning.end()) penX += static_cast<float>(kerning->second);
    }
    // The offsets place the quad relative to the pen; the pen itself only moves by kerning here
    // and by xAdvance in printV.
    const float gx = static_cast<float>(glyph.xOffset) + penX;
    const float gy = static_cast<float>(glyph.yOffset) + penY;
    const float w = static_cast<float>(glyph.width);
    const float h = static_cast<float>(glyph.height);
    JS_VERTEX* v = &vertices_[static_cast<std::size_t>(quad) * 4];
    v[0].x = gx;     v[0].y = gy;     v[0].u = glyph.uL; v[0].v = glyph.vT;
    v[1].x = gx + w; v[1].y = gy;     v[1].u = glyph.uR; v[1].v = glyph.vT;
    v[2].x = gx + w; v[2].y = gy + h; v[2].u = glyph.uR; v[2].v = glyph.vB;
    v[3].x = gx;     v[3].y = gy + h; v[3].u = glyph.uL; v[3].v = glyph.vB;
    for (int i = 0; i < 4; ++i) v[i].z = 0.0f;
}

void JC_WFONT::printV(float x, float y, const wchar_t* format, std::span<const JS_FORMAT_ARG> arguments) {
    // Reset first, so an early return leaves no quads from the previous print.
    quadCount_ = 0;
    if (!loaded_ || text_.empty()) return;
    // A text longer than the reserve is cut there: the formatter stops at the buffer's end.
    const std::int32_t length = formatWideV(text_.data(), text_.size(), format, arguments);
    if (length == 0) return;
    const wchar_t* text = text_.data();

    // The anchor gives the first line's horizontal start and the whole block's vertical start;
    // after each break the next line gets its own horizontal start.
    float penX = static_cast<float>(alignOffsetX(text));
    float penY = static_cast<float>(alignOffsetY(text));
    std::int32_t quads = 0;
    bool hasPrevious = false;
    std::uint32_t previous = 0;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c == L'\n') {
            penY += static_cast<float>(lineHeight_);
            penX = static_cast<float>(alignOffsetX(c + 1));
            continue;
        }
        const std::uint32_t code = static_cast<std::uint32_t>(*c);
        const JS_WGLYPH* found = glyph(code);
        // A code without a glyph takes no quad and leaves the previous code used for kerning
        // unchanged.
        if (found == nullptr) continue;
        emitGlyph(*found, penX, penY, hasPrevious, previous, quads++);
        hasPrevious = true;
        previous = code;
        penX += static_cast<float>(found->xAdvance);
    }
    quadCount_ = quads;
    // Passes the full vertex count, so reserved vertices beyond the used quads are coloured too.
    fillVertexColor(vertices_.data(), static_cast<std::int32_t>(vertices_.size()), color_);

    // The layout sits around the origin; (x, y) reaches the vertices only through the world
    // matrix.
    transform_.position = JS_VECTOR3{x, y, 0.0f};
    JC_RENDERER* renderer = gEngineCallbacks.renderer;
    // The layout and colours stay available to readers even when nothing is drawn.
    if (renderer == nullptr || quads == 0) return;
    const JS_TRANSFORM world = transform_.world();
    renderer->worldMatrix().setIdentity();
    renderer->worldMatrix().setTransform(world);
    // Each batch points at its own first quad but reuses the index pattern from the start of
    // indices_. Say a draw holds 100 quads: 250 quads go out as draws of 100, 100 and 50.
    for (std::int32_t first = 0; first < quads; first += kQuadsPerDraw) {
        const std::int32_t count = std::min(kQuadsPerDraw, quads - first);
        renderer->draw(&vertices_[static_cast<std::size_t>(first) * 4], texture_, &state_, count * 4,
                       indices_.data(), count * 6);
    }
}

void JC_WFONT::clear() {
    // Only the glyphs, colour, anchor and loaded flag are reset. The name, metrics, texture and
    // buffers stay until load and reserve overwrite them.
    if (loaded_) glyphs_.clear();
    color_ = 0xFFFFFFFF;
    anchor_ = HS_MID;
    loaded_ = false;
}

}  // namespace QEL
