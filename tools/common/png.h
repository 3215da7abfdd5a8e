#pragma once
// RGBA images in memory and their PNG files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, row by row, top row first

    Image() = default;
    Image(int w, int h, std::uint32_t rgba = 0);
    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

std::string encodePng(const Image& image);
void writePng(const std::filesystem::path& path, const Image& image);
Image readPng(const std::filesystem::path& path);

}  // namespace tools
