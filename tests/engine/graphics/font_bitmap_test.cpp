// JC_BITMAP_FONT: glyphs drawn one by one through its quad, the "?" fallback, spacing and scale.
// Without a renderer nothing reaches the screen; the quad keeps the placement of the last glyph.

#include "engine/core/engine.h"
#include "engine/graphics/bitmap_font.h"
#include "font_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using QEL::JC_BITMAP_FONT;

class SimpleBitmapFont : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::gEngineCallbacks.renderer = nullptr;
        ASSERT_TRUE(document.load_string(fixture::kFontXml));
        page.width = 128;  // the texture's size counts here, not the description's page size
        page.height = 64;
    }

    // Where the last glyph was drawn: the quad's position (its pivot is the upper-left corner).
    std::pair<float, float> lastGlyph(const JC_BITMAP_FONT& font) const {
        return {font.quad()->transform->position.x, font.quad()->transform->position.y};
    }

    pugi::xml_document document;
    QEL::JS_TEXTURE page;
};

TEST_F(SimpleBitmapFont, ReadsGlyphsAgainstTheTextureSize) {
    JC_BITMAP_FONT font(document.child("font"), &page);
    EXPECT_EQ(font.glyphCount(), 6);
    EXPECT_EQ(font.lineHeight(), 12);
    EXPECT_EQ(font.letterSpacing, 0);
    EXPECT_EQ(font.lineSpacing, 0);
    const QEL::JS_BGLYPH* b = font.glyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->uL, 16.0f / 128.0f);
    EXPECT_FLOAT_EQ(b->uR, 22.0f / 128.0f);
    EXPECT_FLOAT_EQ(b->vB, 10.0f / 64.0f);
    EXPECT_EQ(font.glyph(128512)->xAdvance, 13);

    pugi::xml_document empty;
    ASSERT_TRUE(empty.load_string("<font><common lineHeight=\"9\"/><chars count=\"0\"/></font>"));
    EXPECT_EQ(font.load(empty.child("font"), &page), -1);
    EXPECT_EQ(font.glyphCount(), 0);
}

TEST_F(SimpleBitmapFont, DrawGlyphFallsBackToTheQuestionMark) {
    JC_BITMAP_FONT font(document.child("font"), &page);
    EXPECT_EQ(font.drawGlyph('A', 10, 20), 10);
    EXPECT_EQ(lastGlyph(font), std::make_pair(11.0f, 22.0f));
    EXPECT_FLOAT_EQ(font.quad()->width(), 8.0f);
    EXPECT_FLOAT_EQ(font.quad()->height(), 10.0f);
    EXPECT_FLOAT_EQ(font.quad()->vertexArray()[2].u, 8.0f / 128.0f);
    EXPECT_FLOAT_EQ(font.quad()->transform->pivot.x, 0.0f);

    EXPECT_EQ(font.drawGlyph('Z', 10, 20), 7);  // "?" in its place
    EXPECT_EQ(lastGlyph(font), std::make_pair(10.0f, 21.0f));
    EXPECT_EQ(font.advance('Z'), 0);  // measuring has no fallback
    EXPECT_EQ(font.advance('?'), 7);

    // The y offset follows the quad's y scale.
    font.quad()->transform->scale.y = 2.0f;
    font.drawGlyph('A', 0, 0);
    EXPECT_EQ(lastGlyph(font), std::make_pair(1.0f, 4.0f));

    pugi::xml_document noQuestion;
    ASSERT_TRUE(noQuestion.load_string(
        "<font><common lineHeight=\"9\"/><chars><char id=\"65\" width=\"4\" height=\"4\" xadvance=\"5\"/></chars></font>"));
    JC_BITMAP_FONT plain(noQuestion.child("font"), &page);
    plain.drawGlyph('A', 3, 3);
    EXPECT_EQ(plain.drawGlyph('Z', 50, 50), 0);  // nothing drawn
    EXPECT_EQ(lastGlyph(plain), std::make_pair(3.0f, 3.0f));
}

TEST_F(SimpleBitmapFont, LineWidthTruncatesAfterEveryGlyph) {
    JC_BITMAP_FONT font(document.child("font"), &page);
    EXPECT_EQ(font.lineWidth(L"AB"), 18);
    EXPECT_EQ(font.lineWidth(L"A Z\nBBB"), 14);  // unknown codes count nothing, the line ends at the break
    font.letterSpacing = 1;
    EXPECT_EQ(font.lineWidth(L"AB"), 20);
    font.quad()->transform->scale.x = 1.5f;
    EXPECT_EQ(font.lineWidth(L"AB"), 29);  // 16.5 -> 16, then 16 + 13.5 -> 29
}

TEST_F(SimpleBitmapFont, DrawTextMovesAWholePixelPen) {
    JC_BITMAP_FONT font(document.child("font"), &page);
    font.drawText(0.9f, 0.6f, L"AB");
    EXPECT_EQ(lastGlyph(font), std::make_pair(10.0f, 2.0f));  // pen 10.9 drawn at 10

    font.letterSpacing = 2;
    font.drawText(0.9f, 0.6f, L"AB");
    EXPECT_EQ(lastGlyph(font), std::make_pair(12.0f, 2.0f));

    font.drawText(0, 0, L"AZ");  // the "?" advance moves the pen like any glyph
    EXPECT_EQ(lastGlyph(font), std::make_pair(12.0f, 1.0f));

    font.lineSpacing = 3;
    font.drawText(5, 7, L"AAA\nB");
    EXPECT_EQ(lastGlyph(font), std::make_pair(5.0f, 7.0f + 15.0f + 2.0f));
    font.drawText(5, 7, L"A\n\nB");
    EXPECT_EQ(lastGlyph(font), std::make_pair(5.0f, 7.0f + 30.0f + 2.0f));

    font.quad()->transform->scale.x = 2.0f;
    font.drawText(0, 0, L"BA");
    EXPECT_EQ(lastGlyph(font), std::make_pair(21.0f, 2.0f));  // (8 + 2) x 2, then A's offset
}

TEST_F(SimpleBitmapFont, PrintFormatsIntoItsBuffer) {
    JC_BITMAP_FONT font(document.child("font"), &page);
    font.print(0, 0, L"%d%% %s", 5, L"AB");
    EXPECT_EQ(std::wstring(font.text()), L"5% AB");
    EXPECT_EQ(lastGlyph(font), std::make_pair(28.0f, 2.0f));  // "5" and "%" drawn as "?"

    font.print(0, 0, L"%s");  // a stray conversion reads nothing
    EXPECT_EQ(std::wstring(font.text()), L"");

    const std::wstring longText(700, L'A');
    font.print(0, 0, longText.c_str());
    EXPECT_EQ(std::wstring(font.text()).size(), 599u);  // cut at the buffer
}

}  // namespace
