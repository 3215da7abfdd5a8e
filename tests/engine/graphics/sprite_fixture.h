#pragma once
// Fixtures of the sprite and nine-part drawing tests: a temporary Resources folder with one group
// of small pictures and documents written by the test, a real repository over it, and a real
// renderer on an offscreen window.

#include "engine/core/engine.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "support/offscreen_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace sprite_fixture {

// Pixels as 0xAARRGGBB words, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture(int w, int h, std::uint32_t argb = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), argb) {}
    void fill(int x0, int y0, int w, int h, std::uint32_t argb) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                pixels[static_cast<std::size_t>(y * width + x)] = argb;
            }
        }
    }
};

// The picture as an 8-bit RGBA image.
inline os::Image toImage(const Picture& picture) {
    os::Image image;
    image.width = picture.width;
    image.height = picture.height;
    for (const std::uint32_t argb : picture.pixels) {
        image.rgba.push_back(static_cast<std::uint8_t>(argb >> 16));
        image.rgba.push_back(static_cast<std::uint8_t>(argb >> 8));
        image.rgba.push_back(static_cast<std::uint8_t>(argb));
        image.rgba.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    return image;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A temporary Resources folder holding the group "fixture", a real repository over it (with the
// group registered) and a renderer started on an offscreen window. The engine pointers the
// drawables read (renderer and repository) point at them while the fixture lives.
class DrawingFixture : public ::testing::Test {
protected:
    static constexpr const char* kGroup = "fixture";

    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("quelmar_sprites_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / kGroup);
        savedPaths_ = QEL::enginePaths();
        QEL::enginePaths().resourcesFolder = root_.string() + "/";

        ASSERT_NO_FATAL_FAILURE(screen_.open("sprites", 1024, 768));
        renderer_ = screen_.renderer();
        renderer_->setClearColor(0xFF000000u);
        savedRepository_ = QEL::gEngineObjects.repository;
        QEL::gEngineObjects.repository = &repository_;
    }

    void TearDown() override {
        QEL::gEngineObjects.repository = savedRepository_;
        screen_.close();
        QEL::enginePaths() = savedPaths_;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void writePicture(const std::string& name, const Picture& picture) {
        ASSERT_TRUE(os::writePng((root_ / kGroup / name).string(), toImage(picture))) << name;
    }
    void writeText(const std::string& name, const std::string& text) { writeFile(root_ / kGroup / name, text); }
    // Registers the group with everything written so far.
    void registerGroup() { ASSERT_EQ(repository_.load(kGroup), 1); }
    static std::string resourceName(const std::string& file) { return std::string(kGroup) + " " + file; }
    QEL::JS_RESOURCE* resource(const std::string& file) { return repository_.find(resourceName(file)); }

    // The colour 0xAARRGGBB of one design pixel of the frame being drawn (pending draws are flushed).
    std::uint32_t pixel(int x, int y) {
        renderer_->flush();
        std::array<std::uint8_t, 4> rgba{};
        std::int32_t width = 0;
        std::int32_t height = 0;
        renderer_->device()->drawableSize(width, height);
        // Design pixels map onto the back buffer by its size (1024 x 768 windowed).
        const int bx = x * width / 1024;
        const int by = y * height / 768;
        EXPECT_TRUE(renderer_->device()->readPixels(bx, by, 1, 1, rgba.data()));
        return static_cast<std::uint32_t>(rgba[3]) << 24 | static_cast<std::uint32_t>(rgba[0]) << 16 |
               static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
    }

    std::filesystem::path root_;
    QEL::JS_ENGINE_PATHS savedPaths_;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_REPOSITORY* savedRepository_ = nullptr;
};

}  // namespace sprite_fixture
