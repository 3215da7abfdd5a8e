#pragma once
// Bitmap fonts for the engine: glyphs rendered by FreeType into one PNG page and described in
// the BMFont XML the engine reads (info, common, pages, chars, kernings).

#include "tools/common/png.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct FontRequest {
    std::filesystem::path fontFile;
    int pixelSize = 0;
    std::vector<unsigned> characters;  // character codes to include
    std::string face;                  // the name written into "info"
    std::string pageFile;              // file name of the page, written into "pages"
    int padding = 1;                   // empty pixels around every glyph on the page
};

struct Glyph {
    unsigned id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct Kerning {
    unsigned first = 0, second = 0;
    int amount = 0;
};

struct BitmapFont {
    std::string face;
    std::string pageFile;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    Image page;
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kernings;
};

// "32-126,160-255" or single codes separated by commas.
std::vector<unsigned> parseCharacterRanges(const std::string& text);

// Renders the glyphs white with coverage as alpha (the engine tints them with the vertex
// colour), packs them into the smallest power-of-two page that holds them and collects the
// font's kerning pairs between the requested characters. Characters the font lacks are left out.
BitmapFont renderBitmapFont(const FontRequest& request);

std::string bitmapFontXml(const BitmapFont& font);

}  // namespace tools
