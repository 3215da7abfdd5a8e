// The renderer on the OpenGL device in a real (offscreen) window: what lands in the target is read
// back and compared pixel by pixel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/engine_platform.h"
#include "engine/graphics/mesh.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/platform/renderer.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"
#include "support/test_images.h"

namespace {

using QEL::JC_RENDERER;
using QEL::JS_TEXTURE;
using QEL::JS_VERTEX;

// Two triangles, 0-1-2 and 0-2-3, cover the four corners in the order quad() writes them.
const std::uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr std::uint32_t kGrey = 0x44;  // each channel of the clear colour

using test::Rgb;

// The colour of any pixel nothing was drawn on, since the target is cleared to kGrey in each
// channel.
const Rgb kClear{kGrey, kGrey, kGrey};

class RendererPixels : public ::testing::Test {
protected:
    // Opens an offscreen window of the given size and takes its renderer. The letterbox test calls
    // it again with another size after closing the first window.
    void open(int width, int height) {
        screen.open("renderer test", width, height);
        renderer = screen.renderer();
    }
    void SetUp() override { open(1024, 768); }
    void TearDown() override { screen.close(); }

    // A quad from (left, top) to (right, bottom) with one colour and the UVs 0..u, 0..v.
    void quad(float left, float top, float right, float bottom, std::uint32_t color, const JS_TEXTURE* texture,
              std::uint32_t word, float u = 1.0f, float v = 1.0f) {
        JS_VERTEX vertices[4];
        vertices[0].x = left, vertices[0].y = top;
        vertices[1].x = right, vertices[1].y = top, vertices[1].u = u;
        vertices[2].x = right, vertices[2].y = bottom, vertices[2].u = u, vertices[2].v = v;
        vertices[3].x = left, vertices[3].y = bottom, vertices[3].v = v;
        QEL::fillVertexColor(vertices, 4, color);
        renderer->worldMatrix().setIdentity();
        renderer->draw(vertices, texture, &word, 4, kQuadIndices, 6);
    }

    // Flushes and reads the whole target (before present, while the frame is still there).
    void capture() { screen.capture(); }
    Rgb at(int x, int y) const { return screen.at(x, y); }
    // The number of pixels of the colour inside a rectangle, and its bounds.
    int count(const Rgb& colour, int x0, int y0, int x1, int y1, int* minX = nullptr, int* maxX = nullptr) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (at(x, y) == colour) {
                    ++n;
                    if (minX != nullptr && (n == 1 || x < *minX)) *minX = x;
                    if (maxX != nullptr && (n == 1 || x > *maxX)) *maxX = x;
                }
            }
        }
        return n;
    }

    test::OffscreenRenderer screen;
    JC_RENDERER* renderer = nullptr;
};

// Both edges are exclusive: 10..30 by 20..40 fills 20 x 20 = 400 pixels, and the corner quad fills
// 24 x 28 pixels, ending at the target's last row and column. endFrame is expected to return 0 on
// a normal frame.
TEST_F(RendererPixels, AlignedQuadCoversExactlyItsPixels) {
    ASSERT_EQ(renderer->beginFrame(), 1);
    quad(10, 20, 30, 40, 0xFFFF0000u, nullptr, 0x2002);
    quad(1000, 740, 1024, 768, 0xFF00FF00u, nullptr, 0x2002);  // the lower-right corner
    capture();
    const Rgb red{255, 0, 0};
    EXPECT_EQ(count(red, 0, 0, 100, 100), 400);
    EXPECT_EQ(at(10, 20), red);
    EXPECT_EQ(at(29, 39), red);
    EXPECT_EQ(at(9, 25), kClear);
    EXPECT_EQ(at(30, 25), kClear);
    EXPECT_EQ(at(15, 19), kClear);
    EXPECT_EQ(at(15, 40), kClear);
    EXPECT_EQ(count(Rgb{0, 255, 0}, 990, 730, 1024, 768), 24 * 28);
    EXPECT_EQ(renderer->endFrame(), 0);
}

