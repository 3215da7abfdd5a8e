// The renderer over a recording device: batching, state translation, frames, matrices, textures.
#include "engine/platform/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/main_window.h"
#include "engine/os/image.h"
#include "engine/os/matrix.h"
#include "support/recording_gpu_device.h"
#include "support/test_images.h"

namespace {

using QEL::JC_RENDERER;
using QEL::JS_TEXTURE;
using QEL::JS_VERTEX;
using test::RecordingGpuDevice;

constexpr std::uint32_t kQuadWord = 0x2432;  // blending, anisotropic, textured, triangles
// Two triangles, 0-1-2 and 0-2-3, that share the 0-2 diagonal and cover the four corners set up in
// SetUp.
const std::uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Fixture that starts a renderer over the recording device. It gives each test a 10 by 10 quad and
// two distinct texture records, so a test can force a texture change without loading anything.
class RendererTest : public ::testing::Test {
protected:
    // start must return 1 before RecordingGpuDevice::last() can hand back the device it made, so
    // the order of these two steps matters.
    void SetUp() override {
        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        device = RecordingGpuDevice::last();
        ASSERT_NE(device, nullptr);
        // Clears whatever start logged, so each test's log checks see only its own calls.
        device->log.clear();
        // Sets the corners to (0,0), (10,0), (10,10) and (0,10); the coordinates not assigned here
        // keep their constructed values.
        quad[1].x = 10.0f;
        quad[2].x = 10.0f;
        quad[2].y = 10.0f;
        quad[3].y = 10.0f;
    }

    // draw takes the state word by address, so the word is copied into a local whose address stays
    // valid for the call.
    void drawQuad(const JS_TEXTURE* texture, std::uint32_t word) {
        renderer.draw(quad, texture, &word, 4, kQuadIndices, 6);
    }

    // The factory is handed over at construction, but the device only exists after start, which is
    // why SetUp looks it up afterwards.
    JC_RENDERER renderer{RecordingGpuDevice::factory()};
    RecordingGpuDevice* device = nullptr;
    JS_VERTEX quad[4];
    // Both records have a null device texture and the same size; only their addresses differ,
    // which is enough to end a batch.
    JS_TEXTURE first{nullptr, 8, 8};
    JS_TEXTURE second{nullptr, 8, 8};
};

// Draws that share both word and texture collect into one pending batch. A different texture sends
// out what was pending.
TEST_F(RendererTest, BatchesWhileWordAndTextureAgree) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    drawQuad(&first, kQuadWord);
    drawQuad(&first, kQuadWord);
    EXPECT_EQ(renderer.batches(), 0);
    EXPECT_EQ(renderer.batchVertexCount(), 8);
    EXPECT_EQ(renderer.batchIndexCount(), 12);
    // The second quad's indices are moved past the first quad's vertices.
    EXPECT_EQ(device->index(6), 4);
    EXPECT_EQ(device->index(11), 7);
    drawQuad(&second, kQuadWord);  // another texture: the first two go out as one batch
    EXPECT_EQ(renderer.batches(), 1);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_TRUE(device->draws[0].indexed);
    EXPECT_EQ(device->draws[0].vertexCount, 8u);
    EXPECT_EQ(device->draws[0].count, 4u);  // 12 indices, 4 triangles
    // Only bit 18 differs: the same state, no flush.
    drawQuad(&second, kQuadWord | 0x40000);
    EXPECT_EQ(renderer.batches(), 1);
    EXPECT_EQ(renderer.endFrame(), 0);
    EXPECT_EQ(renderer.batches(), 2);
    // drawCalls counts the four draw calls, while batches counts the two device draws they became.
    EXPECT_EQ(renderer.drawCalls(), 4);
    // The buffer is discarded at the start of each batch and kept inside it.
    EXPECT_EQ(device->lockLog[0], "discard");
    EXPECT_EQ(device->lockLog[2], "keep");
}

// 8190 vertices fill the vertex room of one batch exactly, so the next 10 vertices cannot be added
// and the full batch is drawn first.
TEST_F(RendererTest, FullVertexRoomFlushesFirst) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    std::vector<JS_VERTEX> many(8190);
    const std::uint32_t word = 0x2032;  // untextured triangle list
    renderer.draw(many.data(), nullptr, &word, 8190, nullptr, 0);
    EXPECT_EQ(renderer.batches(), 0);
    renderer.draw(many.data(), nullptr, &word, 10, nullptr, 0);
    EXPECT_EQ(renderer.batches(), 1);
    EXPECT_EQ(renderer.batchVertexCount(), 10);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_FALSE(device->draws[0].indexed);
    // The 8190 unindexed vertices go out as 8190 / 3 = 2730 triangles.
    EXPECT_EQ(device->draws[0].count, 2730u);
}

