// Sprites and frame animations without a renderer or a repository: XML reading, sizes, hot
// spots, frame stepping and the mouse test. Textures are plain records of a known size.

#include "engine/graphics/sprite.h"

#include "engine/core/engine.h"
#include "engine/platform/renderer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using QEL::G_ANIMATION;
using QEL::G_SPRITE;
using QEL::JS_TEXTURE;

// The returned node points into the caller's document, so the document must outlive it; a parse
// failure is recorded without stopping the test, and first_child of an empty document is a null
// node.
pugi::xml_node parse(pugi::xml_document& document, const char* text) {
    EXPECT_TRUE(document.load_string(text)) << text;
    return document.first_child();
}

// Runs with no renderer or repository: the textures are plain records whose only set fields are
// width and height, so every size and texture coordinate below can be worked out from 256 x 256 or
// 256 x 128.
class SpriteTest : public ::testing::Test {
protected:
    SpriteTest() {
        texture256.width = 256;
        texture256.height = 256;
        texture256x128.width = 256;
        texture256x128.height = 128;
    }
    // Tests point mousePoint at a local JS_POINT, so it is reset here to leave no pointer to a
    // dead object for later tests.
    ~SpriteTest() override { QEL::gEngineCallbacks.mousePoint = nullptr; }

    JS_TEXTURE texture256;
    JS_TEXTURE texture256x128;
};

// A width of -1 marks a sprite whose size was never set, which is what lets setTexture give it the
// texture's size.
TEST_F(SpriteTest, NewSpriteHasNoSizeAndTakesItFromItsTexture) {
    G_SPRITE sprite;
    EXPECT_EQ(sprite.width(), -1.0f);
    EXPECT_EQ(sprite.anchor(), QEL::HS_MID);
    EXPECT_TRUE(sprite.ownsTransform());
    EXPECT_EQ(sprite.vertexCount, 4);
    EXPECT_EQ(sprite.indexCount, 6);
    EXPECT_EQ(sprite.renderState & 0x250C0u, 0u);
    EXPECT_EQ(sprite.renderState & 0x2432u, 0x2432u);
    for (const QEL::JS_VERTEX& vertex : sprite.vertexArray()) {
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
    }

    // With no size set, the 256 x 256 texture sets it; vertex 2 is the far corner, so it lands at
    // (256, 256) with u and v at 1, and the centre pivot moves to half of 256.
    sprite.setTexture(&texture256);
    EXPECT_EQ(sprite.width(), 256.0f);
    EXPECT_EQ(sprite.height(), 256.0f);
    EXPECT_EQ(sprite.vertexArray()[2].x, 256.0f);
    EXPECT_EQ(sprite.vertexArray()[2].y, 256.0f);
    EXPECT_EQ(sprite.transform->pivot.x, 128.0f);  // the centre anchor follows
    EXPECT_EQ(sprite.vertexArray()[2].u, 1.0f);
    EXPECT_EQ(sprite.vertexArray()[2].v, 1.0f);
}

