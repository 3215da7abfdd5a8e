/*
 * Builds a bitmap font from a font file. FreeType renders each requested character as gray
 * coverage, and the glyphs are shelf-packed onto a page that doubles in size until they fit. The
 * coverage becomes the alpha of a white page, and kerning is read between every pair of rendered
 * characters. bitmapFontXml then writes the result as BMFont XML with the chars sorted by code.
 * The FreeType holder releases the face and library on every path, including each ToolError throw.
 */
#include "tools/fonts/bitmap_font.h"

#include "tools/common/files.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <sstream>

namespace tools {

namespace {

// Owns the library and face for one render; the destructor frees the face first because it belongs
// to the library.
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// A glyph's metrics with a row-by-row copy of its coverage, kept until the page size is known.
struct RenderedGlyph {
    Glyph glyph;
    std::vector<std::uint8_t> coverage;  // width x height
};

// Shelf packing: glyphs sorted by height fill rows left to right. Returns false when the page
// is too small.
bool pack(std::vector<RenderedGlyph*>& glyphs, int width, int height, int padding) {
    // x and y are the next free spot on the current shelf; rowHeight is the tallest glyph on it,
    // which sets where the next shelf starts.
    int x = padding, y = padding, rowHeight = 0;
    for (RenderedGlyph* rendered : glyphs) {
        Glyph& g = rendered->glyph;
        // A glyph that would cross the right edge starts a new shelf. Example: width 64, padding
        // 1, x 50 and a glyph 14 wide give 50+14+1 = 65 > 64, so it moves to x 1.
        if (x + g.width + padding > width) {
            x = padding;
            y += rowHeight + padding;
            rowHeight = 0;
        }
        // A glyph wider than the page can never fit, and one reaching below it means the page is
        // full. Either way the caller grows the page and packs every glyph again, overwriting
        // earlier positions.
        if (g.width + 2 * padding > width || y + g.height + padding > height) return false;
        g.x = x;
        g.y = y;
        x += g.width + padding;
        rowHeight = std::max(rowHeight, g.height);
    }
    return true;
}

}  // namespace

std::vector<unsigned> parseCharacterRanges(const std::string& text) {
    std::vector<unsigned> codes;
    std::istringstream in(text);
    std::string part;
    // Each comma-separated part is a single decimal code or a first-last range.
    while (std::getline(in, part, ',')) {
        unsigned first = 0, last = 0;
        char dash = 0;
        std::istringstream range(part);
        if (!(range >> first)) throw ToolError("bad character range \"" + part + "\"");
        last = first;
        // After the first number, anything but "-" followed by a second number rejects the part;
        // "65" alone reads nothing more and stays a single code.
        if (range >> dash && (dash != '-' || !(range >> last))) throw ToolError("bad character range \"" + part + "\"");
        if (last < first) throw ToolError("bad character range \"" + part + "\"");
        for (unsigned code = first; code <= last; ++code) codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    // Overlapping parts such as "32-40,35" give each code once, in ascending order.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

BitmapFont renderBitmapFont(const FontRequest& request) {
    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) throw ToolError("FreeType does not start");
    if (FT_New_Face(ft.library, request.fontFile.string().c_str(), 0, &ft.face) != 0) {
        throw ToolError("cannot open the font " + request.fontFile.string());
    }
    // Width 0 tells FreeType to use the same value as the height.
    if (request.pixelSize <= 0 || FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(request.pixelSize)) != 0) {
        throw ToolError("cannot size the font to " + std::to_string(request.pixelSize) + " pixels");
    }

    BitmapFont font;
    font.face = request.face;
    font.pageFile = request.pageFile;
    font.size = request.pixelSize;
    // FreeType metrics are 26.6 fixed point; shifting by 6 keeps whole pixels.
    font.base = static_cast<int>(ft.face->size->metrics.ascender >> 6);
    font.lineHeight = static_cast<int>(ft.face->size->metrics.height >> 6);

    std::vector<RenderedGlyph> rendered;
    std::vector<std::pair<unsigned, FT_UInt>> indices;
    for (unsigned code : request.characters) {
        const FT_UInt index = FT_Get_Char_Index(ft.face, code);
        // Index 0 means the font has no glyph for the code, so the character is left out without
        // an error.
        if (index == 0) continue;
        if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            throw ToolError("cannot render character " + std::to_string(code));
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // An empty glyph such as a space has no rows, so its pixel mode is not checked.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) {
            throw ToolError("unexpected bitmap mode for character " + std::to_string(code));
        }
        RenderedGlyph out;
        out.glyph.id = code;
        out.glyph.width = static_cast<int>(bitmap.width);
        out.glyph.height = static_cast<int>(bitmap.rows);
        out.glyph.xOffset = slot->bitmap_left;
        // bitmap_top is measured up from the baseline; base - bitmap_top turns it into a distance
        // down from the line top. Example: base 12 and bitmap_top 9 give yOffset 3.
        out.glyph.yOffset = font.base - slot->bitmap_top;
        // Adding 32, half a pixel in 26.6, before the shift rounds the advance to the nearest
        // pixel.
        out.glyph.xAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // pitch is the stored length of a row and may differ from width, so rows are copied
            // one at a time, keeping width bytes each.
            const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            out.coverage.insert(out.coverage.end(), line, line + bitmap.width);
        }
        rendered.push_back(std::move(out));
        indices.emplace_back(code, index);
    }
    if (rendered.empty()) throw ToolError("the font has none of the requested characters");

    std::vector<RenderedGlyph*> order;
    for (RenderedGlyph& glyph : rendered) order.push_back(&glyph);
    // stable_sort keeps request order among equal heights, so the same request always gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderedGlyph* a, const RenderedGlyph* b) { return a->glyph.height > b->glyph.height; });
    // The page doubles width first and then alternates: 64x64, 128x64, 128x128, 256x128 and so on.
    int width = 64, height = 64;
    while (!pack(order, width, height, request.padding)) {
        if (width <= height) {
            width *= 2;
        } else {
            height *= 2;
        }
        // The largest page tried is 4096x4096; the next step doubles the width to 8192 and throws.
        if (width > 4096) throw ToolError("the glyphs do not fit a 4096-pixel page");
    }

    // White everywhere, so that filtering at glyph edges never pulls in a dark fringe.
    font.page = Image(width, height, 0xFFFFFF00u);
    // order holds pointers into rendered, so the x and y that pack wrote are read here.
    for (const RenderedGlyph& glyph : rendered) {
        for (int y = 0; y < glyph.glyph.height; ++y) {
            for (int x = 0; x < glyph.glyph.width; ++x) {
                // Only alpha is set, and the colour stays white.
                font.page.at(glyph.glyph.x + x, glyph.glyph.y + y)[3] =
                    glyph.coverage[static_cast<std::size_t>(y) * glyph.glyph.width + x];
            }
        }
        font.glyphs.push_back(glyph.glyph);
    }

    if (FT_HAS_KERNING(ft.face)) {
        // Every ordered pair is tried, a character with itself included, so n characters cost n*n
        // lookups.
        for (const auto& [first, firstIndex] : indices) {
            for (const auto& [second, secondIndex] : indices) {
                FT_Vector kerning{};
                if (FT_Get_Kerning(ft.face, firstIndex, secondIndex, FT_KERNING_DEFAULT, &kerning) != 0) continue;
                // Rounds the 26.6 amount to the nearest pixel, halves away from zero: -96 gives
                // (-96-32)/64 = -2, and -80 gives -112/64 = -1. Zero amounts are dropped.
                const int amount = static_cast<int>((kerning.x + (kerning.x < 0 ? -32 : 32)) / 64);
                if (amount != 0) font.kernings.push_back({first, second, amount});
            }
        }
    }
    return font;
}

