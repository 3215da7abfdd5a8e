// JC_WFONT: reading the description, measuring, kerning, anchors and line breaks, the reserve.

#include "engine/core/engine.h"
#include "engine/graphics/font.h"
#include "font_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using QEL::JC_WFONT;

class WideFont : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::gEngineCallbacks.renderer = nullptr;  // layout only
        ASSERT_TRUE(document.load_string(fixture::kFontXml));
        page.width = 64;
        page.height = 32;
        ASSERT_TRUE(font.load(&document, &page, 40));
        font.setAnchor(QEL::HS_UL);
    }

    // Upper-left corner of quad i of the last print.
    std::pair<float, float> corner(int quad) const {
        const QEL::JS_VERTEX& v = font.vertices()[static_cast<std::size_t>(quad) * 4];
        return {v.x, v.y};
    }

    pugi::xml_document document;
    QEL::JS_TEXTURE page;
    JC_WFONT font;
};

TEST_F(WideFont, ReadsTheDescription) {
    EXPECT_TRUE(font.isLoaded());
    EXPECT_EQ(font.name(), "Fixture");
    EXPECT_EQ(font.lineHeight(), 12u);
    EXPECT_EQ(font.base(), 10u);
    EXPECT_EQ(font.pageWidth(), 64u);
    EXPECT_EQ(font.pageHeight(), 32u);
    EXPECT_EQ(font.texture(), &page);
    EXPECT_EQ(font.glyphCount(), 6u);

    const QEL::JS_WGLYPH* b = font.glyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->font, &font);
    EXPECT_FLOAT_EQ(b->uL, 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->uR, 22.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->vT, 0.0f);
    EXPECT_FLOAT_EQ(b->vB, 10.0f / 32.0f);
    EXPECT_EQ(b->kerning.at('A'), -2);
    EXPECT_EQ(b->kerning.size(), 1u);  // the pair whose second has no glyph is dropped

    // Any child of "chars" is a glyph; missing attributes read as 0; codes above 0xFFFF are kept.
    const QEL::JS_WGLYPH* wide = font.glyph(128512);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->xOffset, 0);
    EXPECT_EQ(wide->yOffset, 0);
    EXPECT_EQ(wide->xAdvance, 13u);
    EXPECT_EQ(font.glyph(1046)->xOffset, -1);
    EXPECT_EQ(font.glyph('Z'), nullptr);

    // Index pattern 0 1 2 0 2 3, 4 5 6 4 6 7, ... for the reserve + 1 quads.
    ASSERT_EQ(font.indices().size(), 41u * 6);
    EXPECT_EQ(font.indices()[6], 4);
    EXPECT_EQ(font.indices()[11], 7);
    EXPECT_EQ(font.vertices().size(), 41u * 4);
}

TEST_F(WideFont, RefusesMissingInputAndClears) {
    JC_WFONT other;
    EXPECT_FALSE(other.load(nullptr, &page, 10));
    EXPECT_FALSE(other.load(&document, nullptr, 10));
    EXPECT_FALSE(other.isLoaded());
    other.print(0, 0, L"AB");  // an unloaded font prints nothing
    EXPECT_EQ(other.quadCount(), 0);

    font.setColor(0x80FF0000);
    font.clear();
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(font.glyphCount(), 0u);
    EXPECT_EQ(font.color(), 0xFFFFFFFFu);
    EXPECT_EQ(font.anchor(), QEL::HS_MID);
}

TEST_F(WideFont, KerningPullsThePairTogether) {
    font.print(0, 0, L"AB");
    ASSERT_EQ(font.quadCount(), 2);
    EXPECT_EQ(corner(0), std::make_pair(1.0f, 2.0f));  // x and y offsets of A
    EXPECT_EQ(corner(1), std::make_pair(8.0f, 2.0f));  // advance 10, kerning -2

    font.print(0, 0, L"BA");  // no pair for B then A
    EXPECT_EQ(corner(1), std::make_pair(9.0f, 2.0f));

    // The kerning moves the pen for the rest of the line.
    font.print(0, 0, L"ABA");
    EXPECT_EQ(corner(2), std::make_pair(17.0f, 2.0f));

    // The previous character survives a line break.
    font.print(0, 0, L"A\nB");
    EXPECT_EQ(corner(1), std::make_pair(-2.0f, 14.0f));

    // Measuring ignores kerning and stops at the line break.
    EXPECT_EQ(font.lineWidth(L"AB"), 18);
    EXPECT_EQ(font.lineWidth(L"AB\nAAAA"), 18);
    EXPECT_EQ(font.lineWidth(L"AZB"), 18);
    EXPECT_EQ(font.lineWidth(L""), 0);
}

