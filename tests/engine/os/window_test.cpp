#include "engine/os/window.h"

#include <gtest/gtest.h>

namespace {

TEST(Window, CreatesAWindowWithAContextAndPresents) {
    auto window = os::Window::create("Quelmar \xC3\xA9", 1024, 768, false);
    ASSERT_NE(window, nullptr) << os::lastError();
    EXPECT_NE(window->nativeHandle(), nullptr);
    EXPECT_EQ(window->drawableWidth(), 1024);
    EXPECT_EQ(window->drawableHeight(), 768);
    window->swapBuffers();
    window->swapBuffers();
}

}  // namespace
