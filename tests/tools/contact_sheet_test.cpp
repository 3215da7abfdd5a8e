// The contact sheets read what ships: level files (plain or LZO-packed) and the names of
// strings.xml, and label their tiles with one of our bitmap fonts.

#include "support/built_resources.h"
#include "tools/common/files.h"
#include "tools/packer/packing.h"
#include "tools/preview/contact_sheet.h"
#include "tools/strings/string_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Uses a font the build produced, so this test needs the built resources in place.
fs::path builtFont() {
    return test::buildFolder() / "Resources" / "data" / "share" / "font" / "text_18.xml";
}

// Builds a level whose cells run row by row: '#' becomes type 100 and any other character 101, so
// ".#." gives 101, 100, 101. The reader has to skip the XML comment ahead of the cells.
std::string levelXml(const char* grid, const char* types) {
    std::string cells;
    for (const char* type = types; *type != '\0'; ++type) cells += *type == '#' ? "<e type=\"100\"/>" : "<e type=\"101\"/>";
    return std::string("<level><settings grid=\"") + grid + "\"/><gElements><!-- row 1 -->" + cells +
           "</gElements></level>";
}

class ContactSheet : public testing::Test {
protected:
    void SetUp() override {
        // Uses one folder per process so parallel runs don't share files; removing it first clears
        // anything left by a run that stopped early.
        root = fs::temp_directory_path() / ("contact_sheet_" + std::to_string(::getpid()));
        fs::remove_all(root);
        tools::writeFile(root / "pack01" / "01_cup.xml", levelXml("3 2", ".#.###"));
        tools::writeFile(root / "pack01" / "02_bowl.xml", tools::packLzo(levelXml("2 1", "#.")));
        tools::writeFile(root / "pack01" / "main" / "pages.xml", "<pages/>");  // not a level
        tools::writeFile(root / "tutorial01" / "01_tree.xml", levelXml("1 1", "#"));
        tools::writeFile(root / "music" / "01_song.xml", levelXml("1 1", "#"));  // not a pack
        tools::writeFile(root / "data" / "en" / "strings.xml",
                         tools::stringTableXml({{"pack01", "Cups"}, {"pack01.01_cup", "Small cup"}}));
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(ContactSheet, ReadsEveryShippedLevelInPlayingOrderWithItsName) {
    const auto strings = tools::readStringTable(root / "data" / "en" / "strings.xml");
    EXPECT_EQ(strings.at("pack01.01_cup"), "Small cup");
    const std::vector<tools::ShippedLevel> levels = tools::readShippedLevels(root, strings);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].id, "pack01.01_cup");
    EXPECT_EQ(levels[0].title, "Small cup");
    // Grid "3 2" is three wide and two high, so ".#.###" reads as .#. over ###.
    EXPECT_EQ(levels[0].grid.cells, (std::vector<bool>{false, true, false, true, true, true}));
    EXPECT_EQ(levels[1].id, "pack01.02_bowl");  // read through its LZO packing
    EXPECT_EQ(levels[1].title, "?");            // no name in strings.xml
    EXPECT_EQ(levels[1].grid.width, 2);
    EXPECT_EQ(levels[2].id, "tutorial01.01_tree");

    // Only two cells for a 2 x 2 grid: one bad level makes the whole read throw rather than being
    // skipped.
    tools::writeFile(root / "pack01" / "03_bad.xml", levelXml("2 2", "#."));
    EXPECT_THROW(tools::readShippedLevels(root, strings), tools::ToolError);
}

TEST_F(ContactSheet, DrawsLabelsWithTheGameFontAndEveryPicture) {
    const tools::SheetFont font(builtFont());
    EXPECT_GT(font.width("Small cup"), font.width("Small"));
    EXPECT_EQ(font.width(""), 0);
    tools::Image canvas(200, 40, 0xFFFFFFFF);
    font.draw(canvas, 4, 4, "Ink", 0x000000FF);
    int inked = 0;
    // Steps four bytes per RGBA pixel and counts those whose red byte is below 128; on a white
    // canvas only the ink can be that dark.
    for (std::size_t i = 0; i < canvas.pixels.size(); i += 4) inked += canvas.pixels[i] < 128;
    EXPECT_GT(inked, 20);

    const auto strings = tools::readStringTable(root / "data" / "en" / "strings.xml");
    const tools::Image levels = tools::levelSheet(tools::readShippedLevels(root, strings), strings, font);
    EXPECT_GT(levels.width, 0);
    EXPECT_GT(levels.height, 0);

    // Writes a 2 x 2 picture into the image folder under root, where artSheet collects its
    // pictures.
    tools::writePng(root / "data" / "share" / "image" / "dot.png", tools::Image(2, 2, 0xC23B22FF));
    const tools::Image art = tools::artSheet(root, font);
    // The red dot appears enlarged somewhere on the sheet.
    int red = 0;
    for (std::size_t i = 0; i < art.pixels.size(); i += 4) {
        red += art.pixels[i] == 0xC2 && art.pixels[i + 1] == 0x3B && art.pixels[i + 2] == 0x22;
    }
    // 256 pixels is a 16 x 16 block, eight times the dot's 2 pixels per side, so the dot must have
    // been scaled up at least that much.
    EXPECT_GE(red, 16 * 16);
}

}  // namespace
