// Quads: regions, frames of a strip, tiling, hot spots and drawing through the renderer.
#include "engine/graphics/mesh.h"

#include <gtest/gtest.h>

#include "support/recording_gpu_device.h"

namespace {

using QEL::JC_QUAD;
using QEL::JS_TEXTURE;
using QEL::JS_TEXTURE_REGION;

struct Uv {
    float u;
    float v;
};

// Checks the four corners in vertex order 0 to 3; the message names the vertex that differs.
void expectCorners(const JC_QUAD& quad, const Uv (&expected)[4]) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.vertexArray()[i].u, expected[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(quad.vertexArray()[i].v, expected[i].v) << "vertex " << i;
    }
}

TEST(Quad, NewQuadIsTransparentUntilARegionIsSet) {
    JC_QUAD quad;
    EXPECT_EQ(quad.vertexCount, 4);
    EXPECT_EQ(quad.indexCount, 6);
    EXPECT_EQ(quad.renderState, 0x2432u);
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_EQ(quad.transform, nullptr);
    // Every vertex starts with colour 0, so nothing shows until a region is set.
    for (const auto& v : quad.vertexArray()) {
        EXPECT_EQ(v.color, 0u);
    }
    // A null region, or a region with no texture, is refused with -1 and no transform is created.
    EXPECT_EQ(quad.setTextureRegion(nullptr, nullptr), -1);
    JS_TEXTURE_REGION empty;
    EXPECT_EQ(quad.setTextureRegion(&empty, nullptr), -1);
    EXPECT_EQ(quad.transform, nullptr);

    JS_TEXTURE texture{nullptr, 64, 32};
    // The four floats after the size are read as top, right, left and bottom, as the expected
    // corners show: u runs 0.5 to 0.75 and v runs 0.25 to 1.
    JS_TEXTURE_REGION region{&texture, 64.0f, 32.0f, 0.25f, 0.75f, 0.5f, 1.0f, false};
    // Passing no transform makes the quad create and own one; success also turns every vertex
    // opaque white.
    ASSERT_EQ(quad.setTextureRegion(&region, nullptr), 1);
    EXPECT_TRUE(quad.ownsTransform());
    EXPECT_EQ(quad.texture, &texture);
    for (const auto& v : quad.vertexArray()) {
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    // The quad's size is the region's 64 x 32, and vertex 2 is the lower-right corner.
    EXPECT_FLOAT_EQ(quad.vertexArray()[2].x, 64.0f);
    EXPECT_FLOAT_EQ(quad.vertexArray()[2].y, 32.0f);
    EXPECT_FLOAT_EQ(quad.vertexArray()[0].x, 0.0f);
    expectCorners(quad, {{0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 1.0f}, {0.5f, 1.0f}});

    // A rotated region: vertex 0 at (L, B), vertex 2 at (R, T).
    region.rotated = true;
    QEL::JS_TRANSFORM shared;
    ASSERT_EQ(quad.setTextureRegion(&region, &shared), 1);
    EXPECT_FALSE(quad.ownsTransform());
    EXPECT_EQ(quad.transform, &shared);
    expectCorners(quad, {{0.5f, 1.0f}, {0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 1.0f}});

    // Bit 0x400 of the render state is set with a texture and cleared without one.
    EXPECT_EQ(quad.setTexture(nullptr), 1);
    EXPECT_EQ(quad.renderState & 0x400u, 0u);
    EXPECT_EQ(quad.setTexture(&texture), 1);
    EXPECT_EQ(quad.renderState & 0x400u, 0x400u);
}

TEST(Quad, FramesOfAStrip) {
    JS_TEXTURE texture{nullptr, 320, 64};
    JC_QUAD quad(&texture, nullptr);
    EXPECT_FLOAT_EQ(quad.width(), 320.0f);
    // Five frames across 320 pixels are 0.2 wide each, so frame 2 spans u 0.4 to 0.6.
    quad.setFrame(5, 2);
    expectCorners(quad, {{0.4f, 0.0f}, {0.6f, 0.0f}, {0.6f, 1.0f}, {0.4f, 1.0f}});
    // Past the strip: the row below.
    quad.setFrame(5, 6);
    expectCorners(quad, {{0.2f, 1.0f}, {0.4f, 1.0f}, {0.4f, 2.0f}, {0.2f, 2.0f}});
    // A strip stored rotated: the frames run up the v axis.
    JS_TEXTURE_REGION region{&texture, 64.0f, 320.0f, 0.0f, 0.5f, 0.0f, 1.0f, true};
    quad.setTextureRegion(&region, nullptr);
    // Frame 0 of a rotated strip is the last fifth of v, ending at the bottom edge.
    quad.setFrame(5, 0);
    // L 0, R 0.5, T 1 - 1/5, B 1.
    expectCorners(quad, {{0.0f, 1.0f}, {0.0f, 0.8f}, {0.5f, 0.8f}, {0.5f, 1.0f}});
    // No frames: nothing changes.
    quad.setFrame(0, 3);
    expectCorners(quad, {{0.0f, 1.0f}, {0.0f, 0.8f}, {0.5f, 0.8f}, {0.5f, 1.0f}});
}

TEST(Quad, TilingRepeatsOneTexelPerPixel) {
    JS_TEXTURE texture{nullptr, 16, 8};
    // The 40.5 pixel width counts as 40: u reaches 40 / 16 = 2.5 and v reaches 20 / 8 = 2.5, one
    // texel per pixel.
    JS_TEXTURE_REGION region{&texture, 40.5f, 20.0f, 0.0f, 1.0f, 0.0f, 1.0f, false};
    JC_QUAD quad;
    quad.setTextureRegion(&region, nullptr);
    quad.tileTexture();
    expectCorners(quad, {{0.0f, 0.0f}, {2.5f, 0.0f}, {2.5f, 2.5f}, {0.0f, 2.5f}});
    region.rotated = true;
    quad.setTextureRegion(&region, nullptr);
    quad.tileTexture();
    // R = 20 / 8; T = 1 - 40 / 16; L and B stay.
    expectCorners(quad, {{0.0f, 1.0f}, {0.0f, -1.5f}, {2.5f, -1.5f}, {2.5f, 1.0f}});
}

TEST(Quad, HotSpotAnchors) {
    JS_TEXTURE texture{nullptr, 100, 50};
    JC_QUAD quad(&texture, nullptr);
    // Anchors 0 to 8 walk a 3 x 3 grid over the 100 x 50 quad, row by row; 9 and -1 fall back to
    // the centre.
    const struct {
        int anchor;
        float x;
        float y;
    } cases[] = {{0, 0, 0}, {1, 50, 0}, {2, 100, 0}, {3, 0, 25}, {4, 50, 25},
                 {5, 100, 25}, {6, 0, 50}, {7, 50, 50}, {8, 100, 50}, {9, 50, 25}, {-1, 50, 25}};
    for (const auto& c : cases) {
        quad.setHotSpot(0.0f, 0.0f, c.anchor);
        EXPECT_FLOAT_EQ(quad.transform->pivot.x, c.x) << c.anchor;
        EXPECT_FLOAT_EQ(quad.transform->pivot.y, c.y) << c.anchor;
    }
    quad.setHotSpotAlt(3.0f, -2.0f, QEL::HS_UL);
    EXPECT_FLOAT_EQ(quad.transform->pivot.x, 3.0f);
    EXPECT_FLOAT_EQ(quad.transform->pivot.y, -2.0f);
}

class QuadDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        device = test::RecordingGpuDevice::last();
        ASSERT_EQ(renderer.beginFrame(), 1);
    }
    void TearDown() override { renderer.endFrame(); }

    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    test::RecordingGpuDevice* device = nullptr;
    JS_TEXTURE texture{nullptr, 20, 10};
};

