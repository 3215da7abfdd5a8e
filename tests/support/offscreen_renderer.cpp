/*
 * Starts the real renderer on a window of its own and reads each captured frame back into a buffer
 * of RGBA bytes, which at() and image() index.
 */
#include "offscreen_renderer.h"

#include <gtest/gtest.h>

namespace test {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

void OffscreenRenderer::open(const std::string& title, int width, int height) {
    // Any earlier window and renderer go first, so the renderer can be reopened at a new size.
    close();
    window_ = os::Window::create(title, width, height, false);
    ASSERT_NE(window_, nullptr) << os::lastError();
    renderer_ = std::make_unique<QEL::JC_RENDERER>();
    ASSERT_EQ(renderer_->start(window_->nativeHandle(), 0.1f, 0.0f), 1);
    width_ = width;
    height_ = height;
}

void OffscreenRenderer::close() {
    renderer_.reset();
    window_.reset();
}

void OffscreenRenderer::capture() {
    renderer_->flush();
    // Four bytes per pixel, zeroed and sized to the window before the read.
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    ASSERT_TRUE(renderer_->device()->readPixels(0, 0, width_, height_, pixels_.data()));
}

Rgb OffscreenRenderer::at(int x, int y) const {
    // Rows one after another, 4 bytes per pixel: in a frame 100 pixels wide, (3, 2) starts at (2 *
    // 100 + 3) * 4 = 812. Alpha, at i + 3, is left out.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

os::Image OffscreenRenderer::image() const {
    os::Image image;
    image.width = width_;
    image.height = height_;
    image.rgba = pixels_;
    return image;
}

}  // namespace test
