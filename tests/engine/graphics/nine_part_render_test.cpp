// Nine-part frames through the real repository and renderer: nine part pictures written by the
// test, named by a frame element, stretched around the window centre and read back.

#include "engine/graphics/nine_part.h"
#include "sprite_fixture.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using QEL::G_SPRITE9;
using sprite_fixture::Picture;

// Part colours in part order: upper-left, upper, upper-right, right, lower-right, lower,
// lower-left, left, middle.
constexpr std::uint32_t kPartColors[9] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu,
                                          0xFF00FFFFu, 0xFFFFFFFFu, 0xFF808080u, 0xFF804000u};
constexpr const char* kAttributes[9] = {"ul", "up", "ur", "rt", "dr", "dn", "dl", "lt", "mid"};

class NinePartRenderTest : public sprite_fixture::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (int i = 0; i < 9; ++i) {
            // Corners 20 x 20, the upper and lower edges 8 x 20, the side edges 20 x 8, the middle 16 x 16.
            const bool horizontal = i == G_SPRITE9::UPPER || i == G_SPRITE9::LOWER;
            const bool vertical = i == G_SPRITE9::LEFT || i == G_SPRITE9::RIGHT;
            const int width = i == G_SPRITE9::MIDDLE ? 16 : horizontal ? 8 : 20;
            const int height = i == G_SPRITE9::MIDDLE ? 16 : vertical ? 8 : 20;
            writePicture(std::string(kAttributes[i]) + ".png", Picture(width, height, kPartColors[i]));
        }
        registerGroup();
    }

    // A frame element naming every part, or every part but the middle.
    void load(G_SPRITE9& frame, bool withMiddle) {
        std::string element = "<border";
        for (int i = 0; i < (withMiddle ? 9 : 8); ++i) {
            element += std::string(" ") + kAttributes[i] + "='" + resourceName(std::string(kAttributes[i]) + ".png") + "'";
        }
        element += "/>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(element.c_str()));
        ASSERT_TRUE(frame.load(document.first_child()));
        frame.loadResources();
        frame.frame.position = {512.0f, 384.0f, 0.0f};
    }
};

TEST_F(NinePartRenderTest, StretchesAroundTheMiddle) {
    G_SPRITE9 frame;
    load(frame, true);
    EXPECT_EQ(frame.width, 40.0f);  // never set: the minimum
    EXPECT_EQ(frame.height, 40.0f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(resource(std::string(kAttributes[i]) + ".png")->useCount, 1) << kAttributes[i];
    }
    frame.width = 200.0f;
    frame.height = 100.0f;
    frame.layout();

    ASSERT_EQ(renderer_->beginFrame(), 1);
    frame.draw();
    EXPECT_EQ(renderer_->drawCalls(), 9);
    // The centre of every part: corners 20 x 20 at the frame's corners, the middle 160 x 60.
    const int centres[9][2] = {{-90, -40}, {0, -40}, {90, -40}, {90, 0}, {90, 40},
                               {0, 40},    {-90, 40}, {-90, 0}, {0, 0}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(pixel(512 + centres[i][0], 384 + centres[i][1]), kPartColors[i]) << kAttributes[i];
    }
    // The frame's outline: inside at its edges, outside beyond them.
    EXPECT_EQ(pixel(412, 334), kPartColors[G_SPRITE9::UPPER_LEFT]);
    EXPECT_EQ(pixel(611, 433), kPartColors[G_SPRITE9::LOWER_RIGHT]);
    EXPECT_EQ(pixel(411, 384), 0xFF000000u);
    EXPECT_EQ(pixel(612, 384), 0xFF000000u);
    EXPECT_EQ(pixel(512, 333), 0xFF000000u);
    EXPECT_EQ(renderer_->endFrame(), 0);
}

TEST_F(NinePartRenderTest, DrawsOnlyPartsWithTexturesMiddleLast) {
    // Smaller than its corners, every part covers the frame's centre: the last part drawn wins.
    for (const bool withMiddle : {false, true}) {
        G_SPRITE9 frame;
        load(frame, withMiddle);
        frame.width = 30.0f;
        frame.height = 30.0f;
        frame.layout();
        ASSERT_EQ(renderer_->beginFrame(), 1);
        frame.draw();
        EXPECT_EQ(renderer_->drawCalls(), withMiddle ? 9 : 8);
        EXPECT_EQ(pixel(512, 384), kPartColors[withMiddle ? G_SPRITE9::MIDDLE : G_SPRITE9::LEFT]);
        // Only the upper-left corner covers (-10, -10) from the centre.
        EXPECT_EQ(pixel(502, 374), kPartColors[G_SPRITE9::UPPER_LEFT]);
        EXPECT_EQ(renderer_->endFrame(), 0);
    }
}

}  // namespace