TEST_F(QuadDrawing, DrawComposesTheParentChain) {
    QEL::JS_TRANSFORM parent;
    parent.position = {100.0f, 50.0f, 0.0f};
    QEL::JS_TRANSFORM own;
    own.position = {10.0f, 5.0f, 0.0f};
    own.parent = &parent;
    JC_QUAD quad(&texture, &own);
    // HS_DR puts the pivot at the lower-right corner of the 20 x 10 texture.
    quad.setHotSpot(0.0f, 0.0f, QEL::HS_DR);
    quad.draw();
    EXPECT_EQ(renderer.drawCalls(), 1);
    EXPECT_EQ(renderer.batchIndexCount(), 6);
    EXPECT_FLOAT_EQ(device->vertex(2).x, 110.0f);  // the anchor lands on the position
    EXPECT_FLOAT_EQ(device->vertex(2).y, 55.0f);
    // Vertex 0 sits one width to the left of the corner at 100 + 10 = 110, so 110 - 20 = 90.
    EXPECT_FLOAT_EQ(device->vertex(0).x, 90.0f);
}

TEST_F(QuadDrawing, DrawAtUsesATemporaryPlacement) {
    QEL::JS_TRANSFORM parent;
    parent.position = {500.0f, 500.0f, 0.0f};
    QEL::JS_TRANSFORM own;
    own.position = {1.0f, 2.0f, 3.0f};
    own.rotation = {0.1f, 0.2f, 0.3f};
    own.scale = {4.0f, 5.0f, 6.0f};
    own.pivot = {0.0f, 0.0f, 0.0f};
    own.parent = &parent;
    JC_QUAD quad(&texture, &own);
    quad.drawAt(30.0f, 40.0f, 0.0f, 2.0f, 0.0f);  // a y scale of 0 means the x scale
    // The parent's 500 is not added and the zero pivot stays: corner 2 lands at 30 + 20 x 2 = 70
    // across and 40 + 10 x 2 = 60 down.
    EXPECT_FLOAT_EQ(device->vertex(2).x, 30.0f + 20.0f * 2.0f);
    EXPECT_FLOAT_EQ(device->vertex(2).y, 40.0f + 10.0f * 2.0f);
    // Position x and y, rotation, scale x and y and the parent read as before, while position z
    // ends at 0 and scale z at 1.
    EXPECT_FLOAT_EQ(own.position.x, 1.0f);
    EXPECT_FLOAT_EQ(own.position.y, 2.0f);
    EXPECT_FLOAT_EQ(own.position.z, 0.0f);
    EXPECT_FLOAT_EQ(own.rotation.x, 0.1f);
    EXPECT_FLOAT_EQ(own.rotation.z, 0.3f);
    EXPECT_FLOAT_EQ(own.scale.x, 4.0f);
    EXPECT_FLOAT_EQ(own.scale.y, 5.0f);
    EXPECT_FLOAT_EQ(own.scale.z, 1.0f);
    EXPECT_EQ(own.parent, &parent);
}

