// Nine-part frames without a renderer: sizes, the minimum size and where every part lands around
// the frame's position. Part textures are plain records of a known size.

#include "engine/graphics/nine_part.h"

#include "engine/platform/renderer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using QEL::G_SPRITE;
using QEL::G_SPRITE9;
using QEL::JS_TEXTURE;

struct Rect {
    float left, top, right, bottom;
};

// The part's rectangle on screen relative to the frame position, from its composed transform and
// its vertices.
Rect placed(const G_SPRITE9& frame, std::int32_t index) {
    const G_SPRITE& part = frame.part(index);
    const QEL::JS_TRANSFORM world = part.transform->world();
    const float left = world.position.x - part.transform->pivot.x - frame.frame.position.x;
    const float top = world.position.y - part.transform->pivot.y - frame.frame.position.y;
    return {left, top, left + part.vertexArray()[2].x, top + part.vertexArray()[2].y};
}

void expectRect(const G_SPRITE9& frame, std::int32_t index, Rect expected, const std::string& label) {
    const Rect r = placed(frame, index);
    EXPECT_FLOAT_EQ(r.left, expected.left) << label << " part " << index;
    EXPECT_FLOAT_EQ(r.top, expected.top) << label << " part " << index;
    EXPECT_FLOAT_EQ(r.right, expected.right) << label << " part " << index;
    EXPECT_FLOAT_EQ(r.bottom, expected.bottom) << label << " part " << index;
}

class NinePartTest : public ::testing::Test {
protected:
    NinePartTest() {
        corner.width = 20;
        corner.height = 20;
        horizontal.width = 8;
        horizontal.height = 20;
        vertical.width = 20;
        vertical.height = 8;
        middle.width = 16;
        middle.height = 16;
        tall.width = 30;
        tall.height = 24;
    }

    // Gives the parts their textures directly (no repository): -1 leaves a part without one.
    void give(G_SPRITE9& frame, const std::array<JS_TEXTURE*, 9>& textures) {
        for (std::int32_t i = 0; i < 9; ++i) {
            if (textures[static_cast<std::size_t>(i)] != nullptr) {
                frame.part(i).setTexture(textures[static_cast<std::size_t>(i)]);
            }
        }
    }
    std::array<JS_TEXTURE*, 9> all() {
        return {&corner, &horizontal, &corner, &vertical, &corner, &horizontal, &corner, &vertical, &middle};
    }

    JS_TEXTURE corner, horizontal, vertical, middle, tall;
};

TEST_F(NinePartTest, PartsHangOnTheFrameAndRepeatAlongTheirLength) {
    G_SPRITE9 frame;
    EXPECT_EQ(frame.width, -1.0f);
    EXPECT_EQ(frame.height, -1.0f);
    const std::uint32_t repeat[9] = {0, 0x8000, 0, 0x10000, 0, 0x8000, 0, 0x10000, 0x18000};
    for (std::int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(frame.part(i).transform->parent, &frame.frame) << i;
        EXPECT_EQ(frame.part(i).renderState & 0x18000u, repeat[i]) << i;
        EXPECT_EQ(frame.part(i).renderState & 0x2432u, 0x2432u) << i;
    }
}

TEST_F(NinePartTest, LoadNamesTheParts) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<border ul='g a' up='g b' ur='g c' rt='g d' dr='g e' dn='g f' dl='' lt='g h'/>"));
    G_SPRITE9 frame;
    frame.part(G_SPRITE9::LOWER_LEFT).setTextureName("kept");
    ASSERT_TRUE(frame.load(document.first_child()));
    const char* names[9] = {"g a", "g b", "g c", "g d", "g e", "g f", "kept", "g h", ""};
    for (std::int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(frame.part(i).textureName(), names[i]) << i;
    }
    EXPECT_FALSE(frame.load(pugi::xml_node()));
}

TEST_F(NinePartTest, StretchAboveTheCorners) {
    G_SPRITE9 frame;
    give(frame, all());
    frame.frame.position = {512.0f, 384.0f, 0.0f};
    frame.width = 200.0f;
    frame.height = 100.0f;
    frame.layout();

    EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).width(), 160.0f);
    EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).height(), 60.0f);
    EXPECT_EQ(frame.part(G_SPRITE9::UPPER).height(), 20.0f);  // the texture's thickness stays
    EXPECT_EQ(frame.part(G_SPRITE9::LEFT).width(), 20.0f);
    const Rect expected[9] = {
        {-100, -50, -80, -30}, {-80, -50, 80, -30}, {80, -50, 100, -30}, {80, -30, 100, 30},
        {80, 30, 100, 50},     {-80, 30, 80, 50},   {-100, 30, -80, 50}, {-100, -30, -80, 30},
        {-80, -30, 80, 30},
    };
    for (std::int32_t i = 0; i < 9; ++i) {
        expectRect(frame, i, expected[i], "200 x 100");
    }
    // Texture coordinates stay 0..1: the edges and the middle stretch.
    EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).vertexArray()[2].u, 1.0f);

    // Resizing and laying out again follows.
    frame.width = 41.0f;
    frame.height = 40.0f;
    frame.layout();
    expectRect(frame, G_SPRITE9::UPPER_LEFT, {-20.5f, -20, -0.5f, 0}, "41 x 40");
    expectRect(frame, G_SPRITE9::MIDDLE, {-0.5f, 0, 0.5f, 0}, "41 x 40");
    expectRect(frame, G_SPRITE9::LOWER_RIGHT, {0.5f, 0, 20.5f, 20}, "41 x 40");
}