std::string bitmapFontXml(const BitmapFont& font) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("font");
    pugi::xml_node info = root.append_child("info");
    info.append_attribute("face") = font.face.c_str();
    info.append_attribute("size") = font.size;
    info.append_attribute("unicode") = 1;
    info.append_attribute("smooth") = 1;
    info.append_attribute("aa") = 1;
    pugi::xml_node common = root.append_child("common");
    common.append_attribute("lineHeight") = font.lineHeight;
    common.append_attribute("base") = font.base;
    common.append_attribute("scaleW") = font.page.width;
    common.append_attribute("scaleH") = font.page.height;
    common.append_attribute("pages") = 1;
    pugi::xml_node page = root.append_child("pages").append_child("page");
    page.append_attribute("id") = 0;
    page.append_attribute("file") = font.pageFile.c_str();
    pugi::xml_node chars = root.append_child("chars");
    chars.append_attribute("count") = static_cast<unsigned>(font.glyphs.size());
    // Sorting a copy leaves the font's own glyph order unchanged; the chars are written in
    // ascending code.
    std::vector<Glyph> glyphs = font.glyphs;
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.id < b.id; });
    for (const Glyph& glyph : glyphs) {
        pugi::xml_node c = chars.append_child("char");
        c.append_attribute("id") = glyph.id;
        c.append_attribute("x") = glyph.x;
        c.append_attribute("y") = glyph.y;
        c.append_attribute("width") = glyph.width;
        c.append_attribute("height") = glyph.height;
        c.append_attribute("xoffset") = glyph.xOffset;
        c.append_attribute("yoffset") = glyph.yOffset;
        c.append_attribute("xadvance") = glyph.xAdvance;
        c.append_attribute("page") = 0;
        // chnl 15 marks each glyph as present in all four channels of the page.
        c.append_attribute("chnl") = 15;
    }
    pugi::xml_node kernings = root.append_child("kernings");
    kernings.append_attribute("count") = static_cast<unsigned>(font.kernings.size());
    for (const Kerning& kerning : font.kernings) {
        pugi::xml_node k = kernings.append_child("kerning");
        k.append_attribute("first") = kerning.first;
        k.append_attribute("second") = kerning.second;
        k.append_attribute("amount") = kerning.amount;
    }
    std::ostringstream out;
    // Indented with two spaces and saved as UTF-8.
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace tools
