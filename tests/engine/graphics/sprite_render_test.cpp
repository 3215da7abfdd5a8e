// Sprites and frame animations through the real repository and renderer: documents and a frame
// sheet written by the test are read through the repository, drawn on an offscreen window and
// read back pixel by pixel.

#include "engine/graphics/bots.h"
#include "engine/graphics/sprite.h"
#include "sprite_fixture.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

using QEL::G_ANIMATION;
using QEL::G_SPRITE;
using sprite_fixture::Picture;

// One colour per frame of the 4 x 2 sheet; frame k is column k mod 4 of row k div 4.
constexpr std::uint32_t kFrameColors[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                           0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu, 0xFF808080u};

class SpriteRenderTest : public sprite_fixture::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Picture sheet(32, 16);
        for (int k = 0; k < 8; ++k) {
            sheet.fill(k % 4 * 8, k / 4 * 8, 8, 8, kFrameColors[k]);
        }
        writePicture("frames.png", sheet);
        writePicture("plain.png", Picture(4, 2, 0xFF102030u));
        // Drawn 4 times its size with its upper-left corner at (100, 100).
        writeText("anim.xml",
                  "<anim><FILE>fixture frames.png</FILE><HOT_SPOT>HS_UL</HOT_SPOT>"
                  "<TRANSFORM>100 100 0 0 0 0 0 0 0 4 4 1</TRANSFORM>"
                  "<ANIMATION grid='4 2' frames='8' fps='10' loop='1' reverese='1'/></anim>");
        // The whole sheet at 128 x 64 centred on (400, 300).
        writeText("sprite.xml",
                  "<s TEXTURE='fixture frames.png'><POS>400 300</POS><SIZE>128 64</SIZE></s>");
        registerGroup();
    }

    pugi::xml_node document(const char* file) {
        QEL::JS_RESOURCE* descriptor = resource(file);
        EXPECT_NE(descriptor, nullptr) << file;
        pugi::xml_document* xml = descriptor != nullptr ? descriptor->getXml() : nullptr;
        EXPECT_NE(xml, nullptr) << file;
        return xml != nullptr ? xml->first_child() : pugi::xml_node();
    }
};

TEST_F(SpriteRenderTest, DrawsASpriteAndStepsAFrameAnimation) {
    G_SPRITE sprite(document("sprite.xml"));
    G_ANIMATION animation(document("anim.xml"));
    EXPECT_EQ(sprite.texture, renderer_->defaultTexture());  // loading takes no texture
    sprite.acquireTexture();
    animation.acquireTexture();
    QEL::JS_RESOURCE* sheet = resource("frames.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->useCount, 2);
    EXPECT_EQ(sprite.texture, animation.texture);
    EXPECT_EQ(animation.width(), 8.0f);  // one frame of the 32 x 16 sheet
    EXPECT_EQ(animation.height(), 8.0f);

    // The animation bot starts playback at frame 0 on its first tick and advances from the next.
    auto* bot = new JCBot_Animation(&animation, 0.0f);
    const auto tick = [&] {
        QEL::gEngineCallbacks.frameTime = 0.125f;  // 10 frames per second: one frame per tick
        return bot->message(QEL::MSG_TICK, 0, 0, 0, 0);
    };
    const auto drawnFrameColor = [&] {
        EXPECT_EQ(renderer_->beginFrame(), 1);
        sprite.draw();
        animation.draw();
        // The sprite shows the whole sheet: frame k in the 32 x 32 block at column k mod 4, row k div 4.
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(pixel(352 + k % 4 * 32, 284 + k / 4 * 32), kFrameColors[k]) << "sheet block " << k;
        }
        const std::uint32_t shown = pixel(116, 116);
        EXPECT_EQ(pixel(99, 99), 0xFF000000u);  // outside: the clear colour
        EXPECT_EQ(renderer_->endFrame(), 0);
        return shown;
    };

    EXPECT_EQ(tick(), 0);
    EXPECT_TRUE(animation.playing);
    EXPECT_EQ(drawnFrameColor(), kFrameColors[0]);
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    for (int shown : expected) {
        EXPECT_EQ(tick(), 0);
        EXPECT_EQ(drawnFrameColor(), kFrameColors[shown]) << "frame " << shown;
    }
    delete bot;
    QEL::gEngineCallbacks.frameTime = 0.0f;

    // Giving the textures back lets a collection free the sheet.
    sprite.releaseTexture();
    animation.releaseTexture();
    EXPECT_EQ(sheet->useCount, 0);
    EXPECT_EQ(sprite.texture, renderer_->defaultTexture());
    EXPECT_GE(repository_.collect(), 1);
    EXPECT_FALSE(sheet->loaded);
}

