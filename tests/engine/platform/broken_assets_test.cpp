// Pictures and sounds whose files were cut short: the repository leaves them out (the default
// texture, no sound) and names each of them once on stderr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "sound_test_support.h"
#include "support/built_resources.h"
#include "support/recording_gpu_device.h"
#include "support/test_images.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Creating the parent folders first lets each call write under Resources/art with no other
    // setup.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes the bytes by value and truncates that copy, so the caller's whole file stays usable. For
// example, the PNG is cut to half its length and the Ogg to its first 60 bytes.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

class BrokenAssets : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The working directory is saved so TearDown can put it back before removing root.
        previous = fs::current_path();
        root = fs::temp_directory_path() / ("quelmar_broken_assets_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const std::vector<std::uint8_t> png = os::encodePng(test::filledImage(16, 16, 0x80));
        const std::vector<std::uint8_t> ogg = soundtest::toneOgg(0.5);
        writeFile(root / "Resources" / "art" / "whole.png", png);
        writeFile(root / "Resources" / "art" / "cut.png", cut(png, png.size() / 2));
        writeFile(root / "Resources" / "art" / "whole.ogg", ogg);
        writeFile(root / "Resources" / "art" / "cut.ogg", cut(ogg, 60));
        test::usePathsOf(root);
        // The renderer is started and registered in the engine callbacks before the repository
        // loads "art". TearDown undoes these steps in reverse order.
        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        QEL::gEngineCallbacks.renderer = &renderer;
        ASSERT_EQ(repository.load("art"), 1);
    }
    void TearDown() override {
        // Unloads and collects while the renderer is still registered, and only then clears the
        // callback.
        repository.unload("art");
        repository.collect();
        QEL::gEngineCallbacks.renderer = nullptr;
        SoundTest::TearDown();
        fs::current_path(previous);
        fs::remove_all(root);
    }

    fs::path previous, root;
    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    QEL::JC_REPOSITORY repository;
};

TEST_F(BrokenAssets, EachCutShortFileIsNamedOnceAndLeftOut) {
    ::testing::internal::CaptureStderr();
    QEL::JS_TEXTURE* whole = repository.acquireTexture("art whole.png");
    QEL::JC_SOUND* sound = repository.acquireSound("art whole.ogg", 2, true);
    const std::string wholeTold = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(whole, nullptr);
    EXPECT_NE(sound, nullptr);
    EXPECT_EQ(wholeTold, "");

    ::testing::internal::CaptureStderr();
    // Two rounds show that each broken file is reported on the first failed acquire only, while
    // both rounds return null.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(repository.acquireTexture("art cut.png"), nullptr);
        EXPECT_EQ(repository.acquireSound("art cut.ogg", 2, true), nullptr);
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    // One line per broken file, in the order first acquired, even though each was requested twice.
    EXPECT_EQ(told,
              "Resources: the picture \"art cut.png\" cannot be read; it is left out\n"
              "Resources: the sound \"art cut.ogg\" cannot be read; it is left out\n");
    // Releases the whole texture and sound before TearDown unloads their group.
    repository.releaseTextureByHandle(whole);
    repository.releaseHandle(sound);
}

}  // namespace
