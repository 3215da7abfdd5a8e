#include "engine/os/window.h"

#include <SDL.h>
#include <signal.h>

#include <bitset>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/os/image.h"

namespace os {

namespace {

std::string gLastError;
int gCursorCount = 0;

void fail(const std::string& what) {
    gLastError = what + ": " + SDL_GetError();
}

// SDL turns SIGINT and SIGTERM into a quit event, so that the game saves and ends as when its
// window is closed. A hang-up (the terminal closed, a logout) takes the same road: the handler
// only notes it, and the next look at the event queue puts the quit event there.
volatile std::sig_atomic_t gHangUp = 0;

void onHangUp(int) {
    gHangUp = 1;
}

void catchHangUp() {
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
        return;  // ignored (started under nohup) or handled by someone else: left so
    }
    struct sigaction action {};
    action.sa_handler = &onHangUp;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

void queueQuitOnHangUp() {
    if (gHangUp != 0) {
        gHangUp = 0;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

// The video system and the GL library stay loaded once started: unloading the GL driver and loading
// it again for every window is slow, and the driver's own allocations would be lost track of.
bool startVideo() {
    static bool started = false;
    if (started) {
        return true;
    }
    // Closing the window is a request to the application, never a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return false;
    }
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    started = true;
    catchHangUp();
    return true;
}

// Virtual-key codes. Letters and digits are their upper-case characters.
constexpr std::int32_t kKeyBackspace = 8;
constexpr std::int32_t kKeyTab = 9;
constexpr std::int32_t kKeyEnter = 13;
constexpr std::int32_t kKeyShift = 16;
constexpr std::int32_t kKeyControl = 17;
constexpr std::int32_t kKeyPause = 19;
constexpr std::int32_t kKeyCapsLock = 20;
constexpr std::int32_t kKeyEscape = 27;
constexpr std::int32_t kKeySpace = 32;
constexpr std::int32_t kKeyPageUp = 33;
constexpr std::int32_t kKeyPageDown = 34;
constexpr std::int32_t kKeyEnd = 35;
constexpr std::int32_t kKeyHome = 36;
constexpr std::int32_t kKeyLeft = 37;
constexpr std::int32_t kKeyUp = 38;
constexpr std::int32_t kKeyRight = 39;
constexpr std::int32_t kKeyDown = 40;
constexpr std::int32_t kKeyInsert = 45;
constexpr std::int32_t kKeyDelete = 46;
constexpr std::int32_t kKeyPad0 = 0x60;
constexpr std::int32_t kKeyPadMultiply = 0x6A;
constexpr std::int32_t kKeyPadAdd = 0x6B;
constexpr std::int32_t kKeyPadSubtract = 0x6D;
constexpr std::int32_t kKeyPadDecimal = 0x6E;
constexpr std::int32_t kKeyPadDivide = 0x6F;
constexpr std::int32_t kKeyF1 = 0x70;
constexpr std::int32_t kKeyF10 = 0x79;
constexpr std::int32_t kKeyPrintScreen = 0x2C;
constexpr std::int32_t kKeyLeftSystem = 0x5B;
constexpr std::int32_t kKeyRightSystem = 0x5C;
constexpr std::int32_t kKeyMenu = 0x5D;
constexpr std::int32_t kKeyNumLock = 0x90;
constexpr std::int32_t kKeyScrollLock = 0x91;
constexpr std::int32_t kKeyIsoExtra = 0xE2;

struct KeyEntry {
    SDL_Keycode sdl;
    std::int32_t virtualKey;
    char32_t character;  // the unshifted character the key types, 0 for none
};

// The one table from SDL keys to virtual-key codes and typed characters.
const std::unordered_map<SDL_Keycode, KeyEntry>& keyTable() {
    static const std::unordered_map<SDL_Keycode, KeyEntry> table = [] {
        std::unordered_map<SDL_Keycode, KeyEntry> t;
        auto add = [&t](SDL_Keycode sdl, std::int32_t virtualKey, char32_t character) {
            t.emplace(sdl, KeyEntry{sdl, virtualKey, character});
        };
        for (int i = 0; i < 26; ++i) {
            add(SDLK_a + i, 'A' + i, U'a' + static_cast<char32_t>(i));
        }
        for (int i = 0; i < 10; ++i) {
            add(SDLK_0 + i, '0' + i, U'0' + static_cast<char32_t>(i));
        }
        add(SDLK_BACKSPACE, kKeyBackspace, 0);
        add(SDLK_TAB, kKeyTab, U'\t');
        add(SDLK_RETURN, kKeyEnter, 0);
        add(SDLK_KP_ENTER, kKeyEnter, 0);
        add(SDLK_LSHIFT, kKeyShift, 0);
        add(SDLK_RSHIFT, kKeyShift, 0);
        add(SDLK_LCTRL, kKeyControl, 0);
        add(SDLK_RCTRL, kKeyControl, 0);
        add(SDLK_PAUSE, kKeyPause, 0);
        add(SDLK_CAPSLOCK, kKeyCapsLock, 0);
        add(SDLK_ESCAPE, kKeyEscape, 0);
        add(SDLK_SPACE, kKeySpace, U' ');
        add(SDLK_PAGEUP, kKeyPageUp, 0);
        add(SDLK_PAGEDOWN, kKeyPageDown, 0);
        add(SDLK_END, kKeyEnd, 0);
        add(SDLK_HOME, kKeyHome, 0);
        add(SDLK_LEFT, kKeyLeft, 0);
        add(SDLK_UP, kKeyUp, 0);
        add(SDLK_RIGHT, kKeyRight, 0);
        add(SDLK_DOWN, kKeyDown, 0);
        add(SDLK_INSERT, kKeyInsert, 0);
        add(SDLK_DELETE, kKeyDelete, 0);
        add(SDLK_KP_0, kKeyPad0, U'0');
        for (int i = 1; i < 10; ++i) {
            add(SDLK_KP_1 + (i - 1), kKeyPad0 + i, U'0' + static_cast<char32_t>(i));
        }
        add(SDLK_KP_MULTIPLY, kKeyPadMultiply, U'*');
        add(SDLK_KP_PLUS, kKeyPadAdd, U'+');
        add(SDLK_KP_MINUS, kKeyPadSubtract, U'-');
        add(SDLK_KP_PERIOD, kKeyPadDecimal, U'.');
        add(SDLK_KP_DIVIDE, kKeyPadDivide, U'/');
        for (int i = 0; i < 12; ++i) {
            add(SDLK_F1 + i, kKeyF1 + i, 0);
        }
        add(SDLK_SEMICOLON, 0xBA, U';');
        add(SDLK_EQUALS, 0xBB, U'=');
        add(SDLK_COMMA, 0xBC, U',');
        add(SDLK_MINUS, 0xBD, U'-');
        add(SDLK_PERIOD, 0xBE, U'.');
        add(SDLK_SLASH, 0xBF, U'/');
        add(SDLK_BACKQUOTE, 0xC0, U'`');
        add(SDLK_LEFTBRACKET, 0xDB, U'[');
        add(SDLK_BACKSLASH, 0xDC, U'\\');
        add(SDLK_RIGHTBRACKET, 0xDD, U']');
        add(SDLK_QUOTE, 0xDE, U'\'');
        add(SDLK_PRINTSCREEN, kKeyPrintScreen, 0);
        add(SDLK_LGUI, kKeyLeftSystem, 0);
        add(SDLK_RGUI, kKeyRightSystem, 0);
        add(SDLK_APPLICATION, kKeyMenu, 0);
        add(SDLK_NUMLOCKCLEAR, kKeyNumLock, 0);
        add(SDLK_SCROLLLOCK, kKeyScrollLock, 0);
        return t;
    }();
    return table;
}

// The keys of the character block by their position on the keyboard (the scancode), with the
// virtual key and character of the key at that place on a US layout. A layout whose key symbol
// has no entry above (the digit row of a French layout types "&", "\u00e9", ...) still gives
// every key its virtual key this way.
const std::unordered_map<SDL_Scancode, KeyEntry>& positionTable() {
    static const std::unordered_map<SDL_Scancode, KeyEntry> table = [] {
        std::unordered_map<SDL_Scancode, KeyEntry> t;
        auto add = [&t](SDL_Scancode position, SDL_Keycode usSymbol) {
            t.emplace(position, keyTable().at(usSymbol));
        };
        for (int i = 0; i < 26; ++i) {
            add(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), SDLK_a + i);
        }
        for (int i = 0; i < 9; ++i) {
            add(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), SDLK_1 + i);
        }
        add(SDL_SCANCODE_0, SDLK_0);
        add(SDL_SCANCODE_MINUS, SDLK_MINUS);
        add(SDL_SCANCODE_EQUALS, SDLK_EQUALS);
        add(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET);
        add(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET);
        add(SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH);
        add(SDL_SCANCODE_NONUSHASH, SDLK_BACKSLASH);
        add(SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON);
        add(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE);
        add(SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE);
        add(SDL_SCANCODE_COMMA, SDLK_COMMA);
        add(SDL_SCANCODE_PERIOD, SDLK_PERIOD);
        add(SDL_SCANCODE_SLASH, SDLK_SLASH);
        // The extra key of ISO keyboards, beside the left shift.
        t.emplace(SDL_SCANCODE_NONUSBACKSLASH, KeyEntry{SDLK_LESS, kKeyIsoExtra, U'<'});
        return t;
    }();
    return table;
}

bool isDigitRow(SDL_Scancode position) {
    return position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_0;
}

// A key symbol that is a character a key can type (not a control character, not a key without
// a character).
bool isPrintable(SDL_Keycode symbol) {
    return symbol >= 0x20 && symbol != 0x7F && (symbol & SDLK_SCANCODE_MASK) == 0;
}

// The key's virtual key and character: by its symbol on the current layout, else by its
// position. The digit row always goes by position, so its keys are the digits on every layout,
// as letters are the letters the layout puts there. A key found by its position types the
// character its symbol stands for, or nothing (a dead accent key). False for keys that have
// neither (media keys and the like).
bool lookUpKey(const SDL_Keysym& key, KeyEntry& entry) {
    if (!isDigitRow(key.scancode)) {
        const auto bySymbol = keyTable().find(key.sym);
        if (bySymbol != keyTable().end()) {
            entry = bySymbol->second;
            return true;
        }
    }
    const auto byPosition = positionTable().find(key.scancode);
    if (byPosition == positionTable().end()) {
        return false;
    }
    entry = byPosition->second;
    entry.character = isPrintable(key.sym) ? static_cast<char32_t>(key.sym) : 0;
    return true;
}

bool isAltKey(SDL_Keycode key) {
    return key == SDLK_LALT || key == SDLK_RALT;
}

}  // namespace

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Keys whose press was delivered and whose release was not yet.
    std::bitset<256> delivered;
    // A focus loss was delivered and no focus gain since: a minimise then adds nothing.
    bool focusLost = false;
    // The confinement asked for; SDL applies it while the window has the focus.
    bool cursorConfined = false;
    bool iconSet = false;

    bool translate(const SDL_Event& in, WindowEvent& out);
    bool translateKey(const SDL_KeyboardEvent& key, WindowEvent& out);
};

