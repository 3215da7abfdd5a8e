// Particle emitters loaded from XML, with their texture from a real repository, drawn through the
// renderer on an offscreen window and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "support/offscreen_renderer.h"
#include "support/test_images.h"

namespace {

using QEL::G_PARTICLES;

// A Resources folder in a temporary directory with the group "fx" holding an 8 x 8 white
// picture, a repository over it, and a renderer on an offscreen 1024 x 768 window that clears
// to black.
class ParticleDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::appSettings();  // made on first use, which clears the engine object pointers
        root_ = std::filesystem::temp_directory_path() /
                ("quelmar_particles_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "fx");
        ASSERT_TRUE(os::writePng((root_ / "fx" / "spark.png").string(), test::filledImage(8, 8, 255)));
        savedPaths_ = QEL::enginePaths();
        QEL::enginePaths().resourcesFolder = root_.string() + "/";
        ASSERT_EQ(repository_.load("fx"), 1);
        savedRepository_ = QEL::gEngineObjects.repository;
        QEL::gEngineObjects.repository = &repository_;
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;

        ASSERT_NO_FATAL_FAILURE(screen_.open("particles", 1024, 768));
        renderer_ = screen_.renderer();
        renderer_->setClearColor(0xFF000000u);
        QEL::randomSeed(0);
    }
    void TearDown() override {
        screen_.close();
        QEL::gEngineObjects.repository = savedRepository_;
        QEL::gEngineCallbacks.frameTime = savedFrameTime_;
        QEL::enginePaths() = savedPaths_;
        QEL::randomSeed(0);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Reads the whole frame (pending draws flushed), rows from the top.
    void capture() {
        std::int32_t width = 0;
        std::int32_t height = 0;
        renderer_->device()->drawableSize(width, height);
        ASSERT_EQ(width, 1024);
        ASSERT_EQ(height, 768);
        screen_.capture();
    }
    std::array<int, 3> at(int x, int y) const {
        const test::Rgb c = screen_.at(x, y);
        return {c.r, c.g, c.b};
    }
    // How many pixels of the rectangle are pure red, and their bounds.
    int countRed(int x0, int y0, int x1, int y1, std::array<int, 4>* bounds = nullptr) const {
        int n = 0;
        std::array<int, 4> box{10000, 10000, -1, -1};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (at(x, y) == std::array<int, 3>{255, 0, 0}) {
                    ++n;
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
            }
        }
        if (bounds != nullptr) {
            *bounds = box;
        }
        return n;
    }

    QEL::JS_RESOURCE* spark() { return repository_.find("fx spark.png"); }

    std::filesystem::path root_;
    QEL::JS_ENGINE_PATHS savedPaths_;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_REPOSITORY* savedRepository_ = nullptr;
    float savedFrameTime_ = 0.0f;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
};

// An emitter of still 8-pixel particles of one colour at the screen centre, blended normally
// unless "multiply" says otherwise.
std::string stillRed(const std::string& texture, const std::string& colour = "FFFF0000",
                     const std::string& multiply = "false") {
    return R"(
    <particles_follow texture=")" + texture + R"(" multiply=")" + multiply +
           R"(" frequency="1000" gravity="0 0" area="0 0">
      <lifetime>2</lifetime>
      <velocity>0 0</velocity>
      <startSize>8</startSize>
      <endSize>8</endSize>
      <startColor>)" + colour + R"(</startColor>
      <averColor>)" + colour + R"(</averColor>
      <endColor>)" + colour + R"(</endColor>
    </particles_follow>)";
}