TEST_F(NinePartTest, StretchBelowTheCorners) {
    // Smaller than its corners: the inner size is negative and the corners overlap around the
    // centre (the owner's business), with finite numbers throughout.
    G_SPRITE9 frame;
    give(frame, all());
    frame.width = 30.0f;
    frame.height = 10.0f;
    frame.layout();
    EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).width(), -10.0f);
    EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).height(), -30.0f);
    expectRect(frame, G_SPRITE9::UPPER_LEFT, {-15, -5, 5, 15}, "30 x 10");
    expectRect(frame, G_SPRITE9::LOWER_RIGHT, {-5, -15, 15, 5}, "30 x 10");
    expectRect(frame, G_SPRITE9::MIDDLE, {5, 15, -5, -15}, "30 x 10");
}

TEST_F(NinePartTest, MinimumSizeFromTheCorners) {
    struct Case {
        const char* label;
        JS_TEXTURE *upperLeft, *upperRight, *lowerRight, *lowerLeft;
        float minWidth, minHeight;
    };
    const Case cases[] = {
        {"all four", &corner, &corner, &corner, &corner, 40, 40},
        // Without an upper-left corner the left side is measured on the lower-left one.
        {"no upper-left", nullptr, &corner, &corner, &tall, 50, 44},
        // The upper corners win even when the lower ones are bigger.
        {"upper first", &corner, &corner, &tall, &tall, 40, 40},
        {"right only", nullptr, &tall, nullptr, nullptr, 30, 24},
        {"none", nullptr, nullptr, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        G_SPRITE9 frame;
        give(frame, {c.upperLeft, &horizontal, c.upperRight, &vertical, c.lowerRight, &horizontal, c.lowerLeft,
                     &vertical, &middle});
        frame.loadResources();  // the parts hold their textures already; unset sizes get the minimum
        EXPECT_EQ(frame.minimumWidth(), c.minWidth) << c.label;
        EXPECT_EQ(frame.minimumHeight(), c.minHeight) << c.label;
        EXPECT_EQ(frame.width, c.minWidth) << c.label;
        EXPECT_EQ(frame.height, c.minHeight) << c.label;
        EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).width(), 0.0f) << c.label;
    }

    // A size already set is kept.
    G_SPRITE9 frame;
    give(frame, all());
    frame.width = 300.0f;
    frame.loadResources();
    EXPECT_EQ(frame.width, 300.0f);
    EXPECT_EQ(frame.height, 40.0f);
    EXPECT_EQ(frame.part(G_SPRITE9::MIDDLE).width(), 260.0f);
}

TEST_F(NinePartTest, HalfSizesComeFromTheMiddleOrTheEdges) {
    struct Case {
        const char* label;
        bool middle, upper, lower, left, right;
        float p, q;
    };
    // Frame 200 x 100 with 20 x 20 corners: inner 160 x 60.
    const Case cases[] = {
        {"middle", true, false, false, false, false, 80, 30},
        {"upper edge only", false, true, false, false, false, 80, 0},
        {"lower edge only", false, false, true, false, false, 80, 0},
        {"left edge only", false, false, false, true, false, 0, 30},
        {"right edge only", false, false, false, false, true, 0, 30},
        {"corners only", false, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        G_SPRITE9 frame;
        give(frame, {&corner, c.upper ? &horizontal : nullptr, &corner, c.right ? &vertical : nullptr, &corner,
                     c.lower ? &horizontal : nullptr, &corner, c.left ? &vertical : nullptr,
                     c.middle ? &middle : nullptr});
        frame.width = 200.0f;
        frame.height = 100.0f;
        frame.layout();
        // The upper-left corner's lower-right point lands at (-p, -q).
        expectRect(frame, G_SPRITE9::UPPER_LEFT, {-c.p - 20, -c.q - 20, -c.p, -c.q}, c.label);
        expectRect(frame, G_SPRITE9::LOWER_RIGHT, {c.p, c.q, c.p + 20, c.q + 20}, c.label);
    }
}

}  // namespace