TEST_F(QuadDrawing, DrawRegionDrawsOneGlyph) {
    JS_TEXTURE_REGION region{&texture, 20.0f, 10.0f, 0.0f, 0.5f, 0.0f, 1.0f, false};
    JC_QUAD quad;
    quad.setTextureRegion(&region, nullptr);
    // The centred hot spot set here does not shift drawRegion: vertex 0 lands exactly on (7, 8).
    quad.setHotSpot(0.0f, 0.0f, QEL::HS_MID);
    quad.drawRegion(7.0f, 8.0f, 0.5f, 0.0f, 1.0f, 0.5f, 6.0f, 4.0f);
    EXPECT_FLOAT_EQ(device->vertex(0).x, 7.0f);
    EXPECT_FLOAT_EQ(device->vertex(0).y, 8.0f);
    // The 6 x 4 size comes from the last two arguments, which puts vertex 2 at (13, 12).
    EXPECT_FLOAT_EQ(device->vertex(2).x, 13.0f);
    EXPECT_FLOAT_EQ(device->vertex(2).y, 12.0f);
    // The u values 0.25 and 0.5 are the fractions 0.5 and 1 of the region's 0 to 0.5 span, and v
    // 0.5 is half of its 0 to 1 span.
    EXPECT_FLOAT_EQ(device->vertex(0).u, 0.25f);
    EXPECT_FLOAT_EQ(device->vertex(2).u, 0.5f);
    EXPECT_FLOAT_EQ(device->vertex(2).v, 0.5f);
}

TEST(Mesh, SetColorWritesEveryVertex) {
    QEL::JS_VERTEX vertices[3];
    QEL::JC_MESH mesh;
    // The mesh points at a caller-owned array, and setColor writes vertexCount entries of it.
    mesh.vertices = vertices;
    mesh.vertexCount = 3;
    mesh.setColor(0x11223344u);
    for (const auto& v : vertices) {
        EXPECT_EQ(v.color, 0x11223344u);
    }
}

}  // namespace
