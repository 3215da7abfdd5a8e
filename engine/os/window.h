#pragma once
// The application window: one SDL window with an OpenGL 3.3 core-profile context, its events
// translated for the engine (keys as Windows virtual-key codes), the desktop size and the system
// cursor.

#include <cstdint>
#include <memory>
#include <string>

namespace os {

// One input or window event, as the engine sees it.
struct WindowEvent {
    enum class Type {
        keyDown,       // key: virtual-key code; character and upperCase are set
        keyUp,         // key: virtual-key code
        mouseMove,     // x, y: client pixels
        buttonDown,    // key: 1 left, 2 right, 4 middle
        buttonUp,      // key: 1 left, 2 right, 4 middle
        focusGained,
        focusLost,     // also when the window is minimised without losing the focus first
        closeRequest,  // the window stays open
    };
    Type type = Type::keyDown;
    std::int32_t key = 0;
    // Key down: the character the key types, 0 for none. It is the key's unshifted character on
    // the current layout, a letter upper-cased when upperCase is set; shifted symbols never appear.
    char32_t character = 0;
    // Key down: caps lock is on exclusive-or shift is held, both as the event itself says.
    bool upperCase = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The window's decoration. Options without a counterpart here (the minimise and maximise boxes)
// are the callers' to keep.
struct WindowFrame {
    bool caption = true;    // title bar and border
    bool resizable = false;
};

class Window {
public:
    // Creates a window whose client area is width x height, windowed and centred on the desktop, or
    // full screen on the desktop, with an OpenGL 3.3 core-profile context (depth 24, stencil 8,
    // double-buffered) made current on the calling thread; a swap interval of 1 is asked for. Null
    // when it cannot; lastError() then says why. The title is UTF-8. The window is shown, with the
    // shipped icon (windowIconPath()) when that file is there.
    static std::unique_ptr<Window> create(const std::string& titleUtf8, int clientWidth, int clientHeight,
                                          bool fullScreen);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Presents the back buffer.
    void swapBuffers();
    // The back buffer's size in pixels.
    int drawableWidth() const;
    int drawableHeight() const;
    // The SDL window, for message boxes.
    void* nativeHandle() const;

    // Takes the next waiting event that concerns the engine; false when none is left. Events the
    // engine has no use for are dropped on the way. A key's virtual key comes from the symbol the
    // layout gives it, or from its position where the symbol has none (and always for the digit
    // row), so every key of the keyboard is delivered whatever the layout. Alt and F10, and keys
    // pressed while Alt is held, are not delivered (the system keeps them); a key's release is
    // delivered whenever its press was, or without Alt.
    bool pollEvent(WindowEvent& event);

    void setTitle(const std::string& titleUtf8);
    // Full screen on the whole desktop, or windowed with that client size, centred on the desktop.
    void setFullScreen(bool fullScreen, int clientWidth, int clientHeight);
    bool isFullScreen() const;
    void setFrame(const WindowFrame& frame);
    // Keeps the system cursor inside the window while on (applied while the window has the focus).
    void confineCursor(bool on);
    // The confinement last asked for.
    bool isCursorConfined() const;
    // Keeps the window above the others while on.
    void setAlwaysOnTop(bool on);
    // Sets the window's icon from an image file (PNG, JPEG, BMP or TGA). False, the icon as it
    // was, when the file cannot be read as an image.
    bool setIcon(const std::string& imagePath);
    // Whether an icon has been set on the window.
    bool hasIcon() const;

private:
    struct State;
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The window icon the content build ships: Resources/data/share/image/window/icon.png in the
// folder of the running program, which is the folder the game is started from.
std::string windowIconPath();

// The primary display's desktop size in pixels; false (sizes untouched) when the video system
// cannot be started.
bool desktopSize(int& width, int& height);

// Shows (true) or hides (false) the system cursor by one step and returns the new display count:
// the count starts at 0, every show adds one and every hide takes one away, and the cursor is
// visible while the count is 0 or more.
int showCursor(bool show);

// The upper-case letter of a lower-case one (Latin and Cyrillic letters); any other character as
// it is. Independent of the locale.
char32_t upperCaseLetter(char32_t character);

// The virtual-key code of an SDL key code; 0 when the key has none.
std::int32_t virtualKeyOf(std::int32_t sdlKeyCode);

// Why the last failing call of this layer failed.
std::string lastError();

}  // namespace os