TEST_F(RendererPixels, NormalAndAdditiveBlending) {
    ASSERT_EQ(renderer->beginFrame(), 1);
    quad(0, 0, 10, 10, 0x80FF0000u, nullptr, 0x2002);   // source alpha, one minus source alpha
    quad(20, 0, 30, 10, 0x80FF0000u, nullptr, 0x2006);  // source alpha, one
    quad(40, 0, 50, 10, 0x80FF0000u, nullptr, 0x2003);  // blending forced off
    quad(60, 0, 70, 10, 0x80FF0000u, nullptr, 0x2002);  // and asked for again
    capture();
    // An alpha of 0x80 is 128/255. With normal blending, red becomes 255a + 68(1 - a), about 161,
    // and green becomes 68(1 - a). With additive blending the grey stays under the added red. The
    // fourth quad must match the first, so blending turned off by one draw comes back when asked
    // for.
    const double a = 128.0 / 255.0;
    const Rgb normal = at(5, 5);
    EXPECT_NEAR(normal.r, 255 * a + kGrey * (1 - a), 1.5);
    EXPECT_NEAR(normal.g, kGrey * (1 - a), 1.5);
    const Rgb additive = at(25, 5);
    EXPECT_NEAR(additive.r, 255 * a + kGrey, 1.5);
    EXPECT_NEAR(additive.g, kGrey, 1.5);
    EXPECT_EQ(at(45, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(65, 5), normal);
    renderer->endFrame();
}

TEST_F(RendererPixels, RepeatAndClampSamplingAndTheDefaultTexture) {
    // Two texels: red, blue.
    const std::vector<std::uint8_t> png = os::encodePng(test::rgbaImage(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}));
    JS_TEXTURE* texture = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    ASSERT_NE(texture, renderer->defaultTexture());
    ASSERT_EQ(renderer->beginFrame(), 1);
    const std::uint32_t textured = 0x2402;  // point filter
    // x runs 100..140 while u runs 0..2, so a pixel centre x + 0.5 has u = (x + 0.5 - 100) / 20.
    // At x = 125, u is 1.275: repeat wraps it to 0.275, which is the red texel, and clamp holds it
    // at the blue edge texel.
    quad(100, 100, 140, 110, 0xFFFFFFFFu, texture, textured | 0x18000, 2.0f, 1.0f);  // repeat
    quad(100, 120, 140, 130, 0xFFFFFFFFu, texture, textured, 2.0f, 1.0f);            // clamp
    // The default texture samples as transparent, so the grey clear colour shows through this
    // quad.
    quad(100, 140, 140, 150, 0xFFFFFFFFu, renderer->defaultTexture(), textured);       // transparent
    capture();
    const Rgb red{255, 0, 0};
    const Rgb blue{0, 0, 255};
    EXPECT_EQ(at(105, 105), red);   // u 0.28
    EXPECT_EQ(at(125, 105), red);   // u 1.28: repeats
    EXPECT_EQ(at(135, 105), blue);  // u 1.78
    EXPECT_EQ(at(105, 125), red);
    EXPECT_EQ(at(125, 125), blue);  // u 1.28: the edge texel
    EXPECT_EQ(at(120, 145), kClear);
    renderer->endFrame();
    EXPECT_EQ(renderer->freeTexture(texture), 1);
}

TEST_F(RendererPixels, PointSpriteCoversItsSizeInPixels) {
    QEL::JS_PARTICLE particle;
    particle.x = 200.0f;
    particle.y = 200.0f;
    particle.size = 8.0f;
    particle.color = 0xFFFFFFFFu;
    ASSERT_EQ(renderer->beginFrame(), 1);
    const std::uint32_t word = 0x3002;  // point sprites, untextured
    renderer->worldMatrix().setIdentity();
    renderer->drawPoints(&particle, nullptr, &word);
    capture();
    int minX = 0;
    int maxX = 0;
    // A sprite of size 8 centred at x = 200 covers 8 x 8 = 64 pixels, columns 196 to 203.
    EXPECT_EQ(count(Rgb{255, 255, 255}, 180, 180, 220, 220, &minX, &maxX), 64);
    EXPECT_EQ(minX, 196);
    EXPECT_EQ(maxX, 203);
    renderer->endFrame();
}

