/*
 * Implements the RGBA Image's fill constructor and its PNG conversions through stb_image. Encoding
 * collects stb's output chunks into a string, writing goes through writeFile, and reading always
 * decodes to four channels.
 */
#include "tools/common/png.h"

#include "tools/common/files.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace tools {

// rgba packs red in the top byte and alpha in the lowest, so 0xFFFFFF00 is white with zero alpha.
Image::Image(int w, int h, std::uint32_t rgba) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
}

std::string encodePng(const Image& image) {
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (image.width <= 0 || image.height <= 0 ||
        !stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        throw ToolError("cannot encode a PNG image");
    }
    return bytes;
}

void writePng(const std::filesystem::path& path, const Image& image) { writeFile(path, encodePng(image)); }

Image readPng(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &width, &height, &channels, 4);
    if (data == nullptr) throw ToolError("cannot decode " + path.string());
    Image image(width, height);
    // The pixels are copied into the Image's vector, so the stb buffer can be freed at once.
    image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return image;
}

}  // namespace tools
