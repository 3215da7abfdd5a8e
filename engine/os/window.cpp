#include "engine/os/window.h"

#include <SDL.h>

namespace os {

namespace {

std::string gLastError;

// The video system and the GL library stay loaded once started: unloading the GL driver and loading
// it again for every window is slow, and the driver's own allocations would be lost track of.
bool startVideo() {
    static bool started = false;
    if (started) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    started = true;
    return true;
}

void fail(const std::string& what) {
    gLastError = what + ": " + SDL_GetError();
}

}  // namespace

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

std::unique_ptr<Window> Window::create(const std::string& titleUtf8, int clientWidth, int clientHeight,
                                       bool fullScreen) {
    auto state = std::make_unique<State>();
    if (!startVideo()) {
        fail("the video system could not be started");
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window(std::move(state)));
    State& s = *result->state_;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    s.window = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                clientHeight, flags);
    if (s.window == nullptr) {
        fail("the window could not be created");
        return nullptr;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (s.context == nullptr) {
        fail("no OpenGL 3.3 core context");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(s.window, s.context) != 0) {
        fail("the OpenGL context could not be made current");
        return nullptr;
    }
    SDL_GL_SetSwapInterval(1);
    return result;
}

Window::Window(std::unique_ptr<State> state) : state_(std::move(state)) {}

Window::~Window() {
    if (state_->context != nullptr) {
        SDL_GL_DeleteContext(state_->context);
    }
    if (state_->window != nullptr) {
        SDL_DestroyWindow(state_->window);
    }
}

void Window::swapBuffers() {
    SDL_GL_SwapWindow(state_->window);
}

int Window::drawableWidth() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return h;
}

void* Window::nativeHandle() const {
    return state_->window;
}

std::string lastError() {
    return gLastError;
}

}  // namespace os