TEST_F(RendererPixels, TexturesMadeOnAnotherThreadAreUploadedBeforeTheyAreDrawn) {
    // 4 x 4 texels, each a different colour.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 16; ++i) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                                 static_cast<std::uint8_t>(i * 5), 255});
    }
    const std::vector<std::uint8_t> png = os::encodePng(test::rgbaImage(4, 4, rgba));
    JS_TEXTURE* texture = nullptr;
    JS_TEXTURE* other = nullptr;
    // Both loads happen on a worker thread, before any frame uses them. Drawing them on the main
    // thread is what shows that the textures were uploaded by the time they were drawn.
    std::thread loader([&] {
        texture = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
        other = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    });
    loader.join();
    ASSERT_EQ(texture->width, 4);
    ASSERT_EQ(texture->height, 4);

    ASSERT_EQ(renderer->beginFrame(), 1);
    const std::uint32_t word = 0x2402;
    quad(300, 300, 304, 304, 0xFFFFFFFFu, texture, word);
    quad(310, 300, 314, 304, 0xFFFFFFFFu, texture, word);  // same texture and word: the same batch
    quad(320, 300, 324, 304, 0xFFFFFFFFu, other, word);    // another texture: a second batch
    capture();
    // Two batches from three quads: the first two share a texture and state word and merge, and
    // the third starts a batch because its texture differs.
    EXPECT_EQ(renderer->batches(), 2);
    for (int i = 0; i < 16; ++i) {
        const Rgb texel{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]};
        // The 4 x 4 quad maps one texel to each pixel, so texel i lands at column i % 4 and row i
        // / 4.
        EXPECT_EQ(at(300 + i % 4, 300 + i / 4), texel) << i;
        EXPECT_EQ(at(320 + i % 4, 300 + i / 4), texel) << i;
    }
    renderer->endFrame();
    // Released on another thread, deleted by the main thread later.
    std::thread releaser([&] { EXPECT_EQ(renderer->freeTexture(other), 1); });
    releaser.join();
    // An empty frame runs after the free so that the main thread gets its chance to delete the
    // texture released by the other thread.
    ASSERT_EQ(renderer->beginFrame(), 1);
    renderer->endFrame();
}

TEST_F(RendererPixels, LinesAndPlainPoints) {
    JS_VERTEX vertices[4];
    vertices[0].x = 10.5f, vertices[0].y = 300.5f;
    vertices[1].x = 50.5f, vertices[1].y = 300.5f;
    vertices[2].x = 70.5f, vertices[2].y = 300.5f;  // a one-pixel point
    QEL::fillVertexColor(vertices, 3, 0xFFFFFF00u);
    ASSERT_EQ(renderer->beginFrame(), 1);
    renderer->worldMatrix().setIdentity();
    const std::uint32_t lines = 0x1002;
    // Both draws pass no indices. Two vertices make one line and one vertex makes one point, all
    // on pixel centres. The line from x = 10.5 to x = 50.5 lights the 40 pixels 10..49, and the
    // point lights pixel (70, 300) alone.
    renderer->draw(vertices, nullptr, &lines, 2, nullptr, 0);
    const std::uint32_t points = 0x0002;
    renderer->draw(vertices + 2, nullptr, &points, 1, nullptr, 0);
    capture();
    const Rgb yellow{255, 255, 0};
    int minX = 0;
    int maxX = 0;
    EXPECT_EQ(count(yellow, 0, 299, 60, 302, &minX, &maxX), 40);
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(count(yellow, 60, 295, 80, 305), 1);
    EXPECT_EQ(at(70, 300), yellow);
    renderer->endFrame();
}