// Clearing 0x400 from the quad word while still passing a texture record makes each draw end the
// batch before it. Three draws therefore leave two batches sent and nothing bound.
TEST_F(RendererTest, UntexturedDrawsWithARecordFlushEachTime) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    const std::uint32_t untextured = kQuadWord & ~0x400u;
    drawQuad(&first, untextured);
    drawQuad(&first, untextured);
    drawQuad(&first, untextured);
    EXPECT_EQ(renderer.batches(), 2);
    EXPECT_EQ(renderer.currentTexture(), nullptr);
    EXPECT_EQ(device->bound, nullptr);
}

TEST_F(RendererTest, ShortIndexRoomFlushes) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    // Three vertices with many indices each: the vertex room lasts, the index room does not.
    std::vector<std::uint16_t> indices(3 * 3000);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::uint16_t>(i % 3);
    }
    const std::uint32_t word = 0x2032;
    // Each draw adds 3 vertices and 9000 indices. Two draws make 6 vertices and 18000 indices,
    // which still fit.
    renderer.draw(quad, nullptr, &word, 3, indices.data(), 9000);
    renderer.draw(quad, nullptr, &word, 3, indices.data(), 9000);
    EXPECT_EQ(renderer.batches(), 0);
    renderer.draw(quad, nullptr, &word, 3, indices.data(), 9000);  // 27000 > 24570
    EXPECT_EQ(renderer.batches(), 1);
    // After the flush only the third draw's 9000 indices are pending.
    EXPECT_EQ(renderer.batchIndexCount(), 9000);
}

// A single draw larger than the buffer is split into pieces that each hold whole primitives. Each
// piece is drawn on its own.
TEST_F(RendererTest, OversizedDrawsAreCutAtWholePrimitives) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    // 3000 quads in one indexed draw: 12000 vertices, more than the buffer holds.
    constexpr int quads = 3000;
    std::vector<JS_VERTEX> vertices(quads * 4);
    std::vector<std::uint16_t> indices(quads * 6);
    for (int q = 0; q < quads; ++q) {
        for (int i = 0; i < 6; ++i) {
            indices[q * 6 + i] = static_cast<std::uint16_t>(q * 4 + kQuadIndices[i]);
        }
        for (int v = 0; v < 4; ++v) {
            vertices[q * 4 + v].x = static_cast<float>(q);
        }
    }
    const std::uint32_t word = 0x2032;
    renderer.draw(vertices.data(), nullptr, &word, quads * 4, indices.data(), quads * 6);
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 2u);
    // The first piece holds 8192 vertices, which is 2048 whole quads.
    EXPECT_EQ(device->draws[0].vertexCount, 8192u);
    EXPECT_EQ(device->draws[0].count + device->draws[1].count, quads * 2u);
    // The second piece holds the remaining 12000 - 8192 = 3808 vertices.
    EXPECT_EQ(device->draws[1].vertexCount, quads * 4u - 8192u);
    // The second piece starts at quad 2048 and its indices are rebased to the buffer start.
    EXPECT_EQ(device->vertex(0).x, 2048.0f);
    EXPECT_EQ(device->index(5), 3);

    // Without indices a triangle list is cut at a multiple of three.
    std::vector<JS_VERTEX> triangles(9000);
    device->draws.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    renderer.draw(triangles.data(), nullptr, &word, 9000, nullptr, 0);
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 2u);
    // Without indices the cut falls at 8190 vertices, giving 2730 triangles, and the remaining 810
    // vertices make 270 more.
    EXPECT_EQ(device->draws[0].count, 8190u / 3);
    EXPECT_EQ(device->draws[1].count, 810u / 3);

    // An index past the draw's vertices never reaches another draw's vertices.
    device->draws.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    // Index 999 is far past the four vertices this draw brings.
    const std::uint16_t wild[6] = {0, 1, 2, 0, 2, 999};
    drawQuad(nullptr, word);
    // The first quad is still pending, so the wild draw lands behind it in the same batch.
    const auto firstVertex = static_cast<std::uint16_t>(renderer.batchFirstVertex());
    const auto firstIndex = static_cast<std::size_t>(renderer.batchFirstIndex());
    renderer.draw(quad, nullptr, &word, 4, wild, 6);
    // Slot firstIndex + 11 is the wild draw's last index. Its expected value, firstVertex + 4, is
    // the wild draw's own first vertex, so the stray index is kept inside the draw.
    EXPECT_EQ(device->index(firstIndex + 11), firstVertex + 4);
    renderer.endFrame();
}

