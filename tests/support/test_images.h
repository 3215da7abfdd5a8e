#pragma once
// Small RGBA pictures for tests that write or load PNG files.

#include "engine/os/image.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace test {

// An image of the size with every channel of every pixel at `value` (0xFF: opaque white).
inline os::Image filledImage(int width, int height, std::uint8_t value) {
    os::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, value);
    return image;
}

// An image of the pixels, four bytes each, row by row from the top.
inline os::Image rgbaImage(int width, int height, std::vector<std::uint8_t> rgba) {
    os::Image image;
    image.width = width;
    image.height = height;
    image.rgba = std::move(rgba);
    return image;
}

}  // namespace test
