// The small picture of a solved level on its card, and the size an unsolved card shows.

#include "tools/levels/level_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tools::PictureGrid grid(const std::vector<std::string>& rows) {
    tools::PictureGrid result;
    result.height = static_cast<int>(rows.size());
    result.width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows) {
        for (char c : row) {
            result.cells.push_back(c == '#');
        }
    }
    return result;
}

std::uint32_t rgba(const tools::Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

constexpr std::uint32_t kInk = 0x1C1A17FFu;
constexpr std::uint32_t kPaper = 0xFBF7EEFFu;

TEST(LevelPicture, DrawsTheFilledCellsInInkOnPaperCentredInTheBox) {
    // Cells of (88 - 6) / 5 = 16 pixels: the 86-pixel picture sits one pixel in from the box.
    const tools::Image image = tools::levelPicture(grid({"#....", ".....", ".....", ".....", "....#"}), 88);
    ASSERT_EQ(image.width, 88);
    ASSERT_EQ(image.height, 88);
    EXPECT_EQ(rgba(image, 0, 0) & 0xFFu, 0u);                // transparent outside
    EXPECT_EQ(rgba(image, 1, 40), 0xB9B0A0FFu);              // the frame
    EXPECT_EQ(rgba(image, 3, 40), kPaper);                   // the paper margin
    EXPECT_EQ(rgba(image, 4, 4), kInk);                      // first cell, top-left
    EXPECT_EQ(rgba(image, 19, 19), kInk);
    EXPECT_EQ(rgba(image, 20, 20), kPaper);                  // the next cell is empty
    EXPECT_EQ(rgba(image, 83, 83), kInk);                    // last cell, bottom-right
    EXPECT_EQ(rgba(image, 84, 84), kPaper);
}

TEST(LevelPicture, ANonSquareGridKeepsSquareCellsAndItsSizeReadsColumnsByRows) {
    const tools::PictureGrid wide = grid({"##########", "#........#"});
    const tools::Image image = tools::levelPicture(wide, 88);
    // 8-pixel cells: 86 x 22 with frame and margin, centred vertically.
    EXPECT_EQ(rgba(image, 44, 20) & 0xFFu, 0u);
    EXPECT_EQ(rgba(image, 4, 36), kInk);
    EXPECT_EQ(tools::levelSizeText(wide), "10 x 2");
}

}  // namespace