// Batches are written one behind the other, across frames, so that no batch overwrites what an
// earlier draw may still read; the buffers are discarded only when writing starts again at their
// front.
TEST_F(RendererTest, BatchesAreAppendedBehindEachOther) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    quad[0].x = 1.0f;
    drawQuad(&first, kQuadWord);
    quad[0].x = 2.0f;
    drawQuad(&second, kQuadWord);  // flushes the first batch
    quad[0].x = 3.0f;
    drawQuad(&first, kQuadWord);
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 3u);
    // deviceDraws counts the device draws issued, here the three batches.
    EXPECT_EQ(renderer.deviceDraws(), 3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const RecordingGpuDevice::Draw& d = device->draws[i];
        EXPECT_TRUE(d.indexed);
        // Each quad's batch starts 4 vertices and 6 indices behind the previous one.
        EXPECT_EQ(d.first, 4 * i);
        EXPECT_EQ(d.vertexCount, 4u);
        EXPECT_EQ(d.firstIndex, 6 * i);
        EXPECT_EQ(d.count, 2u);
        // Each batch's indices name its own vertices, which still hold what it drew.
        for (std::uint32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(device->index(d.firstIndex + k), d.first + kQuadIndices[k]);
        }
        EXPECT_EQ(device->vertex(d.first).x, static_cast<float>(i + 1));
    }
    // The first lock of each buffer discards it (nothing was written since it was made); none after.
    EXPECT_EQ(std::count(device->lockLog.begin(), device->lockLog.end(), "discard"), 2);

    // The next frame goes on behind the last one.
    device->draws.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    drawQuad(&first, kQuadWord);
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 1u);
    // After three quads, 12 vertices and 18 indices are used, so the next frame's batch starts
    // there. It locks with "keep" because its start is not at the front.
    EXPECT_EQ(device->draws[0].first, 12u);
    EXPECT_EQ(device->draws[0].firstIndex, 18u);
    EXPECT_EQ(device->lockLog.back(), "keep");
}

// The buffers hold 8192 vertices and 24570 indices. A batch that would run past either end goes
// back to the front of both, and both are then discarded.
TEST_F(RendererTest, BuffersWrapAndAreDiscardedWhenFull) {
    const std::uint32_t word = 0x2032;  // untextured triangles
    std::vector<JS_VERTEX> many(8100);
    ASSERT_EQ(renderer.beginFrame(), 1);
    renderer.draw(many.data(), nullptr, &word, 8100, nullptr, 0);
    renderer.flush();
    // After the flush the next batch starts behind the 8100 vertices already written.
    ASSERT_EQ(renderer.batchFirstVertex(), 8100);
    device->lockLog.clear();
    quad[0].x = 7.0f;
    for (int i = 0; i < 23; ++i) {
        drawQuad(nullptr, word);  // 23 quads end exactly at the buffer's end
    }
    EXPECT_EQ(renderer.batchFirstVertex(), 8100);
    drawQuad(nullptr, word);  // the 24th would end at 8196: the pending 23 go out, then wrap
    EXPECT_EQ(renderer.batchFirstVertex(), 0);
    EXPECT_EQ(renderer.batchVertexCount(), 4);
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 3u);
    EXPECT_EQ(device->draws[1].first, 8100u);
    // The 23 quads went out as one batch of 23 * 4 = 92 vertices, ending at 8192.
    EXPECT_EQ(device->draws[1].vertexCount, 92u);
    EXPECT_EQ(device->draws[2].first, 0u);
    EXPECT_EQ(device->draws[2].firstIndex, 0u);
    EXPECT_EQ(device->index(5), 3);
    EXPECT_EQ(device->vertex(0).x, 7.0f);
    // Vertex and index locks: 23 kept pairs, then both buffers discarded for the wrapped quad.
    ASSERT_EQ(device->lockLog.size(), 48u);
    EXPECT_EQ(device->lockLog[44], "keep");
    EXPECT_EQ(device->lockLog[46], "discard");
    EXPECT_EQ(device->lockLog[47], "discard");

    // The index buffer wraps on its own: three vertices with many indices each.
    std::vector<std::uint16_t> indices(3 * 3000);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::uint16_t>(i % 3);
    }
    device->draws.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    for (int i = 0; i < 3; ++i) {
        renderer.draw(quad, nullptr, &word, 3, indices.data(), 9000);
        renderer.flush();
    }
    // The wrapped quad left the index position at 6, so the batches start at 6 and 9006. The third
    // would end at 27006, so it goes to 0 and the position afterwards is 9000.
    EXPECT_EQ(renderer.batchFirstIndex(), 9000);  // the third did not fit behind 18006 of 24570
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 3u);
    EXPECT_EQ(device->draws[1].firstIndex, 9006u);
    EXPECT_EQ(device->draws[2].firstIndex, 0u);
    // When the index buffer wraps, the vertex buffer is restarted at the front too.
    EXPECT_EQ(device->draws[2].first, 0u);
    EXPECT_EQ(device->lockLog.back(), "discard");
}

