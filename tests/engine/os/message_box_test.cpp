#include "engine/os/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Boxes break long texts into lines a 1024-pixel screen holds: at spaces, and a long path after
// one of its '/'.
TEST(MessageBox, LongTextsAreBrokenIntoLinesOfAtMostTheColumns) {
    struct Case {
        std::string text;
        std::size_t columns;
        std::string lines;
    };
    const Case cases[] = {
        {"short text", 20, "short text"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"kept\nbreaks stay", 40, "kept\nbreaks stay"},
        {"see /home/rowan/.local/share/game/players.xml now", 16, "see\n/home/rowan/\n.local/share/\ngame/players.xml\nnow"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
        {"caf\xc3\xa9 caf\xc3\xa9", 4, "caf\xc3\xa9\ncaf\xc3\xa9"},  // a letter of two bytes counts once
        {"no limit", 0, "no limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(os::wrapMessageText(c.text, c.columns), c.lines);
    }

    const std::string damaged(700, 'x');
    std::string wrapped = os::wrapMessageText("players.xml is damaged: " + damaged + " and kept", os::kMessageColumns);
    std::size_t longest = 0;
    for (std::size_t start = 0; start <= wrapped.size();) {
        const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    EXPECT_LE(longest, os::kMessageColumns);
}

}  // namespace
