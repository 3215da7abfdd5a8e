// Text printed through the real renderer in an (offscreen) window: the pixels where the glyphs
// must land are read back.

#include "engine/core/engine.h"
#include "engine/graphics/bitmap_font.h"
#include "engine/graphics/font.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/platform/renderer.h"
#include "font_fixture.h"
#include "support/offscreen_renderer.h"
#include "support/test_images.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::Rgb;

const Rgb kBackground{0x44, 0x44, 0x44};
const Rgb kGreen{0, 255, 0};
const Rgb kWhite{255, 255, 255};

class FontRendering : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen.open("font test", 1024, 768));
        renderer = screen.renderer();
        page = renderer->loadTextureFromMemory(pageBytes().data(), static_cast<std::uint32_t>(pageBytes().size()));
        ASSERT_NE(page, renderer->defaultTexture());
        ASSERT_TRUE(document.load_string(fixture::kFontXml));
    }
    void TearDown() override {
        screen.close();
    }

    // The fixture's page: the rectangles of "A" (0, 0, 8 x 10) and "B" (16, 0, 6 x 10) opaque
    // white, everything else transparent.
    const std::vector<std::uint8_t>& pageBytes() {
        if (!bytes.empty()) return bytes;
        os::Image image = test::filledImage(64, 32, 0);
        auto fill = [&](int x0, int y0, int w, int h) {
            for (int y = y0; y < y0 + h; ++y) {
                for (int x = x0; x < x0 + w; ++x) {
                    for (int c = 0; c < 4; ++c) image.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4 + c] = 255;
                }
            }
        };
        fill(0, 0, 8, 10);
        fill(16, 0, 6, 10);
        bytes = os::encodePng(image);
        return bytes;
    }

    void capture() { screen.capture(); }
    Rgb at(int x, int y) const { return screen.at(x, y); }

    test::OffscreenRenderer screen;
    QEL::JC_RENDERER* renderer = nullptr;
    QEL::JS_TEXTURE* page = nullptr;
    pugi::xml_document document;
    std::vector<std::uint8_t> bytes;
};

TEST_F(FontRendering, GlyphsLandWhereTheLayoutPutsThem) {
    QEL::JC_WFONT font;
    ASSERT_TRUE(font.load(&document, page, 600));
    font.setColor(0xFF00FF00);
    ASSERT_EQ(renderer->beginFrame(), 1);

    // Upper-left anchor: "B" covers x 100..105, "A" (advance 8 later, offset 1) x 109..116; both
    // y 102..111.
    font.setAnchor(QEL::HS_UL);
    font.print(100, 100, L"BA");
    // Centred, two lines: "B" (width 8) from x 296, y 290; "A" (width 10) from x 296, y 302.
    font.setAnchor(QEL::HS_MID);
    font.print(300, 300, L"B\nA");
    capture();

    // Inside the glyphs (away from their filtered borders) and between them.
    EXPECT_EQ(at(102, 104), kGreen);
    EXPECT_EQ(at(103, 109), kGreen);
    EXPECT_EQ(at(107, 106), kBackground);  // between the glyphs
    EXPECT_EQ(at(112, 106), kGreen);
    EXPECT_EQ(at(119, 106), kBackground);
    EXPECT_EQ(at(103, 114), kBackground);  // below the line
    EXPECT_EQ(at(103, 100), kBackground);  // above the glyphs' y offset

    EXPECT_EQ(at(298, 294), kGreen);
    EXPECT_EQ(at(299, 301), kBackground);  // between the lines
    EXPECT_EQ(at(299, 306), kGreen);
    EXPECT_EQ(at(293, 306), kBackground);
    EXPECT_EQ(at(306, 306), kBackground);
    EXPECT_EQ(renderer->endFrame(), 0);
}

TEST_F(FontRendering, ALongTextGoesInSeveralDraws) {
    QEL::JC_WFONT font;
    ASSERT_TRUE(font.load(&document, page, 5000));
    font.setAnchor(QEL::HS_UL);
    font.setColor(0xFF00FF00);
    const std::wstring text(5000, L'A');
    ASSERT_EQ(renderer->beginFrame(), 1);
    // Glyph i starts at x + 10 i + 1. Here glyphs 2047 (first draw) and 2048 (second draw) show.
    font.print(-20400, 400, text.c_str());
    EXPECT_EQ(font.quadCount(), 5000);
    EXPECT_EQ(renderer->drawCalls(), 3);  // 2048 + 2048 + 904 quads
    // Here glyph 4096, the first of the third draw.
    font.print(-40900, 500, text.c_str());
    capture();
    EXPECT_EQ(at(74, 406), kGreen);
    EXPECT_EQ(at(84, 406), kGreen);
    EXPECT_EQ(at(64, 506), kGreen);
    EXPECT_EQ(at(54, 506), kGreen);  // glyph 4095, the last of the second draw
    EXPECT_EQ(renderer->endFrame(), 0);
}

TEST_F(FontRendering, TheTextWidgetFontDrawsGlyphByGlyph) {
    QEL::JC_BITMAP_FONT font(document.child("font"), page);
    ASSERT_EQ(renderer->beginFrame(), 1);
    font.print(500, 500, L"AB");  // "A" x 501..508, "B" x 510..515, y 502..511
    capture();
    EXPECT_EQ(at(504, 506), kWhite);
    EXPECT_EQ(at(512, 506), kWhite);
    EXPECT_EQ(at(509, 505), kBackground);
    EXPECT_EQ(renderer->endFrame(), 0);
}

}  // namespace