// A reset throws away what the buffers held, so writing starts again at the front of both, with
// discarding locks.
TEST_F(RendererTest, AResetDeviceIsWrittenFromTheFront) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    drawQuad(&first, kQuadWord);
    drawQuad(&second, kQuadWord);
    renderer.endFrame();
    ASSERT_EQ(device->draws.back().first, 4u);
    device->setState(os::DeviceState::canReset);
    // beginFrame returns -110 when it had to reset the device; that frame is not begun, so the
    // next beginFrame is needed.
    EXPECT_EQ(renderer.beginFrame(), -110);
    device->draws.clear();
    device->lockLog.clear();
    ASSERT_EQ(renderer.beginFrame(), 1);
    drawQuad(&first, kQuadWord);
    renderer.endFrame();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].first, 0u);
    EXPECT_EQ(device->draws[0].firstIndex, 0u);
    // Only the two locks of the first batch after the reset are logged, and both discard.
    EXPECT_EQ(device->lockLog, (std::vector<std::string>{"discard", "discard"}));
}

TEST_F(RendererTest, VerticesAreMovedByTheWorldMatrix) {
    ASSERT_EQ(renderer.beginFrame(), 1);
    // The transform is a scale of (2,3) about the pivot (5,5), then a move by (100,200).
    QEL::JS_TRANSFORM transform;
    transform.pivot = {5.0f, 5.0f, 0.0f};
    transform.scale = {2.0f, 3.0f, 1.0f};
    transform.position = {100.0f, 200.0f, 0.0f};
    renderer.worldMatrix().setIdentity();
    renderer.worldMatrix().setTransform(transform);
    quad[2].color = 0x80FF0000u;
    quad[2].u = 0.25f;
    drawQuad(&first, kQuadWord);
    const JS_VERTEX v = device->vertex(2);
    // Corner 2 at (10,10) lands at (100 + 5·2, 200 + 5·3) = (110, 215). Colour and u pass through
    // the transform unchanged.
    EXPECT_FLOAT_EQ(v.x, 100.0f + (10.0f - 5.0f) * 2.0f);
    EXPECT_FLOAT_EQ(v.y, 200.0f + (10.0f - 5.0f) * 3.0f);
    EXPECT_EQ(v.color, 0x80FF0000u);
    EXPECT_EQ(v.u, 0.25f);
    renderer.endFrame();
}

// Builds the expected matrix step by step with the os helpers. The product is read as row vectors
// times matrices, so the leftmost factor applies first.
TEST(Matrix, WorldMatrixIsPivotScaleRotationsThenPosition) {
    QEL::JS_TRANSFORM t;
    t.pivot = {3.0f, -4.0f, 9.0f};  // the pivot's z is ignored
    t.scale = {2.0f, 0.5f, 1.5f};
    t.rotation = {0.3f, -0.7f, 1.1f};
    t.position = {10.0f, 20.0f, 30.0f};
    os::Matrix4 expected;
    os::Matrix4 step;
    // Moves by minus the pivot's x and y. The third argument is 0 because the pivot's z plays no
    // part.
    os::matrixTranslation(expected, -3.0f, 4.0f, 0.0f);
    os::matrixScaling(step, 2.0f, 0.5f, 1.5f);
    os::matrixMultiply(expected, expected, step);
    os::matrixRotationZ(step, 1.1f);
    os::matrixMultiply(expected, expected, step);
    os::matrixRotationY(step, -0.7f);
    os::matrixMultiply(expected, expected, step);
    os::matrixRotationX(step, 0.3f);
    os::matrixMultiply(expected, expected, step);
    os::matrixTranslation(step, 10.0f, 20.0f, 30.0f);
    // The order is pivot, scale, Z, Y and X rotations, then position.
    os::matrixMultiply(expected, expected, step);

    QEL::JS_MATRIX world;
    world.setTransform(t);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(world.m[r][c], expected[r][c], 1e-5f) << r << "," << c;
        }
    }
    // Applied to a matrix that is not the identity, it multiplies on the right.
    QEL::JS_MATRIX before;
    os::matrixRotationZ(before.m, 0.4f);
    QEL::JS_MATRIX product = before;
    // setTransform on a matrix that already holds a rotation must give that rotation times the
    // transform, which is what product holds.
    product.multiply(world);
    before.setTransform(t);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(before.m[r][c], product.m[r][c], 1e-5f) << r << "," << c;
        }
    }
}

// One parameter row: the word applied first, the word under test, whether the device reports
// anisotropy, and the log entries to find or not find.
struct StateCase {
    const char* name;
    std::uint32_t from;
    std::uint32_t to;
    bool anisotropy;
    std::vector<std::string> expected;    // entries that must appear
    std::vector<std::string> forbidden;   // entries that must not
};

// Makes gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