bool Window::State::translateKey(const SDL_KeyboardEvent& key, WindowEvent& out) {
    const bool down = key.type == SDL_KEYDOWN;
    if (isAltKey(key.keysym.sym)) {
        return false;
    }
    KeyEntry entry{};
    if (!lookUpKey(key.keysym, entry)) {
        return false;
    }
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0;
    if (entry.virtualKey == kKeyF10) {
        return false;
    }
    if (down) {
        if (altHeld) {
            return false;
        }
        const bool capsLock = (key.keysym.mod & KMOD_CAPS) != 0;
        const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0 || entry.virtualKey == kKeyShift;
        out.type = WindowEvent::Type::keyDown;
        out.key = entry.virtualKey;
        out.upperCase = capsLock != shift;
        out.character = out.upperCase ? upperCaseLetter(entry.character) : entry.character;
        delivered.set(static_cast<std::size_t>(entry.virtualKey));
        return true;
    }
    if (altHeld && !delivered.test(static_cast<std::size_t>(entry.virtualKey))) {
        return false;
    }
    delivered.reset(static_cast<std::size_t>(entry.virtualKey));
    out.type = WindowEvent::Type::keyUp;
    out.key = entry.virtualKey;
    return true;
}

bool Window::State::translate(const SDL_Event& in, WindowEvent& out) {
    out = WindowEvent{};
    switch (in.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return translateKey(in.key, out);
    case SDL_MOUSEMOTION:
        out.type = WindowEvent::Type::mouseMove;
        out.x = in.motion.x;
        out.y = in.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        switch (in.button.button) {
        case SDL_BUTTON_LEFT:
            out.key = 1;
            break;
        case SDL_BUTTON_RIGHT:
            out.key = 2;
            break;
        case SDL_BUTTON_MIDDLE:
            out.key = 4;
            break;
        default:
            return false;
        }
        out.type = in.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::buttonDown : WindowEvent::Type::buttonUp;
        return true;
    case SDL_WINDOWEVENT:
        switch (in.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focusLost = false;
            out.type = WindowEvent::Type::focusGained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (in.window.event == SDL_WINDOWEVENT_MINIMIZED && focusLost) {
                return false;
            }
            focusLost = true;
            out.type = WindowEvent::Type::focusLost;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out.type = WindowEvent::Type::closeRequest;
            return true;
        default:
            return false;
        }
    case SDL_QUIT:
        out.type = WindowEvent::Type::closeRequest;
        return true;
    default:
        return false;
    }
}

