// Image decoding and the row-vector matrix helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/os/image.h"
#include "engine/os/matrix.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> bytes(1 << 16);
    bytes.resize(file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
    if (file != nullptr) {
        std::fclose(file);
    }
    return bytes;
}

TEST(Image, PngRoundTripKeepsStraightAlpha) {
    os::Image image;
    image.width = 3;
    image.height = 2;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::string path = ::testing::TempDir() + "image_test_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(os::writePng(path, image));

    os::Image fromFile;
    ASSERT_TRUE(os::decodeImageFile(path, fromFile));
    EXPECT_EQ(fromFile.width, 3);
    EXPECT_EQ(fromFile.height, 2);
    EXPECT_EQ(fromFile.rgba, image.rgba);

    const std::vector<std::uint8_t> bytes = readFile(path);
    os::Image fromMemory;
    ASSERT_TRUE(os::decodeImage(bytes.data(), bytes.size(), fromMemory));
    EXPECT_EQ(fromMemory.rgba, image.rgba);
    std::remove(path.c_str());

    // A truncated file, garbage, nothing and a missing file all fail and leave the image empty.
    EXPECT_FALSE(os::decodeImage(bytes.data(), bytes.size() / 2, fromMemory));
    EXPECT_EQ(fromMemory.width, 0);
    EXPECT_TRUE(fromMemory.rgba.empty());
    const char garbage[] = "GIF89a not really";
    EXPECT_FALSE(os::decodeImage(garbage, sizeof garbage, fromMemory));
    EXPECT_FALSE(os::decodeImage(nullptr, 0, fromMemory));
    EXPECT_FALSE(os::decodeImageFile(path, fromMemory));
}

TEST(Image, DecodesBmpAndTga) {
    // A 2 x 1 24-bit BMP: blue, then red (rows bottom-up, BGR, padded to 4 bytes).
    const std::vector<std::uint8_t> bmp = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                          // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,  // info header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                          //
        255, 0, 0, 0, 0, 255, 0, 0};                                             // pixels
    os::Image image;
    ASSERT_TRUE(os::decodeImage(bmp.data(), bmp.size(), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));

    // A 1 x 1 uncompressed 32-bit TGA (BGRA).
    const std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 30, 20, 10, 40};
    ASSERT_TRUE(os::decodeImage(tga.data(), tga.size(), image));
    EXPECT_EQ(image.rgba, (std::vector<std::uint8_t>{10, 20, 30, 40}));
}

TEST(Matrix, RowVectorConventions) {
    os::Matrix4 m;
    // Rotation about z turns +x towards +y; translation is applied after it in a product.
    os::Matrix4 rotation;
    os::Matrix4 move;
    os::matrixRotationZ(rotation, 3.14159265f / 2.0f);
    os::matrixTranslation(move, 10.0f, 0.0f, 0.0f);
    os::matrixMultiply(m, rotation, move);
    float x = 1.0f;
    float y = 0.0f;
    float z = 0.0f;
    os::transformPoint(m, x, y, z);
    EXPECT_NEAR(x, 10.0f, 1e-5f);
    EXPECT_NEAR(y, 1.0f, 1e-5f);

    // Yaw pi and roll pi flip y and z.
    os::matrixRotationYawPitchRoll(m, 3.14159265f, 0.0f, 3.14159265f);
    const float flip[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m[r][c], flip[r][c], 1e-6f) << r << "," << c;
        }
    }

    // Left-handed perspective: depth 0 at the near plane, 1 at the far one.
    os::matrixPerspectiveFovLH(m, 3.14159265f / 4.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(m[1][1], 1.0f / std::tan(3.14159265f / 8.0f), 1e-5f);
    EXPECT_NEAR(m[0][0], m[1][1] / 2.0f, 1e-5f);
    EXPECT_EQ(m[2][3], 1.0f);
    EXPECT_EQ(m[3][3], 0.0f);
    for (float depth : {1.0f, 101.0f}) {
        const float clipZ = depth * m[2][2] + m[3][2];
        EXPECT_NEAR(clipZ / depth, depth == 1.0f ? 0.0f : 1.0f, 1e-5f);
    }
}

}  // namespace
