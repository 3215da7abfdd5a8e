// The own cursor: one sprite, renamed when another cursor document is loaded.

#include "engine/graphics/cursor.h"
#include "font_fixture.h"

#include <gtest/gtest.h>

namespace {

using OwnCursor = fixture::FontResources;

TEST_F(OwnCursor, TheCursorIsOneSpriteRenamedOnLaterLoads) {
    JCCursor cursor;
    EXPECT_TRUE(cursor.ownCursor);
    // A document missing from the repository makes load fail and leaves no sprite.
    EXPECT_FALSE(cursor.load("data/share/main/other nothing.xml"));
    EXPECT_EQ(cursor.sprite(), nullptr);

    // A key names the folder, a space, then the file, matching the file the fixture wrote under
    // data/share/main/other.
    ASSERT_TRUE(cursor.load("data/share/main/other gCursor.xml"));
    QEL::G_SPRITE* sprite = cursor.sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->textureName(), "data/share/main/other arrow.png");
    EXPECT_EQ(sprite->anchor(), QEL::HS_UL);
    sprite->acquireTexture();
    EXPECT_EQ(sprite->width(), 16.0f);
    EXPECT_EQ(sprite->transform->pivot.x, 0.0f);  // the hot point is the upper-left corner
    EXPECT_EQ(sprite->transform->pivot.y, 0.0f);
    // The cursor document is given back once it is read; only its texture stays in use.
    EXPECT_EQ(repository.find("data/share/main/other gCursor.xml")->useCount, 0);

    // A later load keeps the same sprite object and swaps its texture, giving the arrow back and
    // holding the hand once.
    ASSERT_TRUE(cursor.load("data/share/main/other hand.xml"));
    EXPECT_EQ(cursor.sprite(), sprite);
    EXPECT_EQ(sprite->textureName(), "data/share/main/other hand.png");
    EXPECT_EQ(repository.find("data/share/main/other arrow.png")->useCount, 0);
    EXPECT_EQ(repository.find("data/share/main/other hand.png")->useCount, 1);

    ASSERT_TRUE(cursor.load("data/share/main/other bare.xml"));  // no "file": no texture
    EXPECT_EQ(sprite->textureName(), "");
    // release drops the sprite.
    cursor.release();
    EXPECT_EQ(cursor.sprite(), nullptr);
}

}  // namespace