TEST_F(ParticleDrawing, EmitterDrawsTexturedPointsWhereItsParticlesAre) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(stillRed("fx spark.png").c_str()));
    G_PARTICLES particles;
    EXPECT_EQ(particles.system.texture, renderer_->defaultTexture());
    particles.load(document.first_child());
    EXPECT_EQ(particles.textureName, "fx spark.png");
    ASSERT_NE(spark(), nullptr);
    particles.acquireTexture();
    ASSERT_TRUE(particles.holdsTexture());
    EXPECT_EQ(particles.system.textureHeight, 8);
    EXPECT_EQ(spark()->useCount, 1);
    particles.acquireTexture();  // already held: no second count
    EXPECT_EQ(spark()->useCount, 1);

    particles.system.emitting = true;
    QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    particles.system.update();
    ASSERT_EQ(particles.system.liveCount, 1);
    particles.system.emitting = false;
    particles.system.update();  // the particle steps once and stays put

    QEL::JS_TRANSFORM parent;
    parent.position = {60.0f, 20.0f, 0.0f};
    QEL::JS_TRANSFORM owner;
    owner.position = {40.0f, 30.0f, 0.0f};
    owner.parent = &parent;

    ASSERT_EQ(renderer_->beginFrame(), 1);
    particles.system.draw();  // at the centre
    particles.system.transform = &owner;
    particles.system.draw();  // moved by the owner and its parent: (612, 434)
    capture();
    std::array<int, 4> bounds{};
    EXPECT_EQ(countRed(480, 350, 550, 420, &bounds), 64);
    EXPECT_EQ(bounds, (std::array<int, 4>{508, 380, 515, 387}));
    EXPECT_EQ(countRed(580, 400, 650, 470, &bounds), 64);
    EXPECT_EQ(bounds, (std::array<int, 4>{608, 430, 615, 437}));
    EXPECT_EQ(at(520, 384), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(renderer_->endFrame(), 0);

    // A copy counts itself as a user of the texture; each gives its own use back.
    {
        G_PARTICLES copy(particles);
        EXPECT_EQ(copy.system.texture, particles.system.texture);
        EXPECT_EQ(spark()->useCount, 2);
    }
    EXPECT_EQ(spark()->useCount, 1);
    particles.releaseTexture();
    EXPECT_EQ(spark()->useCount, 0);
    EXPECT_EQ(particles.system.texture, renderer_->defaultTexture());
    EXPECT_EQ(particles.system.textureHeight, renderer_->defaultTexture()->height);
    particles.releaseTexture();
    EXPECT_EQ(spark()->useCount, 0);
}

TEST_F(ParticleDrawing, WithoutItsPictureTheEmitterKeepsTheBlankDefault) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(stillRed("fx missing.png").c_str()));
    G_PARTICLES particles;
    particles.load(document.first_child());
    particles.acquireTexture();
    EXPECT_FALSE(particles.holdsTexture());
    EXPECT_EQ(particles.system.texture, renderer_->defaultTexture());
    particles.system.emitting = true;
    QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
    particles.system.update();
    ASSERT_EQ(renderer_->beginFrame(), 1);
    particles.system.draw();
    capture();
    EXPECT_EQ(countRed(480, 350, 550, 420), 0);  // the blank texture shows nothing
    renderer_->endFrame();
    particles.releaseTexture();  // nothing held: nothing given back
    EXPECT_EQ(spark()->useCount, 0);
}

TEST_F(ParticleDrawing, MultiplyChoosesBetweenAdditiveAndNormalBlending) {
    const struct {
        const char* multiply;
        int red;
        int green;
    } cases[] = {
        {"true", 128 + 0x44, 0x44},                                 // source alpha, one
        {"false", 128 + 0x44 * 127 / 255, 0x44 * 127 / 255},  // source alpha, one minus source alpha
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiply);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(stillRed("fx spark.png", "80FF0000", c.multiply).c_str()));
        G_PARTICLES particles;
        particles.load(document.first_child());
        particles.acquireTexture();
        particles.system.emitting = true;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        particles.system.update();
        renderer_->setClearColor(0xFF444444u);
        ASSERT_EQ(renderer_->beginFrame(), 1);
        particles.system.draw();
        capture();
        const std::array<int, 3> centre = at(512, 384);
        EXPECT_NEAR(centre[0], c.red, 2);
        EXPECT_NEAR(centre[1], c.green, 2);
        EXPECT_NEAR(centre[2], c.green, 2);
        renderer_->endFrame();
    }
}

}  // namespace