TEST_F(RendererPixels, LoaderThreadMakesTexturesWhileFramesAreDrawn) {
    std::vector<std::vector<std::uint8_t>> images;
    for (int i = 0; i < 24; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 10);
        std::vector<std::uint8_t> rgba;
        for (int p = 0; p < 4; ++p) {
            rgba.insert(rgba.end(), {grey, grey, grey, 255});
        }
        images.push_back(os::encodePng(test::rgbaImage(2, 2, rgba)));
    }
    std::vector<JS_TEXTURE*> made(images.size(), nullptr);
    // made[i] is written before ready is stored. Because the main thread loads ready before
    // reading made[i], each texture it reads has been fully made.
    std::atomic<int> ready{0};
    std::thread loader([&] {
        for (std::size_t i = 0; i < images.size(); ++i) {
            made[i] = renderer->loadTextureFromMemory(images[i].data(), static_cast<std::uint32_t>(images[i].size()));
            ready.store(static_cast<int>(i) + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Every frame draws each texture made so far, one 4 x 4 quad per texture.
    int frames = 0;
    int drawn = 0;
    // Each frame draws only the textures made so far. The loop stops after the frame that drew all
    // 24, which is also the one frame that is captured.
    while (drawn < static_cast<int>(images.size())) {
        drawn = ready.load();
        ASSERT_EQ(renderer->beginFrame(), 1);
        for (int i = 0; i < drawn; ++i) {
            quad(static_cast<float>(i * 5), 500, static_cast<float>(i * 5 + 4), 504, 0xFFFFFFFFu, made[i], 0x2402);
        }
        if (drawn == static_cast<int>(images.size())) {
            capture();
        }
        renderer->endFrame();
        ++frames;
    }
    loader.join();
    for (int i = 0; i < drawn; ++i) {
        const int grey = (i * 10) & 0xFF;
        // Quad i spans x = i * 5 to i * 5 + 4, so pixel i * 5 + 1 lies inside it and carries grey
        // i * 10.
        EXPECT_EQ(at(i * 5 + 1, 501), (Rgb{grey, grey, grey})) << i;
        EXPECT_EQ(renderer->freeTexture(made[i]), 1);
    }
    EXPECT_GT(frames, 0);
}

// A worker loads textures and frees each one as soon as the main thread has drawn it once, while
// the main thread goes on drawing frames (with the freed one still its current texture).
TEST_F(RendererPixels, TexturesFreedOnAnotherThreadWhileFramesAreDrawn) {
    constexpr int kTextures = 40;
    std::vector<std::vector<std::uint8_t>> images;
    for (int i = 0; i < kTextures; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 6);
        images.push_back(os::encodePng(test::rgbaImage(1, 1, {grey, grey, grey, 255})));
    }
    std::vector<std::atomic<JS_TEXTURE*>> made(kTextures);
    std::atomic<int> drawn{0};
    std::thread worker([&] {
        for (int i = 0; i < kTextures; ++i) {
            made[i].store(
                renderer->loadTextureFromMemory(images[i].data(), static_cast<std::uint32_t>(images[i].size())));
            // The worker frees texture i only once the main thread has drawn it. The main thread
            // keeps drawing frames, and its untextured quad leaves that freed texture bound.
            while (drawn.load() <= i) {
                std::this_thread::yield();
            }
            EXPECT_EQ(renderer->freeTexture(made[i].load()), 1);
        }
    });
    while (drawn.load() < kTextures) {
        const int next = drawn.load();
        EXPECT_EQ(renderer->beginFrame(), 1);
        quad(0, 0, 4, 4, 0xFFFF0000u, nullptr, 0x2002);  // untextured: keeps the texture bound
        // made[next] stays null until the worker has loaded it, so frames drawn before that show
        // only the red quad. Storing drawn = next + 1 lets the worker free the texture and load
        // the next one.
        if (JS_TEXTURE* texture = made[next].load(); texture != nullptr) {
            quad(10, 0, 14, 4, 0xFFFFFFFFu, texture, 0x2402);
            capture();
            const int grey = next * 6;
            EXPECT_EQ(at(11, 1), (Rgb{grey, grey, grey})) << next;
            drawn.store(next + 1);
        }
        renderer->endFrame();
    }
    worker.join();
}

// Pictures drawn at their own size with each filter of the state word come out texel for texel,
// one-pixel lines included. They are drawn about the middle of the picture's width, where the
// camera puts design pixels exactly on target pixels (the projection's aspect (w + 1) / (h + 1)
// widens x by 1/3000 about the middle).
TEST_F(RendererPixels, PicturesAtTheirSizeAreDrawnTexelForTexel) {
    constexpr int kSize = 24;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Lines fall on every sixth column from 2 and every eighth row from 5, so a filter
            // that blurs or shifts by one texel changes pixels on or next to them.
            const bool line = x % 6 == 2 || y % 8 == 5;  // thin dark lines on a gradient
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(line ? 20 : 100 + x * 6),
                                     static_cast<std::uint8_t>(line ? 30 : 250 - y * 8),
                                     static_cast<std::uint8_t>(line ? 40 : (x * y) % 256), 255});
        }
    }
    const std::vector<std::uint8_t> png = os::encodePng(test::rgbaImage(kSize, kSize, rgba));
    JS_TEXTURE* texture = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    ASSERT_NE(texture, renderer->defaultTexture());
    struct Case {
        const char* filter;
        std::uint32_t word;
    };
    const Case cases[] = {{"point", 0x2402}, {"linear", 0x2422}, {"anisotropic", 0x2432}};
    ASSERT_EQ(renderer->beginFrame(), 1);
    // kLeft is 512 - 12 = 500, so the 24-pixel quads straddle x = 512. Each filter's copy sits 40
    // pixels below the last, at tops 200, 240 and 280.
    constexpr int kLeft = 512 - kSize / 2;
    for (int c = 0; c < 3; ++c) {
        const float top = 200.0f + static_cast<float>(c) * 40.0f;
        quad(kLeft, top, kLeft + kSize, top + kSize, 0xFFFFFFFFu, texture, cases[c].word);
    }
    capture();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c].filter);
        int off = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const std::uint8_t* texel = &rgba[static_cast<std::size_t>(y * kSize + x) * 4];
                const Rgb pixel = at(kLeft + x, 200 + c * 40 + y);
                // One unit of error per channel is allowed. off counts the pixels that are further
                // out, and it must stay 0 for every filter.
                if (std::abs(pixel.r - texel[0]) > 1 || std::abs(pixel.g - texel[1]) > 1 ||
                    std::abs(pixel.b - texel[2]) > 1) {
                    ++off;
                }
            }
        }
        EXPECT_EQ(off, 0);
    }
    renderer->endFrame();
    EXPECT_EQ(renderer->freeTexture(texture), 1);
}

