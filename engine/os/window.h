#pragma once
// The application window: one SDL window with an OpenGL 3.3 core-profile context.

#include <memory>
#include <string>

namespace os {

class Window {
public:
    // Creates a window whose client area is width x height, windowed and centred on the desktop, or
    // full screen on the desktop, with an OpenGL 3.3 core-profile context (depth 24, stencil 8,
    // double-buffered) made current on the calling thread; a swap interval of 1 is asked for. Null
    // when it cannot; lastError() then says why. The title is UTF-8.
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

private:
    struct State;
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Why the last failing call of this layer failed.
std::string lastError();

}  // namespace os
