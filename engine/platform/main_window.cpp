/*
 * Keeps the main window's mode and decoration, mirrors them onto the os::Window, and turns window
 * events into input state and engine callbacks. create() makes the window and then applies the
 * style and the mode; setMode() records the new size and flags, switches the window between full
 * screen and windowed, and recomputes the full-screen scale. pumpMessages() drains the pending
 * events, mapping mouse points through toDesignPoint() with that scale and offset.
 */
#include "engine/platform/main_window.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/text.h"
#include "engine/os/window.h"
#include "engine/platform/input.h"

namespace QEL {

JC_MAIN_WINDOW::JC_MAIN_WINDOW() {
    int desktopWidth = 0;
    int desktopHeight = 0;
    // On failure the desktop size stays 0 by 0; computeScale then yields a scale of 0, which
    // toDesignPoint treats as no mapping.
    if (!os::desktopSize(desktopWidth, desktopHeight)) {
        std::fprintf(stderr, "The desktop size is unknown (%s).\n", os::lastError().c_str());
    }
    gEngineCallbacks.desktopWidth = desktopWidth;
    gEngineCallbacks.desktopHeight = desktopHeight;
}

JC_MAIN_WINDOW::~JC_MAIN_WINDOW() = default;

std::int32_t JC_MAIN_WINDOW::create(const std::string& title) {
    // No window of ours exists yet, so nothing confines the cursor.
    cursorConfinedBefore = false;
    // Uses the size and full-screen flag already stored on the object.
    window_ = os::Window::create(title, width, height, fullScreen);
    if (window_ == nullptr) {
        std::fprintf(stderr, "The window could not be created (%s).\n", os::lastError().c_str());
        return -1;
    }
    applyWindowStyle();
    setMode(width, height, fullScreen, stretch);
    return 1;
}

void JC_MAIN_WINDOW::applyWindowStyle() {
    if (fullScreen) {
        return;
    }
    exStyle = 0;
    if (captionOn) {
        style = kStyleVisible | kStyleCaption | kStyleSystemMenu | kStyleSizable | kStyleMinimizeBox |
                kStyleMaximizeBox;
        if (!minimizeBox) {
            style &= ~kStyleMinimizeBox;
        }
        if (!maximizeBox) {
            style &= ~kStyleMaximizeBox;
        }
        if (!sizable) {
            style &= ~kStyleSizable;
        }
    } else {
        // Without a caption the frame has neither title bar nor resizing; the minimise and
        // maximise bits stay in style only for callers to keep.
        style = kStyleVisible | kStyleSystemMenu | kStyleMinimizeBox | kStyleMaximizeBox;
    }
    if (window_ != nullptr) {
        // Only the caption and sizable bits reach the window; os::WindowFrame has no counterpart
        // for the others.
        window_->setFrame(os::WindowFrame{(style & kStyleCaption) != 0, (style & kStyleSizable) != 0});
    }
}

void JC_MAIN_WINDOW::setMode(std::int32_t newWidth, std::int32_t newHeight, bool newFullScreen, bool newStretch) {
    width = newWidth;
    height = newHeight;
    fullScreen = newFullScreen;
    stretch = newStretch;
    if (fullScreen) {
        style = kStylePopup;
        exStyle = kExStyleTopmost;
        if (window_ != nullptr) {
            window_->setFullScreen(true, width, height);
            window_->setAlwaysOnTop(true);
        }
    } else {
        applyWindowStyle();
        if (window_ != nullptr) {
            // Leaving full screen drops the topmost state and restores the confinement held in
            // cursorConfinedBefore.
            window_->setAlwaysOnTop(false);
            window_->setFullScreen(false, width, height);
            window_->confineCursor(cursorConfinedBefore);
        }
    }
    computeScale();
}

void JC_MAIN_WINDOW::computeScale() {
    // Windowed, the scale and offsets keep their old values; toDesignPoint ignores them outside
    // full screen.
    if (!fullScreen) {
        return;
    }
    const std::int32_t desktopWidth = gEngineCallbacks.desktopWidth;
    const std::int32_t desktopHeight = gEngineCallbacks.desktopHeight;
    if ((width == desktopWidth && height == desktopHeight) || width <= 0 || height <= 0) {
        scale = 1.0f;
        offsetX = 0.0f;
        offsetY = 0.0f;
        if (window_ != nullptr) {
            window_->confineCursor(cursorConfinedBefore);
        }
        return;
    }
    // Letterboxing: for a 1920 by 1080 desktop and an 800 by 600 design, scale is min(2.4, 1.8) =
    // 1.8, offsetX is (1920 - 1440) / 2 = 240 and offsetY is 0.
    scale = std::min(static_cast<float>(desktopWidth) / static_cast<float>(width),
                     static_cast<float>(desktopHeight) / static_cast<float>(height));
    offsetX = (static_cast<float>(desktopWidth) - static_cast<float>(width) * scale) * 0.5f;
    offsetY = (static_cast<float>(desktopHeight) - static_cast<float>(height) * scale) * 0.5f;
}

JS_POINT JC_MAIN_WINDOW::toDesignPoint(std::int32_t x, std::int32_t y) const {
    JS_POINT point{x, y};
    // Only a stretched full-screen picture is mapped; with the example scale, desktop x 1000
    // becomes (1000 - 240) / 1.8 = 422 after truncation, and points in the side bars come out
    // negative or beyond the design width.
    if (fullScreen && stretch && scale > 0.0f) {
        point.x = static_cast<std::int32_t>((static_cast<float>(x) - offsetX) / scale);
        point.y = static_cast<std::int32_t>((static_cast<float>(y) - offsetY) / scale);
    }
    return point;
}

void JC_MAIN_WINDOW::setCaption(const std::wstring& caption) {
    if (window_ != nullptr) {
        window_->setTitle(wideToUtf8(caption));
    }
}

void* JC_MAIN_WINDOW::nativeHandle() const {
    return window_ != nullptr ? window_->nativeHandle() : nullptr;
}

void pumpMessages() {
    os::WindowEvent event;
    // The window and the input state are looked up again for every event: a callback may take
    // them down.
    while (gEngineObjects.mainWindow != nullptr && gEngineObjects.mainWindow->window() != nullptr &&
           gEngineObjects.mainWindow->window()->pollEvent(event)) {
        JC_INPUT* input = gEngineObjects.input;
        switch (event.type) {
        case os::WindowEvent::Type::keyDown:
            if (input != nullptr) {
                // Set from this event before onKeyDown so the typed character is upper-cased by
                // the state of this very press.
                input->keys[JC_INPUT::kUpperCaseEntry] = event.upperCase ? 1 : 0;
                input->onKeyDown(event.key, event.character);
            } else {
                invokeKeyCallback(gEngineCallbacks.keyDown, event.key);
            }
            break;
        case os::WindowEvent::Type::buttonDown:
            if (input != nullptr) {
                // Buttons carry no character; their codes 1, 2 and 4 are counted in the key table
                // like keys.
                input->onKeyDown(event.key);
            } else {
                invokeKeyCallback(gEngineCallbacks.keyDown, event.key);
            }
            break;
        case os::WindowEvent::Type::keyUp:
        case os::WindowEvent::Type::buttonUp:
            if (input != nullptr) {
                input->onKeyUp(event.key);
            } else {
                invokeKeyCallback(gEngineCallbacks.keyUp, event.key);
            }
            break;
        case os::WindowEvent::Type::mouseMove: {
            // The point is converted even without an input object, but only the input object
            // stores it.
            const JS_POINT point = gEngineObjects.mainWindow->toDesignPoint(event.x, event.y);
            if (input != nullptr) {
                input->onMouseMove(point.x, point.y);
            } else {
                invokeCallback(gEngineCallbacks.mouseMove);
            }
            break;
        }
        case os::WindowEvent::Type::focusLost:
            // Focus and close events reach only the callbacks; the input table is not touched.
            invokeCallback(gEngineCallbacks.deactivate);
            break;
        case os::WindowEvent::Type::focusGained:
            invokeCallback(gEngineCallbacks.activate);
            break;
        case os::WindowEvent::Type::closeRequest:
            invokeCallback(gEngineCallbacks.close);
            break;
        }
    }
}

}  // namespace QEL
