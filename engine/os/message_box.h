#pragma once
// Modal message boxes with an OK button.

#include <cstddef>
#include <string>

namespace os {

enum class MessageBoxIcon { information, warning, error };

// The longest line of a box, in characters: a box of such lines fits a 1024-pixel screen.
constexpr std::size_t kMessageColumns = 90;

// The UTF-8 text with its lines broken at spaces to at most `columns` characters (a longer word,
// such as a path, broken after a '/').
std::string wrapMessageText(const std::string& text, std::size_t columns);

// Always writes the caption and the text to stderr. Then shows a modal box, captioned and with an
// OK button, when a display is present and QUELMAR_NO_DIALOGS is not set, so a headless run never
// blocks. The parent is the native window (an SDL window) the box belongs to, or null; it is only
// used on the main thread, and off the main thread a box is shown only once the main thread has
// started the video system. Texts are UTF-8; the box breaks them into lines of at most
// kMessageColumns characters.
// The box waits for its OK in a process of its own (this program started again); an end signal
// (SIGINT, SIGTERM, SIGHUP, unless ignored) or, on the main thread, a quit or a close of the main
// window ends the wait at once and takes the box away. The signal then goes on to the handler it
// had before the box (the window system's quit), and the quit and close events stay queued: the
// caller goes on as after an OK, and the game ends as that request asks.
void showMessageBox(const std::string& caption, const std::string& text, void* parentWindow,
                    MessageBoxIcon icon = MessageBoxIcon::error);

}  // namespace os