TEST_F(RendererPixels, TexturesSurviveALostAndResetDevice) {
    const std::vector<std::uint8_t> png = os::encodePng(test::rgbaImage(1, 1, {0, 200, 100, 255}));
    JS_TEXTURE* texture = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    renderer->device()->setState(os::DeviceState::lost);
    // A lost device makes beginFrame return -1 without drawing. Once a reset is possible, the next
    // call returns -110 for the frame that resets, and only the one after that returns 1 and
    // draws.
    EXPECT_EQ(renderer->beginFrame(), -1);
    renderer->device()->setState(os::DeviceState::canReset);
    EXPECT_EQ(renderer->beginFrame(), -110);
    ASSERT_EQ(renderer->beginFrame(), 1);
    quad(50, 50, 60, 60, 0xFFFFFFFFu, texture, 0x2402);
    capture();
    EXPECT_EQ(at(55, 55), (Rgb{0, 200, 100}));
    renderer->endFrame();
    EXPECT_EQ(renderer->freeTexture(texture), 1);
}

// Batches are appended behind each other in the stream buffers across frames, and the buffers
// start again at their front when full: every batch must still draw its own vertices, in the frame
// that wraps, in the frames after, and after a device reset.
TEST_F(RendererPixels, AppendedBatchesDrawTheirOwnVerticesThroughWrapsAndResets) {
    const std::vector<std::uint8_t> png = os::encodePng(test::rgbaImage(1, 1, {0, 0, 255, 255}));
    JS_TEXTURE* blue = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    // Zero-area triangles that take room in the vertex buffer and draw nothing.
    std::vector<JS_VERTEX> filler(2997);
    const std::uint32_t untextured = 0x2002;
    const std::uint32_t textured = 0x2402;
    const Rgb red{255, 0, 0};
    const Rgb green{0, 255, 0};
    int wraps = 0;
    // Each frame draws red in the filler's batch, blue in a batch of its own, and green in a
    // third. Each colour must cover exactly its 10 x 10 = 100 pixels, so a batch drawn from the
    // wrong offset would show up as a missing or misplaced square.
    const auto frame = [&](int n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        ASSERT_EQ(renderer->beginFrame(), 1);
        const std::int32_t before = renderer->batchFirstVertex();
        renderer->worldMatrix().setIdentity();
        renderer->draw(filler.data(), nullptr, &untextured, static_cast<std::int32_t>(filler.size()), nullptr, 0);
        quad(10, 10, 20, 20, 0xFFFF0000u, nullptr, untextured);  // batched with the filler
        quad(30, 10, 40, 20, 0xFFFFFFFFu, blue, textured);        // a batch of its own
        quad(50, 10, 60, 20, 0xFF00FF00u, nullptr, untextured);
        // A first-vertex offset lower than at the start of the frame means that the buffer wrapped
        // to its front during this frame.
        wraps += renderer->batchFirstVertex() < before ? 1 : 0;
        capture();
        EXPECT_EQ(count(red, 0, 0, 100, 40), 100);
        EXPECT_EQ(count(Rgb{0, 0, 255}, 0, 0, 100, 40), 100);
        EXPECT_EQ(count(green, 0, 0, 100, 40), 100);
        EXPECT_EQ(at(15, 15), red);
        EXPECT_EQ(at(55, 15), green);
        EXPECT_EQ(renderer->endFrame(), 0);
    };
    for (int n = 0; n < 6; ++n) {
        frame(n);
    }
    EXPECT_GE(wraps, 2);
    renderer->device()->setState(os::DeviceState::canReset);
    EXPECT_EQ(renderer->beginFrame(), -110);
    // The reset frame must restart the stream at vertex 0, and frames 6 and 7 check that drawing
    // still works from there.
    EXPECT_EQ(renderer->batchFirstVertex(), 0);
    for (int n = 6; n < 8; ++n) {
        frame(n);
    }
    EXPECT_EQ(renderer->freeTexture(blue), 1);
}

