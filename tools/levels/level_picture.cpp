/*
 * Renders a grid as a square thumbnail of box pixels, with the frame, margin and cells centred in
 * the box. The drawing is a frame line, two pixels of paper inside it, and filled cells in ink at
 * the largest whole-pixel cell size that fits. levelSizeText gives the matching width-by-height
 * caption.
 */
#include "tools/levels/level_picture.h"

#include <algorithm>

namespace tools {

namespace {

// Colours are packed as 0xRRGGBBAA, and fill writes them out byte by byte in that order.
constexpr std::uint32_t kPaper = 0xFBF7EEFFu;  // RGBA
constexpr std::uint32_t kInk = 0x1C1A17FFu;
constexpr std::uint32_t kFrame = 0xB9B0A0FFu;
constexpr int kFrameWidth = 1;
constexpr int kMargin = 2;  // paper between the frame and the cells

// Does no bounds checking; levelPicture only passes rectangles that lie inside the box.
void fill(Image& image, int x0, int y0, int width, int height, std::uint32_t rgba) {
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            std::uint8_t* pixel = image.at(x, y);
            pixel[0] = static_cast<std::uint8_t>(rgba >> 24);
            pixel[1] = static_cast<std::uint8_t>(rgba >> 16);
            pixel[2] = static_cast<std::uint8_t>(rgba >> 8);
            pixel[3] = static_cast<std::uint8_t>(rgba);
        }
    }
}

}  // namespace

Image levelPicture(const PictureGrid& grid, int box) {
    Image image(box, box, 0);
    const int inner = box - 2 * (kFrameWidth + kMargin);
    const int longest = std::max(grid.width, grid.height);
    // When the grid is empty or a cell would be smaller than one pixel, the image is returned
    // untouched.
    if (longest <= 0 || inner < longest) {
        return image;
    }
    // Example: box 64 gives inner 58; a 15 x 10 grid gets cell 3 and a 51 x 36 frame at left 6,
    // top 14.
    const int cell = inner / longest;
    const int width = cell * grid.width + 2 * (kFrameWidth + kMargin);
    const int height = cell * grid.height + 2 * (kFrameWidth + kMargin);
    const int left = (box - width) / 2;
    const int top = (box - height) / 2;
    fill(image, left, top, width, height, kFrame);
    fill(image, left + kFrameWidth, top + kFrameWidth, width - 2 * kFrameWidth, height - 2 * kFrameWidth, kPaper);
    const int cellsLeft = left + kFrameWidth + kMargin;
    const int cellsTop = top + kFrameWidth + kMargin;
    for (int row = 0; row < grid.height; ++row) {
        for (int column = 0; column < grid.width; ++column) {
            if (grid.at(column, row)) {
                fill(image, cellsLeft + column * cell, cellsTop + row * cell, cell, cell, kInk);
            }
        }
    }
    return image;
}

// Example: a 15-wide, 10-high grid gives "15 x 10".
std::string levelSizeText(const PictureGrid& grid) {
    return std::to_string(grid.width) + " x " + std::to_string(grid.height);
}

}  // namespace tools