// Reuses the fixture's renderer and device for each parameter row.
class StateTranslation : public RendererTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateTranslation, AppliesWhatChanged) {
    const StateCase& c = GetParam();
    device->anisotropy = c.anisotropy;
    // Applies the first word, then clears the log, so only the entries caused by the change to the
    // second word are checked.
    renderer.applyState(c.from);
    device->log.clear();
    // applyState returns true when the new word differs in a way the device must be told about.
    EXPECT_TRUE(renderer.applyState(c.to));
    for (const std::string& entry : c.expected) {
        EXPECT_TRUE(device->logged(entry)) << c.name << ": " << entry;
    }
    for (const std::string& entry : c.forbidden) {
        EXPECT_FALSE(device->logged(entry)) << c.name << ": " << entry;
    }
    EXPECT_EQ(renderer.currentState(), c.to);
}

// Where expected and forbidden entries appear together, the filter or blend entry must show up
// only when that part of the word actually changes.
INSTANTIATE_TEST_SUITE_P(
    Words, StateTranslation,
    ::testing::Values(
        StateCase{"linear", 0x2002, 0x2022, true, {"filter linear"}, {}},
        StateCase{"anisotropic", 0x2002, 0x2032, true, {"filter anisotropic"}, {}},
        StateCase{"no anisotropy", 0x2002, 0x2032, false, {"filter linear"}, {"filter anisotropic"}},
        StateCase{"point after linear", 0x2022, 0x2012, true, {"filter point"}, {}},
        StateCase{"point after point", 0x2012, 0x2002, true, {}, {"filter point"}},
        StateCase{"filter 4-15 unchanged", 0x2022, 0x20F2, true, {}, {"filter point", "filter linear"}},
        StateCase{"additive", 0x2002, 0x2006, true, {"additive on"}, {"blend on", "blend off"}},
        StateCase{"forced off", 0x2002, 0x2003, true, {"blend off"}, {}},
        StateCase{"forced off, then asked again", 0x2003, 0x2002, true, {"blend on"}, {}},
        StateCase{"depth", 0x2002, 0x2202, true, {"depth on"}, {}},
        StateCase{"repeat u and v", 0x2002, 0x1A002, true, {"address repeat repeat"}, {}},
        StateCase{"repeat u only", 0x2002, 0xA002, true, {"address repeat clamp"}, {}},
        StateCase{"point sprites", 0x2022, 0x3416, true, {"sprites on", "additive on", "filter point"}, {}},
        StateCase{"sprites off", 0x3016, 0x2002, true, {"sprites off"}, {}},
        StateCase{"lines", 0x2002, 0x1002, true, {}, {"sprites on"}},
        StateCase{"multisample", 0x2002, 0x1002 | 0x40000, true, {"multisample on"}, {}}),
    [](const ::testing::TestParamInfo<StateCase>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so spaces, commas
        // and dashes become '_'.
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST_F(RendererTest, SameStateAndCameraChange) {
    renderer.applyState(0x22032);
    device->log.clear();
    // The two words differ only in bit 18, so the state counts as unchanged: false is returned and
    // nothing is logged.
    EXPECT_FALSE(renderer.applyState(0x22032 | 0x40000));
    EXPECT_TRUE(device->log.empty());

    // Bit 17 flushes what was batched with the old camera first, then switches camera.
    ASSERT_EQ(renderer.beginFrame(), 1);
    drawQuad(nullptr, 0x22032);
    // Projection loads are counted from here, so the check below sees only the load that the
    // camera switch causes.
    const int loads = device->projectionLoads;
    EXPECT_EQ(&renderer.currentCamera(), &renderer.secondCamera());
    // Clearing bit 17 draws the pending quad with the second camera first, then switches to the
    // first camera and loads its projection once.
    renderer.applyState(0x02032);
    EXPECT_EQ(renderer.batches(), 1);
    EXPECT_EQ(&renderer.currentCamera(), &renderer.firstCamera());
    EXPECT_EQ(device->projectionLoads, loads + 1);
    renderer.use3DCamera();
    EXPECT_EQ(&renderer.currentCamera(), &renderer.secondCamera());
    renderer.endFrame();
}

TEST_F(RendererTest, FramesAndDeviceStates) {
    // endFrame without a begun frame returns -1, and so does a second beginFrame while a frame is
    // open.
    EXPECT_EQ(renderer.endFrame(), -1);
    EXPECT_EQ(renderer.beginFrame(), 1);
    EXPECT_EQ(renderer.beginFrame(), -1);
    EXPECT_EQ(renderer.endFrame(), 0);
    EXPECT_EQ(device->presents, 1);
    EXPECT_EQ(device->clearColor, 0xFF444444u);

    // The callback is a captureless lambda, so it can only reach the counter through a static. The
    // counter is set to zero so reruns start clean.
    static int resets = 0;
    resets = 0;
    QEL::JS_CALLBACK afterReset;
    afterReset.function = [](std::intptr_t) -> std::int32_t { return ++resets; };
    QEL::gEngineCallbacks.afterDeviceReset = &afterReset;

    device->setState(os::DeviceState::lost);
    // A lost device that cannot yet be reset gives -1 and does no reset.
    EXPECT_EQ(renderer.beginFrame(), -1);
    device->setState(os::DeviceState::canReset);
    renderer.applyState(0x2032);
    const int creations = device->bufferCreations;
    // A resettable device is reset. The buffers are made once more, the state word goes back to
    // kResetState, and afterDeviceReset runs once.
    EXPECT_EQ(renderer.beginFrame(), -110);
    EXPECT_EQ(device->bufferCreations, creations + 1);
    EXPECT_EQ(renderer.currentState(), JC_RENDERER::kResetState);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(renderer.beginFrame(), 1);
    EXPECT_EQ(renderer.endFrame(), 0);
    // The hook is cleared so later tests do not call a callback that points into this test.
    QEL::gEngineCallbacks.afterDeviceReset = nullptr;
}

// Where a design point lands on the target, through camera, view flip and projection.
void project(const JC_RENDERER& renderer, float x, float y, float& px, float& py, float outputWidth = 1024.0f,
             float outputHeight = 768.0f) {
    // The chain is camera view, then the view matrix, then projection, multiplied in that order
    // for row vectors.
    QEL::JS_MATRIX chain = renderer.currentCamera().view;
    chain.multiply(renderer.viewMatrix());
    chain.multiply(renderer.projectionMatrix());
    const float(&m)[4][4] = chain.m;
    // Only x, y and w are computed, because the point's z is 0 and the z row drops out.
    const float cx = x * m[0][0] + y * m[1][0] + m[3][0];
    const float cy = x * m[0][1] + y * m[1][1] + m[3][1];
    const float cw = x * m[0][3] + y * m[1][3] + m[3][3];
    // Maps clip space from -1..1 to 0..width, and flips y so that design y grows downwards as
    // target y does.
    px = (cx / cw + 1.0f) * 0.5f * outputWidth;
    py = (1.0f - cy / cw) * 0.5f * outputHeight;
}

TEST_F(RendererTest, DesignPixelsLandOnTargetPixels) {
    const float points[][2] = {{0.0f, 0.0f}, {1024.0f, 768.0f}, {512.0f, 384.0f}, {100.0f, 700.0f}};
    for (const auto& p : points) {
        float px = 0.0f;
        float py = 0.0f;
        project(renderer, p[0], p[1], px, py);
        EXPECT_NEAR(px, p[0], 0.5f);
        EXPECT_NEAR(py, p[1], 0.5f);
    }
    // The expected far plane is twice the distance at which a half-angle of pi/8 spans 769 / 2,
    // about 928.3 · 2 ≈ 1856.5.
    EXPECT_NEAR(renderer.farPlane(), 769.0f * 0.5f / std::tan(3.14159265f / 8.0f) * 2.0f, 0.01f);
}

TEST_F(RendererTest, StretchedFullScreenLetterboxes) {
    QEL::gEngineCallbacks.desktopWidth = 1920;
    QEL::gEngineCallbacks.desktopHeight = 1080;
    const int creations = device->bufferCreations;
    renderer.setVideoMode(1024, 768, true, true);
    EXPECT_EQ(device->bufferCreations, creations + 1);
    EXPECT_EQ(renderer.outputWidth(), 1920);
    EXPECT_EQ(renderer.videoWidth(), 1024);
    // A 4:3 mode on a 16:9 desktop keeps the full height, so x is scaled by 1440 / 1920 = 0.75.
    EXPECT_FLOAT_EQ(renderer.letterboxMatrix().m[0][0], 0.75f);
    EXPECT_FLOAT_EQ(renderer.letterboxMatrix().m[1][1], 1.0f);
    // The same mode again changes nothing.
    renderer.setVideoMode(1024, 768, true, true);
    // Asking for the same mode again makes no new buffers.
    EXPECT_EQ(device->bufferCreations, creations + 1);
    // A tall desktop scales y.
    QEL::gEngineCallbacks.desktopWidth = 1024;
    QEL::gEngineCallbacks.desktopHeight = 1024;
    renderer.setVideoMode(1024, 768, true, false);
    EXPECT_FLOAT_EQ(renderer.letterboxMatrix().m[0][0], 1.0f);
    renderer.setVideoMode(1024, 768, true, true);
    // On a 1024 by 1024 desktop, 768 / 1024 = 0.75 scales y instead.
    EXPECT_FLOAT_EQ(renderer.letterboxMatrix().m[1][1], 0.75f);
    renderer.setVideoMode(1024, 768, false, false);
    // With the first flag false the letterbox is the identity.
    EXPECT_FLOAT_EQ(renderer.letterboxMatrix().m[1][1], 1.0f);
    QEL::gEngineCallbacks.desktopWidth = 0;
    QEL::gEngineCallbacks.desktopHeight = 0;
}

TEST_F(RendererTest, LetterboxAgreesWithTheMainWindowsMouseMapping) {
    QEL::JC_MAIN_WINDOW window;  // no window on screen: only its mode and scale
    QEL::gEngineCallbacks.desktopWidth = 1920;
    QEL::gEngineCallbacks.desktopHeight = 1080;
    window.setMode(1024, 768, true, true);
    renderer.setVideoMode(1024, 768, true, true);
    // The points are pixel centres, so truncating the projected position to whole pixels still
    // maps back to the same design pixel.
    const float points[][2] = {{0.5f, 0.5f}, {100.5f, 700.5f}, {1023.5f, 767.5f}, {512.5f, 384.5f}};
    for (const auto& p : points) {
        float px = 0.0f;
        float py = 0.0f;
        project(renderer, p[0], p[1], px, py, 1920.0f, 1080.0f);
        // The window's mouse mapping must invert the renderer's letterbox to within one design
        // pixel.
        const QEL::JS_POINT back = window.toDesignPoint(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py));
        EXPECT_NEAR(back.x, p[0], 1.0f);
        EXPECT_NEAR(back.y, p[1], 1.0f);
    }
    QEL::gEngineCallbacks.desktopWidth = 0;
    QEL::gEngineCallbacks.desktopHeight = 0;
}

TEST_F(RendererTest, TexturesAndTheDefaultTexture) {
    JS_TEXTURE* fallback = renderer.defaultTexture();
    ASSERT_NE(fallback->texture, nullptr);
    // The default texture is 16 wide and always holds a device texture.
    EXPECT_EQ(fallback->width, 16);
    const int created = device->texturesCreated;
    // An empty path, a missing file and bytes that are not an image all return the default texture
    // without creating a device texture.
    EXPECT_EQ(renderer.loadTexture(""), fallback);
    EXPECT_EQ(renderer.loadTexture("no/such/file.png"), fallback);
    const char garbage[] = "not an image";
    EXPECT_EQ(renderer.loadTextureFromMemory(garbage, sizeof garbage), fallback);
    EXPECT_EQ(device->texturesCreated, created);

    // freeTexture refuses the default texture, null and a record it did not make, each with -1,
    // and the default texture survives.
    EXPECT_EQ(renderer.freeTexture(fallback), -1);
    EXPECT_EQ(renderer.freeTexture(nullptr), -1);
    JS_TEXTURE stranger;
    EXPECT_EQ(renderer.freeTexture(&stranger), -1);
    EXPECT_EQ(renderer.defaultTexture()->texture, fallback->texture);

    const std::vector<std::uint8_t> png = os::encodePng(test::filledImage(5, 3, 0x7F));
    JS_TEXTURE* loaded = renderer.loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    ASSERT_NE(loaded, fallback);
    EXPECT_EQ(loaded->width, 5);
    EXPECT_EQ(loaded->height, 3);
    JS_TEXTURE* empty = renderer.createTexture(4, 2);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->width, 4);
    EXPECT_EQ(renderer.freeTexture(loaded), 1);
    // Whichever record is passed, null or one the renderer did not make, releaseTexture returns
    // false.
    EXPECT_FALSE(renderer.releaseTexture(loaded == empty ? nullptr : &stranger));
    EXPECT_TRUE(renderer.releaseTexture(empty));
    // Only the default texture is left alive, so both the freed and the released records gave
    // their device textures back.
    EXPECT_EQ(device->liveTextures, 1);  // the default texture
}