TEST_F(RendererPixels, StretchedFullScreenIsLetterboxedAndCentred) {
    // The fixture's window is closed here and a wider one opened. TearDown still runs at the end
    // of the test and closes this one.
    TearDown();
    // A 1200 x 768 desktop: the 1024 x 768 picture keeps its shape, 88 pixels in from each side.
    open(1200, 768);
    // The desktop size is only needed while setVideoMode computes the letterbox. It is set to the
    // new window's size and then cleared so later tests do not inherit it.
    QEL::gEngineCallbacks.desktopWidth = 1200;
    QEL::gEngineCallbacks.desktopHeight = 768;
    renderer->setVideoMode(1024, 768, true, true);
    QEL::gEngineCallbacks.desktopWidth = 0;
    QEL::gEngineCallbacks.desktopHeight = 0;
    ASSERT_EQ(renderer->beginFrame(), 1);
    quad(0, 0, 10, 768, 0xFFFF0000u, nullptr, 0x2002);
    quad(1014, 0, 1024, 768, 0xFF0000FFu, nullptr, 0x2002);
    capture();
    int minX = 0;
    int maxX = 0;
    // With a scale of 1 and an offset of 88, the red quad's 10 columns on the top row are 88..97.
    // The blue quad's 10 columns on the bottom row end at 1024 + 88 - 1 = 1111.
    EXPECT_EQ(count(Rgb{255, 0, 0}, 0, 0, 1200, 1, &minX, &maxX), 10);
    EXPECT_EQ(minX, 88);
    EXPECT_EQ(count(Rgb{0, 0, 255}, 0, 767, 1200, 768, &minX, &maxX), 10);
    EXPECT_EQ(maxX, 1200 - 88 - 1);
    renderer->endFrame();
}

