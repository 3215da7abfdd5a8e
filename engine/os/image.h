#pragma once
// Image decoding: PNG, JPEG, BMP and TGA files or bytes to 8-bit RGBA pixels (straight alpha),
// rows from the top.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes: red, green, blue, alpha
};

// False (and the image left empty) when the bytes are not an image of a known format.
bool decodeImage(const void* bytes, std::size_t byteCount, Image& image);
// The same from a file; false when it cannot be read or decoded.
bool decodeImageFile(const std::string& path, Image& image);

// The pixels encoded as PNG bytes; empty when the image is empty or its pixels do not match its size.
std::vector<std::uint8_t> encodePng(const Image& image);
// Writes the pixels as a PNG file; false when it cannot be written.
bool writePng(const std::string& path, const Image& image);

}  // namespace os
