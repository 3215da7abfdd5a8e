#include "engine/os/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string stderrOfWarningBox() {
    testing::internal::CaptureStderr();
    os::showMessageBox("Warning", "No sound device has been detected.", nullptr, os::MessageBoxIcon::warning);
    return testing::internal::GetCapturedStderr();
}

// Headless runs (QUELMAR_NO_DIALOGS, or no display) must never block: the message goes to stderr.
TEST(MessageBox, HeadlessWritesToStderrWithoutBlocking) {
    const std::string expected = "Warning: No sound device has been detected.\n";
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    EXPECT_EQ(stderrOfWarningBox(), expected);

    unsetenv("QUELMAR_NO_DIALOGS");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(stderrOfWarningBox(), expected);
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
}

}  // namespace