TEST_F(WideFont, QuadsAndTextureCoordinates) {
    font.setColor(0x80112233);
    font.print(0, 0, L"B");
    const auto& v = font.vertices();
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[1].x, 6.0f);
    EXPECT_FLOAT_EQ(v[2].y, 12.0f);
    EXPECT_FLOAT_EQ(v[3].y, 12.0f);
    EXPECT_FLOAT_EQ(v[1].u, 22.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[2].v, 10.0f / 32.0f);
    EXPECT_FLOAT_EQ(v[3].u, 16.0f / 64.0f);
    for (const QEL::JS_VERTEX& vertex : v) EXPECT_EQ(vertex.color, 0x80112233u);
}

// Each line is placed by its own width; the block by the line height times the number of lines.
TEST_F(WideFont, AnchorsPlaceEveryLineAndTheBlock) {
    struct Case {
        std::int32_t anchor;
        float firstLineX;   // pen start of "AB" (width 18)
        float secondLineX;  // pen start of "A" (width 10)
        float top;          // pen y of the first line (two lines of 12)
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {1, -9, -5, 0},     {2, -18, -10, 0},
        {3, 0, 0, -12},   {4, -9, -5, -12},   {5, -18, -10, -12},
        {6, 0, 0, -24},   {7, -9, -5, -24},   {8, -18, -10, -24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        font.setAnchor(c.anchor);
        font.print(100, 50, L"AB\nA");  // the position belongs to the transform, not the quads
        ASSERT_EQ(font.quadCount(), 3);
        EXPECT_EQ(corner(0), std::make_pair(c.firstLineX + 1, c.top + 2));
        // A after the break: no pair B-A, so only its own offset.
        EXPECT_EQ(corner(2), std::make_pair(c.secondLineX + 1, c.top + 12 + 2));
        EXPECT_EQ(font.transform().position.x, 100.0f);
        EXPECT_EQ(font.transform().position.y, 50.0f);
    }

    // Odd widths lose the half pixel.
    font.setAnchor(QEL::HS_MID);
    EXPECT_EQ(font.alignOffsetX(L"B A"), -11);  // width 8 + 4 + 10 = 22
    EXPECT_EQ(font.alignOffsetX(L"?"), -3);
    EXPECT_EQ(font.alignOffsetY(L"one line"), -6);
    EXPECT_EQ(font.alignOffsetY(L"\n\n"), -18);
}

TEST_F(WideFont, FormattingMissingGlyphsAndTheReserve) {
    // Codes without glyph make no quad and do not move the pen.
    font.print(0, 0, L"AzB");
    ASSERT_EQ(font.quadCount(), 2);
    EXPECT_EQ(corner(1), std::make_pair(8.0f, 2.0f));

    // Wide characters, also beyond 16 bits.
    font.print(0, 0, L"\u0416\U0001F600A");
    ASSERT_EQ(font.quadCount(), 3);
    EXPECT_EQ(corner(1), std::make_pair(9.0f, 0.0f));
    EXPECT_EQ(corner(2), std::make_pair(23.0f, 2.0f));

    font.print(0, 0, L"%s%d", L"BA", 7);
    EXPECT_EQ(std::wstring(font.text()), L"BA7");
    EXPECT_EQ(font.quadCount(), 2);

    // A text from data without arguments: "%%" still gives "%", a stray "%s" reads nothing.
    font.print(0, 0, L"100%% %s done");
    EXPECT_EQ(std::wstring(font.text()), L"100%  done");

    // The formatted text is cut at the reserve.
    font.reserve(3);
    EXPECT_EQ(font.reserved(), 3);
    font.print(0, 0, L"ABABAB");
    EXPECT_EQ(std::wstring(font.text()), L"ABA");
    EXPECT_EQ(font.quadCount(), 3);

    font.print(0, 0, L"");
    EXPECT_EQ(font.quadCount(), 0);
    font.print(0, 0, L"\n");  // a line break alone makes no quad
    EXPECT_EQ(font.quadCount(), 0);
}

}  // namespace
