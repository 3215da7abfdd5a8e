/*
 * Gives the font, cursor and library tests their shared inputs: a font description string parsed
 * straight from memory, and a gtest fixture that writes a throwaway Resources tree to disk, starts
 * a renderer on a recording device and loads two repository folders from that tree. Every file is
 * written before the repository loads its folder. The repository and renderer globals are pointed
 * at the fixture's members only after both loads succeed, so engine code under test finds them.
 * TearDown clears the repository global, restores the saved working folder and deletes the tree.
 */
#pragma once
// A small bitmap font for the font tests: "A", "B", space, "?", a Cyrillic letter and one character
// beyond the 16-bit range, on a 64 x 32 page, with line height 12 and a kerning pair A-B of -2.
// And a temporary Resources folder with that font, fonts.xml, cursor and leaderboard documents,
// read by a real repository, with a renderer on a recording device.

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "support/built_resources.h"
#include "support/recording_gpu_device.h"
#include "support/test_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fixture {

namespace fs = std::filesystem;

// The code 128512 is written as a glyph element rather than a char, and the second kerning pair
// names code 90, which has no glyph in this font.
inline const char* kFontXml = R"(<?xml version="1.0"?>
<font>
  <info face="Fixture" size="10"/>
  <common lineHeight="12" base="10" scaleW="64" scaleH="32" pages="1"/>
  <pages><page id="0" file="fixture.png"/></pages>
  <chars count="6">
    <char id="65" x="0" y="0" width="8" height="10" xoffset="1" yoffset="2" xadvance="10"/>
    <char id="66" x="16" y="0" width="6" height="10" xoffset="0" yoffset="2" xadvance="8"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="4"/>
    <char id="63" x="32" y="0" width="6" height="10" xoffset="0" yoffset="1" xadvance="7"/>
    <char id="1046" x="0" y="16" width="9" height="10" xoffset="-1" yoffset="2" xadvance="9"/>
    <glyph id="128512" x="16" y="16" width="12" height="12" xadvance="13"/>
  </chars>
  <kernings count="2">
    <kerning first="65" second="66" amount="-2"/>
    <kerning first="66" second="90" amount="5"/>
  </kernings>
</font>
)";

class FontResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs, and different tests, from sharing
        // one folder.
        root = fs::temp_directory_path() /
               ("quelmar_font_library_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an interrupted earlier run left behind.
        fs::remove_all(root);
        fs::create_directories(root);
        // canonical is taken only after the folder exists, since it fails on a missing path.
        root = fs::canonical(root);
        write("data/share/font/fixture.xml", fixture::kFontXml);
        picture("data/share/font/fixture.png", 64, 32);
        picture("data/share/main/other/arrow.png", 16, 24);
        picture("data/share/main/other/hand.png", 20, 20);
        // Five entries: a complete plain, a second plain whose files do not exist, nopage whose
        // texture is missing, one without a texture attribute and one without a name.
        write("data/share/font/fonts.xml",
              "<fonts>"
              "<font name=\"plain\" texture=\"data/share/font fixture.png\" xml=\"data/share/font fixture.xml\"/>"
              "<font name=\"plain\" texture=\"data/share/font none.png\" xml=\"data/share/font none.xml\"/>"
              "<font name=\"nopage\" texture=\"data/share/font none.png\" xml=\"data/share/font fixture.xml\"/>"
              "<font name=\"incomplete\" xml=\"data/share/font fixture.xml\"/>"
              "<font texture=\"data/share/font fixture.png\" xml=\"data/share/font fixture.xml\"/>"
              "</fonts>");
        // The only entry points at a description that is never written.
        write("data/share/font/broken_fonts.xml",
              "<fonts><font name=\"lost\" texture=\"data/share/font fixture.png\" xml=\"data/share/font lost.xml\"/></fonts>");
        write("data/share/main/other/gCursor.xml", "<cursor><file>data/share/main/other arrow.png</file></cursor>");
        write("data/share/main/other/hand.xml", "<cursor><file>data/share/main/other hand.png</file></cursor>");
        write("data/share/main/other/bare.xml", "<cursor/>");
        // A duplicate score, a board without an id and one without a name.
        write("data/share/main/other/boards.xml",
              "<leaderboards>"
              "<board name=\"score\" leaderboard_id=\"board.score\"/>"
              "<board name=\"score\" leaderboard_id=\"board.other\"/>"
              "<board name=\"time\"/>"
              "<board leaderboard_id=\"board.nameless\"/>"
              "<board name=\"stars\" leaderboard_id=\"board.stars\"/>"
              "</leaderboards>");

        ASSERT_EQ(renderer.start(nullptr, 0.1f, 0.0f), 1);
        // Saved before usePathsOf so that TearDown can return to it.
        previousFolder = fs::current_path();
        test::usePathsOf(root);
        ASSERT_EQ(repository.load("data/share/font"), 1);
        ASSERT_EQ(repository.load("data/share/main/other"), 1);
        QEL::gEngineObjects.repository = &repository;
        QEL::gEngineCallbacks.renderer = &renderer;
    }
    void TearDown() override {
        QEL::gEngineObjects.repository = nullptr;
        // The tree is removed only after leaving it; the error_code overload keeps a failed
        // removal from throwing inside TearDown.
        fs::current_path(previousFolder);
        std::error_code error;
        fs::remove_all(root, error);
    }

    void write(const std::string& path, const std::string& text) {
        const fs::path full = root / "Resources" / path;
        fs::create_directories(full.parent_path());
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(full, std::ios::binary) << text;
    }

    void picture(const std::string& path, int width, int height) {
        fs::create_directories((root / "Resources" / path).parent_path());
        // The tests read only the sizes of these pictures, such as the arrow's width of 16.
        ASSERT_TRUE(os::writePng((root / "Resources" / path).string(), test::filledImage(width, height, 0xFF)));
    }

    fs::path root;
    fs::path previousFolder;
    // Draws go to the device made by this factory; start is called in SetUp.
    QEL::JC_RENDERER renderer{test::RecordingGpuDevice::factory()};
    QEL::JC_REPOSITORY repository;
};

}  // namespace fixture