TEST_F(RendererTest, ReleasingTheTextureInUseDrawsItsBatchFirst) {
    JS_TEXTURE* texture = renderer.createTexture(8, 8);
    ASSERT_EQ(renderer.beginFrame(), 1);
    drawQuad(texture, kQuadWord);
    // Freeing the texture of the pending batch draws that batch first, then unbinds it.
    EXPECT_EQ(renderer.freeTexture(texture), 1);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(renderer.currentTexture(), nullptr);
    EXPECT_EQ(device->bound, nullptr);
    // A new record, even at the same address, is bound again.
    JS_TEXTURE* next = renderer.createTexture(8, 8);
    drawQuad(next, kQuadWord);
    EXPECT_EQ(device->bound, next->texture);
    renderer.endFrame();
    EXPECT_EQ(renderer.freeTexture(next), 1);
}

TEST_F(RendererTest, TexturesFromAnotherThread) {
    const std::vector<std::uint8_t> png = os::encodePng(test::filledImage(6, 2, 0x7F));
    std::vector<JS_TEXTURE*> made(8, nullptr);
    // Loading on one thread while the main thread creates and frees textures must give every
    // record its own valid size.
    std::thread loader([&] {
        for (auto& record : made) {
            record = renderer.loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
        }
    });
    // Meanwhile the main thread makes and frees its own.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(renderer.freeTexture(renderer.createTexture(2, 2)), 1);
    }
    loader.join();
    for (JS_TEXTURE* record : made) {
        EXPECT_EQ(record->width, 6);
        EXPECT_EQ(renderer.freeTexture(record), 1);
    }
}

