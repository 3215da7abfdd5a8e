#pragma once
// The real renderer on an offscreen window, and the frame read back as pixels.

#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/platform/renderer.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test {

// One pixel of a read-back frame; gtest prints it as "(r, g, b)".
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

// A window of the size (offscreen under the tests' video driver) with a renderer started on it,
// and the last frame captured from it. Opening reports its failures as fatal test failures: wrap
// it in ASSERT_NO_FATAL_FAILURE.
class OffscreenRenderer {
public:
    OffscreenRenderer() = default;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;
    ~OffscreenRenderer() { close(); }

    void open(const std::string& title, int width, int height);
    // The renderer first, then its window.
    void close();

    QEL::JC_RENDERER* renderer() const { return renderer_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Flushes the pending draws and reads the whole window, rows from the top (before the frame
    // ends, while it is still in the back buffer).
    void capture();
    Rgb at(int x, int y) const;
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The captured frame as an RGBA image.
    os::Image image() const;

private:
    std::unique_ptr<os::Window> window_;
    std::unique_ptr<QEL::JC_RENDERER> renderer_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace test