TEST_F(SpriteRenderTest, AnimationThatStopsKeepsItsLastFrame) {
    G_ANIMATION animation(document("anim.xml"));
    animation.loop = false;
    animation.acquireTexture();
    animation.startPlayback(0);
    int advances = 0;
    while (animation.playing && advances < 20) {
        advances += animation.update(0.125f);
    }
    EXPECT_EQ(advances, 8);
    ASSERT_EQ(renderer_->beginFrame(), 1);
    animation.draw();
    EXPECT_EQ(pixel(116, 116), kFrameColors[7]);
    EXPECT_EQ(renderer_->endFrame(), 0);
}

TEST_F(SpriteRenderTest, CopiesAndAssignmentsBalanceTheUseCounts) {
    QEL::JS_RESOURCE* sheet = resource("frames.png");
    QEL::JS_RESOURCE* plain = resource("plain.png");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(plain, nullptr);
    {
        G_SPRITE sprite(sprite_fixture::DrawingFixture::resourceName("frames.png"));
        sprite.acquireTexture();
        sprite.acquireTexture();  // a held texture is not taken twice
        EXPECT_EQ(sheet->useCount, 1);
        EXPECT_EQ(sprite.width(), 32.0f);  // no size given: the texture's

        G_SPRITE copy(sprite);
        EXPECT_EQ(sheet->useCount, 2);
        EXPECT_EQ(copy.texture, sprite.texture);

        G_SPRITE other(sprite_fixture::DrawingFixture::resourceName("plain.png"));
        other.acquireTexture();
        EXPECT_EQ(plain->useCount, 1);
        other = sprite;  // gives the plain texture back, takes the sheet once more
        EXPECT_EQ(plain->useCount, 0);
        EXPECT_EQ(sheet->useCount, 3);
        G_SPRITE& alias = other;
        other = alias;
        EXPECT_EQ(sheet->useCount, 3);
        EXPECT_EQ(other.texture, sprite.texture);

        G_SPRITE empty;
        other = empty;  // a sprite without a texture gives none
        EXPECT_EQ(sheet->useCount, 2);
        EXPECT_FALSE(other.hasTexture());

        // Renaming a sprite that holds a texture swaps the textures.
        copy.setTextureName(sprite_fixture::DrawingFixture::resourceName("plain.png"));
        EXPECT_EQ(sheet->useCount, 1);
        EXPECT_EQ(plain->useCount, 1);
        EXPECT_EQ(copy.width(), 32.0f);  // the size stays once set
        G_ANIMATION animation(document("anim.xml"));
        animation.acquireTexture();
        G_ANIMATION animationCopy(animation);
        EXPECT_EQ(sheet->useCount, 3);
        EXPECT_EQ(animationCopy.width(), 8.0f);
    }
    EXPECT_EQ(sheet->useCount, 0);
    EXPECT_EQ(plain->useCount, 0);
}

TEST_F(SpriteRenderTest, NamesThatGiveNoTextureLeaveTheDefault) {
    // Unknown in the group; a group that is not registered; a document that is no picture.
    for (const char* name : {"fixture missing.png", "nogroup frames.png", "fixture anim.xml", ""}) {
        G_SPRITE sprite(name);
        sprite.acquireTexture();
        EXPECT_EQ(sprite.texture, renderer_->defaultTexture()) << name;
        EXPECT_FALSE(sprite.hasTexture()) << name;
        sprite.releaseTexture();  // nothing to give back
    }
    EXPECT_EQ(resource("anim.xml")->useCount, 0);
}

}  // namespace
