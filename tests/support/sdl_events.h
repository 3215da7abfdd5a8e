#pragma once
// Pushes SDL events into the event queue, filled the way SDL fills real ones, so the window layer
// and the input state see them exactly like events from a keyboard, a mouse or the desktop.
// Only for test folders that link SDL.

#include <SDL.h>

#include <cstdint>

namespace test {

inline std::uint32_t windowIdOf(void* nativeWindow) {
    return SDL_GetWindowID(static_cast<SDL_Window*>(nativeWindow));
}

inline void pushKey(void* nativeWindow, bool down, SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE,
                    bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = windowIdOf(nativeWindow);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

inline void pushMouseMove(void* nativeWindow, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = windowIdOf(nativeWindow);
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

inline void pushButton(void* nativeWindow, bool down, std::uint8_t button, int x = 0, int y = 0) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = SDL_GetTicks();
    event.button.windowID = windowIdOf(nativeWindow);
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

inline void pushWindowEvent(void* nativeWindow, SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.timestamp = SDL_GetTicks();
    event.window.windowID = windowIdOf(nativeWindow);
    event.window.event = static_cast<std::uint8_t>(id);
    SDL_PushEvent(&event);
}

inline void pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

}  // namespace test