TEST_F(RendererPixels, SceneIsWrittenForALook) {
    // A checker texture tiled, a rotated quad placed by its centre, a few sprites.
    std::vector<std::uint8_t> checker;
    for (int i = 0; i < 64; ++i) {
        // A pixel is dark when its 4-texel block column plus block row is even, so texel (0, 0) is
        // dark and texel (4, 0) is light.
        const bool dark = ((i % 8) / 4 + (i / 8) / 4) % 2 == 0;
        checker.insert(checker.end(), {static_cast<std::uint8_t>(dark ? 40 : 220), static_cast<std::uint8_t>(dark ? 60 : 200),
                                       static_cast<std::uint8_t>(dark ? 120 : 90), 255});
    }
    const std::vector<std::uint8_t> png = os::encodePng(test::rgbaImage(8, 8, checker));
    JS_TEXTURE* texture = renderer->loadTextureFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));

    QEL::JC_QUAD tiled(texture, nullptr);
    // The region is 256 x 128 design pixels over the whole 8 x 8 texture. Once tiled with point
    // filtering and repeat, each texel covers one pixel, so (64 + 255, 64 + 127) falls on offset
    // (7, 7) of a tile, which is block (1, 1) and therefore dark.
    QEL::JS_TEXTURE_REGION region{texture, 256.0f, 128.0f, 0.0f, 1.0f, 0.0f, 1.0f, false};
    tiled.setTextureRegion(&region, nullptr);
    tiled.renderState = 0x18402 | 0x2000;  // point filter, repeat
    tiled.tileTexture();
    tiled.transform->position = {64.0f, 64.0f, 0.0f};

    QEL::JC_QUAD turned(texture, nullptr);
    turned.setTextureRegion(&region, nullptr);
    turned.setColor(0xC0FF8040u);
    turned.setHotSpot(0.0f, 0.0f, QEL::HS_MID);
    turned.transform->position = {600.0f, 300.0f, 0.0f};
    turned.transform->rotation.z = 0.5f;

    std::vector<QEL::JS_PARTICLE> sparks(40);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        sparks[i].x = 100.0f + static_cast<float>(i) * 20.0f;
        sparks[i].y = 600.0f + static_cast<float>(i % 5) * 10.0f;
        sparks[i].size = 4.0f + static_cast<float>(i % 8) * 2.0f;
        sparks[i].color = 0xFF60C0FFu;
        // Each spark links to the next and the last to null, so all 40 sparks are handed to
        // drawPoints starting from the first.
        sparks[i].next = i + 1 < sparks.size() ? &sparks[i + 1] : nullptr;
    }

    ASSERT_EQ(renderer->beginFrame(), 1);
    tiled.draw();
    turned.draw();
    turned.drawAt(850.0f, 150.0f, -0.3f, 0.5f, 0.0f);
    // The quads queued by the JC_QUAD draws are flushed before the point-sprite call.
    renderer->flush();
    const std::uint32_t sparkWord = 0x3006;
    renderer->worldMatrix().setIdentity();
    renderer->drawPoints(sparks.data(), nullptr, &sparkWord);
    capture();
    // The tiled checker repeats every 8 pixels from its corner.
    EXPECT_EQ(at(64, 64), (Rgb{40, 60, 120}));
    EXPECT_EQ(at(68, 64), (Rgb{220, 200, 90}));
    EXPECT_EQ(at(64 + 8, 64), (Rgb{40, 60, 120}));
    EXPECT_EQ(at(64 + 255, 64 + 127), (Rgb{40, 60, 120}));
    EXPECT_NE(at(600, 300), kClear);
    renderer->endFrame();

    // The frame is written into the build folder as a PNG for a person to look at; the assertions
    // above are the only checks made on it.
    const std::string path = (test::buildFolder() / "renderer_scene.png").string();
    EXPECT_TRUE(os::writePng(path, screen.image())) << path;
    EXPECT_EQ(renderer->freeTexture(texture), 1);
}

// Goes through the platform seam in engine order: input, then the main window, then the renderer,
// torn down in the reverse order. The test nulls the gEngineObjects slots for the window and input
// itself.
TEST(EnginePlatformRenderer, DrawsIntoTheMainWindowAndFollowsItsMode) {
    QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
    platform.createInput();
    ASSERT_EQ(platform.createMainWindow("platform test", 1024, 768), 1);
    ASSERT_EQ(platform.createRenderer(1024, 768, false, true), 1);
    JC_RENDERER* renderer = QEL::gEngineObjects.renderer;
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(QEL::gEngineCallbacks.renderer, renderer);
    EXPECT_TRUE(renderer->stretch());
    EXPECT_EQ(platform.beginFrame(), 1);
    platform.endFrame();
    EXPECT_TRUE(renderer->frameEnded());

    // Full screen on the desktop: the renderer draws on the whole desktop and letterboxes.
    platform.setVideoMode(1024, 768, true, true);
    EXPECT_TRUE(renderer->fullScreen());
    // In full screen the renderer's output is the whole desktop as recorded in gEngineCallbacks,
    // and the design picture is letterboxed inside it.
    EXPECT_EQ(renderer->outputWidth(), QEL::gEngineCallbacks.desktopWidth);
    EXPECT_EQ(renderer->outputHeight(), QEL::gEngineCallbacks.desktopHeight);
    EXPECT_EQ(platform.beginFrame(), 1);
    platform.endFrame();
    platform.setVideoMode(1024, 768, false, true);
    EXPECT_FALSE(renderer->fullScreen());
    // Back in windowed mode the letterbox matrix must not scale, so its first diagonal element is
    // 1.
    EXPECT_FLOAT_EQ(renderer->letterboxMatrix().m[0][0], 1.0f);
    EXPECT_EQ(platform.beginFrame(), 1);
    platform.endFrame();

    platform.destroyRenderer();
    EXPECT_EQ(QEL::gEngineObjects.renderer, nullptr);
    EXPECT_EQ(QEL::gEngineCallbacks.renderer, nullptr);
    platform.destroyMainWindow();
    QEL::gEngineObjects.mainWindow = nullptr;
    platform.destroyInput();
    QEL::gEngineObjects.input = nullptr;
}

}  // namespace