TEST_F(RendererTest, TexturesReleasedOnAnotherThreadAreLetGoOfBeforeTheNextDraw) {
    JS_TEXTURE* drawn = renderer.createTexture(8, 8);
    JS_TEXTURE* next = renderer.createTexture(8, 8);
    JS_TEXTURE* idle = renderer.createTexture(8, 8);
    const int live = device->liveTextures;
    ASSERT_EQ(renderer.beginFrame(), 1);
    // The quad stays pending, with drawn bound on the device.
    drawQuad(drawn, kQuadWord);  // pending, with the texture bound
    os::GpuTexture* drawnTexture = drawn->texture;
    std::thread([&] {
        EXPECT_EQ(renderer.freeTexture(drawn), 1);
        EXPECT_EQ(renderer.freeTexture(idle), 1);
    }).join();
    // Nothing is taken from the main thread's device until it draws again.
    EXPECT_EQ(device->liveTextures, live);
    EXPECT_EQ(device->bound, drawnTexture);
    EXPECT_TRUE(device->draws.empty());

    drawQuad(next, kQuadWord);
    // The pending batch was drawn with its texture, then both were released.
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].texture, drawnTexture);
    // The next draw on the main thread drew the old batch with drawn's texture, then released both
    // queued textures.
    EXPECT_EQ(device->liveTextures, live - 2);
    EXPECT_EQ(renderer.currentTexture(), next);
    EXPECT_EQ(device->bound, next->texture);
    renderer.endFrame();

    // Released on another thread with no draw after it: the renderer's end releases it.
    std::thread([&] { EXPECT_EQ(renderer.freeTexture(next), 1); }).join();
    EXPECT_EQ(device->liveTextures, live - 2);
}

