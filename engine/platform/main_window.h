#pragma once
// The main window: the 1024 x 768 design surface, windowed and centred on the desktop or full
// screen; in full screen the picture may be stretched to the desktop (letterboxed, aspect kept),
// and mouse points are then mapped back to design pixels. Also the message pump, which feeds the
// input state and turns window events into the engine's callbacks.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace os {
class Window;
}

namespace QEL {

class JC_MAIN_WINDOW {
public:
    // Style words of the window. Only the caption and the sizable frame change the window on this
    // platform; the rest is kept as the mode's record.
    static constexpr std::uint32_t kStyleVisible = 0x01;
    static constexpr std::uint32_t kStyleCaption = 0x02;
    static constexpr std::uint32_t kStyleSystemMenu = 0x04;
    static constexpr std::uint32_t kStyleSizable = 0x08;
    static constexpr std::uint32_t kStyleMinimizeBox = 0x10;
    static constexpr std::uint32_t kStyleMaximizeBox = 0x20;
    static constexpr std::uint32_t kStylePopup = 0x40;
    static constexpr std::uint32_t kExStyleTopmost = 0x01;

    // Reads the desktop size into slots 21 (width) and 20 (height); both 0 when it is unknown.
    JC_MAIN_WINDOW();
    // Closes the window on screen.
    ~JC_MAIN_WINDOW();
    JC_MAIN_WINDOW(const JC_MAIN_WINDOW&) = delete;
    JC_MAIN_WINDOW& operator=(const JC_MAIN_WINDOW&) = delete;

    // Creates the window on screen with the title (UTF-8) and a client area of the object's width
    // and height, applies the style and the object's mode and shows it. 1, or -1 (with the reason
    // on standard error) when no window can be made; the handle then stays null.
    std::int32_t create(const std::string& title);
    // Stores the four values and switches the window: full screen on the desktop and topmost, or
    // windowed with the style, the client size and centred, with the cursor confinement of before
    // the window existed. Then computeScale. Without a window only the values change.
    void setMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch);
    // Windowed only: the style from the four options (caption, sizable, minimise and maximise
    // boxes), set on the window.
    void applyWindowStyle();
    // Full screen only: scale 1 and no offsets when the size equals the desktop size (slots 21
    // and 20), else the largest scale that fits the desktop and offsets that centre the picture.
    void computeScale();

    // The design point under a client point: (p - offset) / scale truncated towards zero while full
    // screen and stretched, else the point itself.
    JS_POINT toDesignPoint(std::int32_t x, std::int32_t y) const;

    // The caption of the window.
    void setCaption(const std::wstring& caption);

    // The window on screen (the renderer draws into its GL context); null without one.
    os::Window* window() const { return window_.get(); }
    // The platform window, the parent of message boxes; null without one.
    void* nativeHandle() const;

    std::int32_t width = 1024;
    std::int32_t height = 768;
    bool fullScreen = false;
    std::string className = "QUELMAR";
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // Whether the cursor was confined before the window existed; restored when windowed.
    bool cursorConfinedBefore = false;
    bool captionOn = true;
    bool sizable = false;
    bool minimizeBox = true;
    bool maximizeBox = false;
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool stretch = false;

private:
    std::unique_ptr<os::Window> window_;
};

// Handles every waiting window event: keys and buttons feed the input state and call the key-down
// (slot 14) and key-up (slot 13) callbacks, mouse moves set the mouse point in design pixels and
// call slot 16; focus loss calls slot 12, focus gain slot 15, and a close request slot 10 (the
// window stays open). Nothing without a main window.
void pumpMessages();

}  // namespace QEL
