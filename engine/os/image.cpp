/*
 * Decodes PNG, JPEG, BMP and TGA data, from memory or from a file, into four-channel RGBA pixels
 * with stb_image, and encodes RGBA pixels as PNG with stb_image_write. The file decoder reads the
 * whole file into memory and hands it to the memory decoder. Both decoders reset the image first,
 * so a failure leaves it empty. The PNG writer encodes in memory before opening the file.
 */
#include "engine/os/image.h"

#include <climits>
#include <cstdio>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace os {

bool decodeImage(const void* bytes, std::size_t byteCount, Image& image) {
    image = Image{};
    // stb takes the length as an int, so larger inputs are refused.
    if (bytes == nullptr || byteCount == 0 || byteCount > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA output whatever the source holds; channels receives the source's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(bytes), static_cast<int>(byteCount),
                                            &width, &height, &channels, 4);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        return false;
    }
    image.width = width;
    image.height = height;
    // Four bytes per pixel: a 3 by 2 image copies 24 bytes.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

bool decodeImageFile(const std::string& path, Image& image) {
    image = Image{};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means end of file or an error. A file of exactly 65536 bytes takes a second
        // read that returns 0.
        if (got < sizeof chunk) {
            break;
        }
    }
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    return !readError && decodeImage(bytes.data(), bytes.size(), image);
}

namespace {

// Appends each piece of stb's encoded output to the vector passed as context.
void appendToFile(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& image) {
    std::vector<std::uint8_t> bytes;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return bytes;
    }
    // Rows are width * 4 bytes apart. On failure the partial output is cleared, so an empty result
    // signals the error.
    if (stbi_write_png_to_func(appendToFile, &bytes, image.width, image.height, 4, image.rgba.data(),
                               image.width * 4) == 0) {
        bytes.clear();
    }
    return bytes;
}

bool writePng(const std::string& path, const Image& image) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    if (bytes.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failing close can lose buffered data, so it counts as a failure too.
    return std::fclose(file) == 0 && written;
}

}  // namespace os