TEST_F(RendererTest, PointsGoThroughTheRingInChunks) {
    std::vector<QEL::JS_PARTICLE> particles(1100);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        particles[i].x = static_cast<float>(i);
        particles[i].size = 4.0f;
        particles[i].color = 0xFFFFFFFFu;
        // The particles form a linked list that drawPoints follows from the first element to the
        // null next.
        particles[i].next = i + 1 < particles.size() ? &particles[i + 1] : nullptr;
    }
    JS_TEXTURE spark{nullptr, 4, 4};
    const std::uint32_t word = 0x3416;
    ASSERT_EQ(renderer.beginFrame(), 1);
    renderer.drawPoints(particles.data(), &spark, &word);
    // 1100 points go out in chunks of 512, starting at 0, 512 and 1024. The last chunk carries 76
    // points.
    ASSERT_EQ(device->draws.size(), 3u);
    EXPECT_EQ(device->draws[0].first, 0u);
    EXPECT_EQ(device->draws[1].first, 512u);
    EXPECT_EQ(device->draws[2].first, 1024u);
    EXPECT_EQ(device->draws[2].count, 1100u - 1024u);
    EXPECT_EQ(device->draws[2].buffer, os::VertexBuffer::points);
    // The ring position moves by a whole chunk for the last, short chunk too: 1024 + 512 = 1536.
    EXPECT_EQ(renderer.pointRingPosition(), 1536);
    EXPECT_EQ(renderer.currentTexture(), &spark);
    EXPECT_TRUE(device->logged("sprites on"));
    float x = 0.0f;
    // Each point takes 20 bytes in the point buffer, so point 1099's x sits at 1099 · 20.
    std::memcpy(&x, device->points.data() + 1099 * 20, sizeof x);
    EXPECT_EQ(x, 1099.0f);

    // The ring restarts at the end of the buffer.
    for (int i = 0; i < 5; ++i) {
        renderer.drawPoints(particles.data(), &spark, &word);
    }
    // Five more passes would run past the buffer, but the ring restarts at the front and never
    // goes past kPointCapacity.
    EXPECT_LE(renderer.pointRingPosition(), JC_RENDERER::kPointCapacity);
    renderer.endFrame();
}

TEST(RendererWithoutDevice, StartFailsAndNothingIsDrawn) {
    JC_RENDERER renderer{[](void*) { return std::unique_ptr<os::GpuDevice>(); }};
    // Constructing the renderer registers it with gEngineCallbacks even though no device will ever
    // exist.
    EXPECT_EQ(QEL::gEngineCallbacks.renderer, &renderer);
    EXPECT_EQ(renderer.start(nullptr, 0.1f, 0.0f), -1);
    EXPECT_EQ(renderer.beginFrame(), -1);
    JS_VERTEX v[3];
    const std::uint32_t word = 0x2032;
    // With no device the draw must be ignored rather than touch a buffer.
    renderer.draw(v, nullptr, &word, 3, nullptr, 0);
    // loadTexture still returns the default texture record without a device.
    EXPECT_EQ(renderer.loadTexture("x.png"), renderer.defaultTexture());
}

}  // namespace
