/*
 * Checks that character range lists become sorted codes with duplicates dropped, and that reversed
 * or non-numeric ranges throw. It then renders a real TrueType font into one page and checks three
 * things: glyphs stay on the page without touching, a known kerning pair survives, and the XML
 * written for the font matches it. The rendering test skips when the font file is absent.
 */
#include "tools/common/files.h"
#include "tools/fonts/bitmap_font.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

namespace {

const char* const lato = "/usr/share/fonts/truetype/lato/Lato-Bold.ttf";

TEST(BitmapFont, CharacterRangesListEveryCodeOnce) {
    // 66 appears twice and 32 comes last in the text, yet the result lists each code once in
    // ascending order.
    EXPECT_EQ(tools::parseCharacterRanges("65-67,32,66"), (std::vector<unsigned>{32, 65, 66, 67}));
    EXPECT_THROW(tools::parseCharacterRanges("70-65"), tools::ToolError);
    EXPECT_THROW(tools::parseCharacterRanges("a-b"), tools::ToolError);
}

TEST(BitmapFont, GlyphsSitApartOnOnePageAndKerningPairsAreKept) {
    if (!std::filesystem::exists(lato)) GTEST_SKIP() << "fonts-lato is not installed";
    tools::FontRequest request;
    request.fontFile = lato;
    request.pixelSize = 24;
    request.characters = tools::parseCharacterRanges("32,48-57,65-90,128512");
    request.face = "text";
    request.pageFile = "text.png";
    const tools::BitmapFont font = tools::renderBitmapFont(request);

    EXPECT_EQ(font.glyphs.size(), 37u);  // a code the font lacks is left out
    EXPECT_GT(font.lineHeight, font.base);
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const tools::Glyph& a = font.glyphs[i];
        EXPECT_LE(a.x + a.width, font.page.width);
        EXPECT_LE(a.y + a.height, font.page.height);
        for (std::size_t j = i + 1; j < font.glyphs.size(); ++j) {
            const tools::Glyph& b = font.glyphs[j];
            // The comparisons are strict, so glyphs whose edges touch count as overlapping;
            // zero-width glyphs are exempt.
            const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart || a.width == 0 || b.width == 0) << a.id << " overlaps " << b.id;
        }
    }
    bool avKerned = false;
    for (const tools::Kerning& kerning : font.kernings) {
        // Passes only if some kerning entry for A followed by V has a negative amount.
        avKerned = avKerned || (kerning.first == 'A' && kerning.second == 'V' && kerning.amount < 0);
    }
    EXPECT_TRUE(avKerned);

    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(tools::bitmapFontXml(font).c_str()));
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.child("info").attribute("face").value(), "text");
    EXPECT_EQ(root.child("common").attribute("scaleW").as_int(), font.page.width);
    EXPECT_STREQ(root.child("pages").first_child().attribute("file").value(), "text.png");
    EXPECT_EQ(std::distance(root.child("chars").children().begin(), root.child("chars").children().end()), 37);
    EXPECT_EQ(root.child("kernings").attribute("count").as_uint(), font.kernings.size());
}

}  // namespace
