#pragma once
// Modal message boxes with an OK button.

#include <string>

namespace os {

enum class MessageBoxIcon { information, warning, error };

// Always writes the caption and the text to stderr. Then shows a modal box, captioned and with an
// OK button, when a display is present and QUELMAR_NO_DIALOGS is not set, so a headless run never
// blocks. The parent is the native window (an SDL window) the box belongs to, or null; it is only
// used on the main thread, and off the main thread a box is shown only once the main thread has
// started the video system. Texts are UTF-8.
void showMessageBox(const std::string& caption, const std::string& text, void* parentWindow,
                    MessageBoxIcon icon = MessageBoxIcon::error);

}  // namespace os