TEST_F(SpriteTest, LoadsEveryChildOfItsElement) {
    pugi::xml_document document;
    const auto element = parse(document,
                               "<s TEXTURE='grp other.png'><FILE>grp a.png</FILE><HOT_SPOT>HS_DR</HOT_SPOT>"
                               "<POS>10 20</POS><SIZE>100 50</SIZE><COLOR>128 255 16 1</COLOR>"
                               "<TEXEL>0.25 0.5 0.75 1</TEXEL></s>");
    G_SPRITE sprite;
    // z is set first so the check below shows that a POS of two numbers writes z as 0 rather than
    // leaving it.
    sprite.transform->position.z = 5.0f;
    ASSERT_TRUE(sprite.load(element));
    EXPECT_EQ(sprite.textureName(), "grp a.png");  // FILE wins over TEXTURE
    EXPECT_EQ(sprite.anchor(), QEL::HS_DR);
    EXPECT_EQ(sprite.transform->position.x, 10.0f);
    EXPECT_EQ(sprite.transform->position.y, 20.0f);
    EXPECT_EQ(sprite.transform->position.z, 0.0f);
    EXPECT_EQ(sprite.width(), 100.0f);
    EXPECT_EQ(sprite.height(), 50.0f);
    // HS_DR on 100 x 50: the lower-right corner lands on the position.
    EXPECT_EQ(sprite.transform->pivot.x, 100.0f);
    EXPECT_EQ(sprite.transform->pivot.y, 50.0f);
    // TEXEL is read as u0 v0 u1 v1 and spread over the corners in the order upper-left,
    // upper-right, lower-right, lower-left: vertex 2 gets (0.75, 1) and vertex 3 gets (0.25, 1).
    const float u[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    const float v[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        // The four COLOR numbers fill the bytes from the top down: 128, 255, 16, 1 give 0x80,
        // 0xFF, 0x10, 0x01, so 0x80FF1001.
        EXPECT_EQ(sprite.vertexArray()[i].color, 0x80FF1001u);
        EXPECT_EQ(sprite.vertexArray()[i].u, u[i]) << i;
        EXPECT_EQ(sprite.vertexArray()[i].v, v[i]) << i;
    }

    // A size given in XML is kept when the texture comes.
    sprite.setTexture(&texture256);
    // The XML size wins over the texture's 256 x 256, and the HS_DR pivot stays at the lower-right
    // corner of 100 x 50.
    EXPECT_EQ(sprite.width(), 100.0f);
    EXPECT_EQ(sprite.height(), 50.0f);
    EXPECT_EQ(sprite.transform->pivot.x, 100.0f);
}

// An empty element loads and changes nothing, while a null node makes load return false.
TEST_F(SpriteTest, MissingChildrenKeepTheirValues) {
    pugi::xml_document document;
    G_SPRITE sprite("kept.png");
    sprite.transform->position = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(sprite.load(parse(document, "<s/>")));
    EXPECT_EQ(sprite.textureName(), "kept.png");
    EXPECT_EQ(sprite.transform->position.z, 3.0f);
    // Still -1: no SIZE and no texture yet.
    EXPECT_EQ(sprite.width(), -1.0f);

    ASSERT_TRUE(sprite.load(parse(document, "<s TEXTURE='t.png'/>")));
    EXPECT_EQ(sprite.textureName(), "t.png");
    EXPECT_FALSE(sprite.load(pugi::xml_node()));

    // TRANSFORM is twelve numbers in groups of three, read in the order position, pivot, rotation,
    // scale: the 5th number is pivot.y, the 9th rotation.z and the 10th scale.x.
    ASSERT_TRUE(sprite.load(parse(document, "<s><TRANSFORM>1 2 0 3 4 0 0 0 0.5 2 2 1</TRANSFORM></s>")));
    EXPECT_EQ(sprite.transform->position.x, 1.0f);
    EXPECT_EQ(sprite.transform->pivot.y, 4.0f);
    EXPECT_EQ(sprite.transform->rotation.z, 0.5f);
    EXPECT_EQ(sprite.transform->scale.x, 2.0f);
}

TEST_F(SpriteTest, UnreadableColourAndTexelTexts) {
    struct Case {
        const char* color;
        std::uint32_t expected;
    };
    // The sprite starts at 0x12345678, so each case shows what load writes, not what was kept.
    // Three numbers or none reset to white, and each number is cut to its low byte: 511 gives 0xFF
    // and 256 gives 0x00.
    const Case colors[] = {{"255 0 0 255", 0xFF0000FFu}, {"1 2 3", 0xFFFFFFFFu}, {"", 0xFFFFFFFFu},
                           {"511 256 0 1", 0xFF000001u}};
    for (const Case& c : colors) {
        pugi::xml_document document;
        G_SPRITE sprite;
        sprite.setColor(0x12345678u);
        const std::string text = std::string("<s><COLOR>") + c.color + "</COLOR></s>";
        ASSERT_TRUE(sprite.load(parse(document, text.c_str())));
        EXPECT_EQ(sprite.vertexArray()[3].color, c.expected) << c.color;
    }
    // Any TEXEL text without four readable numbers sets every u and v to 0.
    for (const char* texel : {"0.5 0.5", "", "rubbish"}) {
        pugi::xml_document document;
        G_SPRITE sprite;
        const std::string text = std::string("<s><TEXEL>") + texel + "</TEXEL></s>";
        ASSERT_TRUE(sprite.load(parse(document, text.c_str())));
        for (const QEL::JS_VERTEX& vertex : sprite.vertexArray()) {
            EXPECT_EQ(vertex.u, 0.0f) << texel;
            EXPECT_EQ(vertex.v, 0.0f) << texel;
        }
    }
}

TEST_F(SpriteTest, HotSpotNames) {
    struct Case {
        const char* name;
        float pivotX, pivotY;
    };
    // The pivot is the anchor's fraction of the 100 x 50 size (U upper, M middle, D down), so
    // HS_MU is (50, 0). Names match only in exact upper case; lower case, unknown and empty names
    // all give the centre.
    const Case cases[] = {{"HS_UL", 0, 0},    {"HS_MU", 50, 0},  {"HS_UR", 100, 0},   {"HS_ML", 0, 25},
                          {"HS_MID", 50, 25}, {"HS_MR", 100, 25}, {"HS_DL", 0, 50},   {"HS_MD", 50, 50},
                          {"HS_DR", 100, 50}, {"hs_dr", 50, 25},  {"anything", 50, 25}, {"", 50, 25}};
    for (const Case& c : cases) {
        pugi::xml_document document;
        const std::string text = std::string("<s><SIZE>100 50</SIZE><HOT_SPOT>") + c.name + "</HOT_SPOT></s>";
        G_SPRITE sprite;
        ASSERT_TRUE(sprite.load(parse(document, text.c_str())));
        EXPECT_EQ(sprite.transform->pivot.x, c.pivotX) << c.name;
        EXPECT_EQ(sprite.transform->pivot.y, c.pivotY) << c.name;
    }
    // An offset adds to the anchor point; an anchor above 8 places like the centre but is kept,
    // so later size changes leave the pivot alone.
    G_SPRITE sprite;
    sprite.setSize(100.0f, 50.0f);
    sprite.setHotSpot(3.0f, -4.0f, QEL::HS_UR);
    // HS_UR on 100 x 50 is (100, 0); the offset (3, -4) moves it to (103, -4).
    EXPECT_EQ(sprite.transform->pivot.x, 103.0f);
    EXPECT_EQ(sprite.transform->pivot.y, -4.0f);
    sprite.setHotSpot(0.0f, 0.0f, 9);
    EXPECT_EQ(sprite.transform->pivot.x, 50.0f);
    // With a known centre anchor a 10 x 10 size would move the pivot to 5; anchor 9 leaves it at
    // 50.
    sprite.setSize(10.0f, 10.0f);
    EXPECT_EQ(sprite.transform->pivot.x, 50.0f);
}

// The width is cut to whole pixels before dividing: 640.7 gives 640 / 256 = 2.5 repeats across,
// and 64 / 128 = 0.5 down, starting from 0 at vertex 0.
TEST_F(SpriteTest, TilingRepeatsTheTextureOverTheSize) {
    G_SPRITE sprite;
    sprite.setSize(640.7f, 64.0f);
    sprite.setTexture(&texture256x128);
    sprite.tileTexture();
    EXPECT_EQ(sprite.vertexArray()[2].u, 640.0f / 256.0f);
    EXPECT_EQ(sprite.vertexArray()[2].v, 0.5f);
    EXPECT_EQ(sprite.vertexArray()[0].u, 0.0f);
    EXPECT_EQ(sprite.vertexArray()[3].v, 0.5f);
}

// The sprite's own scale 3 and rotation 1 play no part; the parent's scale moves the position but
// not the 100 x 50 box, whose edges both count as inside.
TEST_F(SpriteTest, MouseOverIncludesTheEdgesAndIgnoresItsOwnScale) {
    QEL::JS_POINT mouse;
    QEL::gEngineCallbacks.mousePoint = &mouse;
    QEL::JS_TRANSFORM parent;
    parent.position = {10.0f, 20.0f, 0.0f};
    parent.scale = {2.0f, 2.0f, 1.0f};

    G_SPRITE sprite;
    sprite.setSize(100.0f, 50.0f);
    sprite.setHotSpot(0.0f, 0.0f, QEL::HS_MID);  // pivot (50, 25)
    sprite.transform->position = {100.0f, 100.0f, 0.0f};
    sprite.transform->scale = {3.0f, 3.0f, 1.0f};
    sprite.transform->rotation.z = 1.0f;
    sprite.transform->parent = &parent;
    // Composed position: parent position + parent scale x position = (210, 220); upper-left
    // corner (160, 195); 100 x 50 from there.
    struct Case {
        int x, y;
        bool over;
    };
    // The last six cases each step one pixel past an edge of (160..260, 195..245), except (300,
    // 260), which is past two.
    const Case cases[] = {{160, 195, true},  {260, 245, true},  {210, 220, true}, {159, 200, false},
                          {261, 200, false}, {200, 246, false}, {200, 194, false}, {300, 260, false}};
    for (const Case& c : cases) {
        mouse = {c.x, c.y};
        EXPECT_EQ(sprite.isMouseOver(), c.over) << c.x << "," << c.y;
    }
    // With no mouse point to read, the test gives false instead of reading through null.
    QEL::gEngineCallbacks.mousePoint = nullptr;
    EXPECT_FALSE(sprite.isMouseOver());
}

TEST_F(SpriteTest, CopyTakesItsOwnTransformOrSharesABorrowedOne) {
    G_SPRITE source("pic.png");
    source.setSize(30.0f, 40.0f);
    source.setHotSpot(0.0f, 0.0f, QEL::HS_DR);
    source.setColor(0xFF00FF00u);
    source.transform->position = {5.0f, 6.0f, 0.0f};

    G_SPRITE copy(source);
    EXPECT_EQ(copy.textureName(), "pic.png");
    EXPECT_EQ(copy.width(), 30.0f);
    EXPECT_EQ(copy.anchor(), QEL::HS_DR);
    EXPECT_EQ(copy.vertexArray()[2].x, 30.0f);
    EXPECT_EQ(copy.vertexArray()[0].color, 0xFF00FF00u);
    // The copy's vertices pointer refers to its own vertex array, not the source's, so changing
    // one sprite's vertices leaves the other's alone.
    EXPECT_EQ(copy.vertices, copy.vertexArray().data());
    // An owned transform is duplicated, values and pivot included.
    ASSERT_NE(copy.transform, source.transform);
    EXPECT_EQ(copy.transform->position.x, 5.0f);
    EXPECT_EQ(copy.transform->pivot.x, 30.0f);

    // A sprite whose transform belongs to someone else hands the same transform on.
    QEL::JS_TRANSFORM shared;
    shared.position.x = 77.0f;
    G_SPRITE borrowing;
    borrowing.setTransform(&shared);
    EXPECT_FALSE(borrowing.ownsTransform());
    // A borrowed transform is passed on as the same pointer, and the copy does not own it either.
    G_SPRITE sharing(borrowing);
    EXPECT_EQ(sharing.transform, &shared);
    EXPECT_FALSE(sharing.ownsTransform());
    G_SPRITE assigned;
    assigned = borrowing;
    EXPECT_EQ(assigned.transform, &shared);
    assigned = source;  // back to an owned copy; the shared transform is left alone
    EXPECT_TRUE(assigned.ownsTransform());
    EXPECT_EQ(assigned.transform->position.x, 5.0f);
    EXPECT_EQ(shared.position.x, 77.0f);
    G_SPRITE& alias = assigned;
    assigned = alias;  // self-assignment changes nothing
    EXPECT_EQ(assigned.transform->position.x, 5.0f);
    // Passing null makes the sprite create a new transform of its own instead of leaving none.
    borrowing.setTransform(nullptr);  // a new transform of its own
    EXPECT_TRUE(borrowing.ownsTransform());
    EXPECT_NE(borrowing.transform, &shared);

    // Taking over from a sprite that borrows this one's transform keeps it alive and owned.
    G_SPRITE owner;
    G_SPRITE borrower;
    borrower.setTransform(owner.transform);
    // The borrower points at the owner's own transform, so assignment must not free that transform
    // before taking it over; the checks below need the same pointer still live and still owned.
    owner = borrower;
    EXPECT_TRUE(owner.ownsTransform());
    EXPECT_EQ(owner.transform, borrower.transform);
    owner.transform->position.x = 9.0f;  // still a live transform (the sanitizer watches)

    // A texture that did not come from the repository is shared as it is.
    G_SPRITE textured;
    // This texture has no name in a repository, so copying shares the pointer with no use count to
    // raise.
    textured.setTexture(&texture256);
    G_SPRITE texturedCopy(textured);
    EXPECT_EQ(texturedCopy.texture, &texture256);
}

// ------------------------------------------------------------------------------------- animations

// The frame the vertices show, read back from the texture coordinates of vertex 0 (no flip).
int shownFrame(const G_ANIMATION& animation) {
    // frameWidth is the part of the texture one column takes, so u divided by it is the column;
    // lround absorbs float error. On a 2 x 2 grid frame 3 has u 0.5 and v 0.5, giving row 1 times
    // 2 plus column 1 = 3.
    const float u = animation.vertexArray()[0].u;
    const float v = animation.vertexArray()[0].v;
    const int column = static_cast<int>(std::lround(u / animation.frameWidth()));
    const int row = static_cast<int>(std::lround(v / animation.frameHeight()));
    return row * animation.columns() + column;
}

// One frame at 1 fps with step 1; loop and reverse start on, and update gives 0 advances until
// playback starts.
TEST_F(SpriteTest, AnimationDefaults) {
    G_ANIMATION animation;
    EXPECT_TRUE(animation.reverse);
    EXPECT_TRUE(animation.loop);
    EXPECT_FALSE(animation.pingPong);
    EXPECT_FALSE(animation.flip);
    EXPECT_FALSE(animation.playing);
    EXPECT_EQ(animation.frameCount(), 1);
    EXPECT_EQ(animation.fps, 1.0f);
    EXPECT_EQ(animation.step, 1);
    EXPECT_EQ(animation.columns(), 1);
    EXPECT_EQ(animation.renderState & 0x18000u, 0u);
    EXPECT_EQ(animation.vertexArray()[2].u, 1.0f);
    EXPECT_EQ(animation.update(1.0f), 0);  // not playing
}

TEST_F(SpriteTest, AnimationFrameSequences) {
    struct Case {
        bool loop, pingPong, reverse;
        std::vector<int> shown;  // after the start, one per advance
        bool playingAtEnd;
    };
    // fps 4 with updates of 0.5 adds 2.0 per update, so each update is one advance. Every sequence
    // opens 0, 0 because the first advance after startPlayback still shows frame 0. Without loop,
    // ping-pong with reverse plays back down to 0 before it stops, while without reverse it stops
    // on frame 3.
    const Case cases[] = {
        {true, true, true, {0, 0, 1, 2, 3, 2, 1, 0, 1, 2}, true},
        {true, true, false, {0, 0, 1, 2, 3, 2, 1, 0, 1, 2}, true},
        {true, false, true, {0, 0, 1, 2, 3, 0, 1, 2, 3, 0}, true},
        {true, false, false, {0, 0, 1, 2, 3, 0, 1, 2, 3, 0}, true},
        {false, false, true, {0, 0, 1, 2, 3}, false},
        {false, true, false, {0, 0, 1, 2, 3}, false},
        {false, true, true, {0, 0, 1, 2, 3, 2, 1, 0}, false},
        {false, false, false, {0, 0, 1, 2, 3, 0, 1, 2, 3, 0}, true},
    };
    for (const Case& c : cases) {
        G_ANIMATION animation;
        animation.setTexture(&texture256);
        animation.setGrid(2, 2);
        animation.setFrameCount(4);
        animation.loop = c.loop;
        animation.pingPong = c.pingPong;
        animation.reverse = c.reverse;
        animation.fps = 4.0f;
        animation.startPlayback(0);
        std::vector<int> shown{shownFrame(animation)};
        // The cap of 12 ends a case that would never stop, and the size check ends one that loops
        // forever.
        for (int i = 0; i < 12 && animation.playing && shown.size() < c.shown.size(); ++i) {
            EXPECT_EQ(animation.update(0.5f), 1);
            shown.push_back(shownFrame(animation));
        }
        const std::string label = std::string("loop ") + (c.loop ? "on" : "off") + ", ping-pong " +
                                  (c.pingPong ? "on" : "off") + ", reverese " + (c.reverse ? "on" : "off");
        EXPECT_EQ(shown, c.shown) << label;
        EXPECT_EQ(animation.playing, c.playingAtEnd) << label;
        if (!c.playingAtEnd) {
            // Once stopped, update gives no more advances.
            EXPECT_EQ(animation.update(0.5f), 0) << label;  // a stopped animation stays
        }
    }
}

TEST_F(SpriteTest, AnimationTiming) {
    G_ANIMATION animation;
    animation.setTexture(&texture256);
    animation.setGrid(4, 1);
    animation.setFrameCount(4);
    animation.fps = 8.0f;
    animation.startPlayback(0);

    // With fps 8, a tick of 0.125 adds exactly 1.0, which is not above 1, so no advance; adding
    // 0.0625 makes 1.5 and advances.
    EXPECT_EQ(animation.update(0.0f), 0);  // a frame time of 0 never advances
    EXPECT_EQ(animation.accumulator, 0.0f);
    EXPECT_EQ(animation.update(0.125f), 0);  // exactly 1.0 is not above 1.0
    EXPECT_EQ(animation.update(0.0625f), 1);
    EXPECT_EQ(animation.accumulator, 0.0f);  // the rest is dropped
    EXPECT_EQ(animation.currentFrame(), 1);

    // A start delay is counted down first; the tick that ends it also accumulates.
    animation.delay = 0.25f;
    EXPECT_EQ(animation.update(0.125f), 0);
    EXPECT_EQ(animation.accumulator, 0.0f);
    EXPECT_EQ(animation.update(0.25f), 1);
    // Frame 1 is shown after the second advance, as in the sequences, where each advance shows the
    // frame that was current before it.
    EXPECT_EQ(shownFrame(animation), 1);
}

TEST_F(SpriteTest, GridCutsTheTextureIntoFrames) {
    G_ANIMATION animation;
    animation.setTexture(&texture256x128);
    animation.setGrid(4, 2);
    animation.setFrameCount(8);
    // Each frame is the texture size over the grid: 256 / 4 = 64 and 128 / 2 = 64, so the centre
    // pivot is 32.
    EXPECT_EQ(animation.width(), 64.0f);
    EXPECT_EQ(animation.height(), 64.0f);
    EXPECT_EQ(animation.vertexArray()[2].x, 64.0f);
    EXPECT_EQ(animation.transform->pivot.x, 32.0f);  // the centre anchor follows the frame size

    animation.setFrame(5);  // column 1 of row 1
    // Frame 5 is column 5 mod 4 = 1 of row 5 div 4 = 1: u from 0.25 to 0.5, v from 0.5 to 1.
    EXPECT_EQ(animation.vertexArray()[0].u, 0.25f);
    EXPECT_EQ(animation.vertexArray()[0].v, 0.5f);
    EXPECT_EQ(animation.vertexArray()[2].u, 0.5f);
    EXPECT_EQ(animation.vertexArray()[2].v, 1.0f);
    // 13 mod 8 is 5; the next line's -3 also ends on frame 5.
    animation.setFrame(13);  // wraps to 5
    EXPECT_EQ(animation.currentFrame(), 5);
    animation.setFrame(-3);
    EXPECT_EQ(animation.currentFrame(), 5);

    animation.flip = true;  // mirrored: the sides exchange their u
    animation.setFrame(5);
    EXPECT_EQ(animation.vertexArray()[0].u, 0.5f);
    EXPECT_EQ(animation.vertexArray()[3].u, 0.5f);
    EXPECT_EQ(animation.vertexArray()[1].u, 0.25f);
    EXPECT_EQ(animation.vertexArray()[2].u, 0.25f);

    // A 1 x 1 grid keeps the size.
    animation.setGrid(1, 1);
    EXPECT_EQ(animation.width(), 64.0f);
    // frameWidth is a fraction of the texture, so a single column is all of it, while the 64 x 64
    // size stays as it was.
    EXPECT_EQ(animation.frameWidth(), 1.0f);
}

TEST_F(SpriteTest, GridOfNoColumnsOrRowsCountsAsOne) {
    struct Case {
        const char* grid;
        int columns, rows;
        float width, height;
    };
    // Zero, negative and unreadable counts each become 1, and the size is the texture over the
    // grid: "4 0" gives 256 / 4 = 64 by 128 / 1 = 128.
    const Case cases[] = {{"0 0", 1, 1, 256, 128},   {"0 2", 1, 2, 256, 64}, {"4 0", 4, 1, 64, 128},
                          {"-3 2", 1, 2, 256, 64}, {"x y", 1, 1, 256, 128}, {"", 1, 1, 256, 128}};
    for (const Case& c : cases) {
        pugi::xml_document document;
        const std::string text = std::string("<a><ANIMATION grid='") + c.grid + "' frames='3' fps='2'/></a>";
        G_ANIMATION animation;
        animation.setTexture(&texture256x128);
        ASSERT_TRUE(animation.load(parse(document, text.c_str()))) << c.grid;
        EXPECT_EQ(animation.columns(), c.columns) << c.grid;
        EXPECT_EQ(animation.rows(), c.rows) << c.grid;
        EXPECT_EQ(animation.width(), c.width) << c.grid;
        EXPECT_EQ(animation.height(), c.height) << c.grid;
        // These checks show that no count of 0 reaches a division into the frame fractions or the
        // texture coordinates.
        EXPECT_TRUE(std::isfinite(animation.frameWidth()) && std::isfinite(animation.frameHeight()));
        animation.startPlayback(2);
        EXPECT_TRUE(std::isfinite(animation.vertexArray()[2].u) && std::isfinite(animation.vertexArray()[2].v));
    }
}

TEST_F(SpriteTest, AnimationElement) {
    pugi::xml_document document;
    G_ANIMATION animation;
    animation.setTexture(&texture256x128);
    // The flags read "no" and "0" as false and "Yes" and "t" as true; fps keeps its fraction.
    ASSERT_TRUE(animation.load(parse(document,
                                     "<a><FILE>grp run.png</FILE><ANIMATION grid='4 2' frames='8' fps='12.5' "
                                     "loop='no' flip='Yes' ping_pong='t' reverese='0'/></a>")));
    EXPECT_EQ(animation.textureName(), "grp run.png");
    EXPECT_FALSE(animation.loop);
    EXPECT_TRUE(animation.flip);
    EXPECT_TRUE(animation.pingPong);
    EXPECT_FALSE(animation.reverse);
    EXPECT_EQ(animation.columns(), 4);
    EXPECT_EQ(animation.rows(), 2);
    EXPECT_EQ(animation.frameCount(), 8);
    EXPECT_EQ(animation.fps, 12.5f);
    // The current frame is shown again, now flipped.
    EXPECT_EQ(animation.vertexArray()[0].u, 0.25f);
    EXPECT_EQ(animation.vertexArray()[1].u, 0.0f);

    // "frames" below 1 gives one frame; without "ANIMATION" the load fails.
    ASSERT_TRUE(animation.load(parse(document, "<a><ANIMATION frames='0'/></a>")));
    EXPECT_EQ(animation.frameCount(), 1);
    EXPECT_FALSE(animation.load(parse(document, "<a><FILE>x.png</FILE></a>")));
    EXPECT_FALSE(animation.load(pugi::xml_node()));
}

TEST_F(SpriteTest, AnimationCopiesAndAssignments) {
    G_ANIMATION source;
    source.setTexture(&texture256x128);
    source.setGrid(4, 2);
    source.setFrameCount(8);
    source.fps = 30.0f;
    source.pingPong = true;
    source.startPlayback(6);
    source.delay = 2.0f;

    G_ANIMATION copy(source);
    EXPECT_EQ(copy.columns(), 4);
    EXPECT_EQ(copy.frameCount(), 8);
    // The copy keeps the playback state, delay included; frame 6 is column 2 of row 1, so vertex 0
    // is at u 0.5, v 0.5.
    EXPECT_EQ(copy.currentFrame(), 6);
    EXPECT_TRUE(copy.playing);
    EXPECT_TRUE(copy.pingPong);
    EXPECT_EQ(copy.delay, 2.0f);
    EXPECT_EQ(shownFrame(copy), 6);

    G_ANIMATION assigned;
    assigned = source;
    EXPECT_EQ(assigned.fps, 30.0f);
    EXPECT_EQ(assigned.rows(), 2);
    EXPECT_EQ(assigned.width(), 64.0f);
    // The assigned animation keeps its own delay of 0 while taking the grid, fps and size from the
    // source.
    EXPECT_EQ(assigned.delay, 0.0f);  // assignment leaves the delay
    G_ANIMATION& alias = assigned;
    assigned = alias;
    // Assigning an animation to itself leaves frame 6 in place.
    EXPECT_EQ(assigned.currentFrame(), 6);
}

}  // namespace