std::unique_ptr<Window> Window::create(const std::string& titleUtf8, int clientWidth, int clientHeight,
                                       bool fullScreen) {
    if (!startVideo()) {
        fail("the video system could not be started");
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window(std::make_unique<State>()));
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
    // Typed characters come with the key presses; no text-input events or input method.
    SDL_StopTextInput();
    SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    // Without the icon file the window keeps the desktop's default icon.
    const std::string icon = windowIconPath();
    std::error_code error;
    if (std::filesystem::exists(icon, error)) {
        result->setIcon(icon);
    }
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

bool Window::pollEvent(WindowEvent& event) {
    queueQuitOnHangUp();
    SDL_Event in;
    while (SDL_PollEvent(&in) != 0) {
        if (state_->translate(in, event)) {
            return true;
        }
    }
    return false;
}

void Window::setTitle(const std::string& titleUtf8) {
    SDL_SetWindowTitle(state_->window, titleUtf8.c_str());
}

void Window::setFullScreen(bool fullScreen, int clientWidth, int clientHeight) {
    if (fullScreen) {
        if (SDL_SetWindowFullscreen(state_->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            fail("full screen could not be set");
        }
        return;
    }
    if (SDL_SetWindowFullscreen(state_->window, 0) != 0) {
        fail("the window could not leave full screen");
    }
    SDL_SetWindowSize(state_->window, clientWidth, clientHeight);
    SDL_SetWindowPosition(state_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool Window::isFullScreen() const {
    return (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::setFrame(const WindowFrame& frame) {
    SDL_SetWindowBordered(state_->window, frame.caption ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(state_->window, frame.resizable ? SDL_TRUE : SDL_FALSE);
}

void Window::confineCursor(bool on) {
    state_->cursorConfined = on;
    SDL_SetWindowMouseGrab(state_->window, on ? SDL_TRUE : SDL_FALSE);
}

bool Window::isCursorConfined() const {
    return state_->cursorConfined;
}

void Window::setAlwaysOnTop(bool on) {
    SDL_SetWindowAlwaysOnTop(state_->window, on ? SDL_TRUE : SDL_FALSE);
}

bool Window::setIcon(const std::string& imagePath) {
    Image image;
    if (!decodeImageFile(imagePath, image)) {
        gLastError = "the icon " + imagePath + " could not be read";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        fail("the icon could not be made");
        return false;
    }
    SDL_SetWindowIcon(state_->window, surface);  // the window keeps its own copy
    SDL_FreeSurface(surface);
    state_->iconSet = true;
    return true;
}

bool Window::hasIcon() const {
    return state_->iconSet;
}

std::string windowIconPath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path(error) : program.parent_path();
    return (folder / "Resources/data/share/image/window/icon.png").string();
}

bool desktopSize(int& width, int& height) {
    if (!startVideo()) {
        fail("the video system could not be started");
        return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        fail("the desktop size is unknown");
        return false;
    }
    width = mode.w;
    height = mode.h;
    return true;
}

int showCursor(bool show) {
    gCursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(gCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return gCursorCount;
}

char32_t upperCaseLetter(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return c - 0x20;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {  // Latin-1 letters
        return c - 0x20;
    }
    if (c >= 0x430 && c <= 0x44F) {  // Cyrillic а to я
        return c - 0x20;
    }
    if (c >= 0x450 && c <= 0x45F) {  // Cyrillic ѐ to џ
        return c - 0x50;
    }
    return c;
}

std::int32_t virtualKeyOf(std::int32_t sdlKeyCode) {
    const auto found = keyTable().find(sdlKeyCode);
    return found != keyTable().end() ? found->second.virtualKey : 0;
}

std::string lastError() {
    return gLastError;
}

}  // namespace os
