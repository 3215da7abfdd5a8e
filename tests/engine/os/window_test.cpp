/*
 * Drives os::Window through SDL by pushing events onto SDL's queue and reading them back through
 * pollEvent, checking how keys, mouse buttons and window events become os::WindowEvent values. One
 * window is created for the suite and shared by every WindowTest case. Each case starts by
 * draining the queue, so leftovers cannot shift its event counts. Key cases compare the virtual
 * key, the typed character and the upper-case flag, both for the default layout and for one where
 * a key's position and symbol differ. Further tests cover full screen, titles, cursor confinement,
 * icons, the desktop size, the cursor display count and upper-casing letters.
 */
#include "engine/os/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/os/image.h"
#include "support/sdl_events.h"
#include "support/test_images.h"

namespace {

using Type = os::WindowEvent::Type;

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // release hands ownership to the raw static pointer, which TearDownTestSuite deletes; the
        // title includes non-ASCII UTF-8 bytes.
        window_ = os::Window::create("Quelmar \xC3\xA9", 1024, 768, false).release();
        ASSERT_NE(window_, nullptr) << os::lastError();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        // A failed creation leaves window_ null, and this check then fails each case instead of
        // dereferencing it.
        ASSERT_NE(window_, nullptr);
        // Discards events left over from a previous case, so each case counts only its own.
        drain();
    }

    // Keeps polling until pollEvent reports nothing more, returning the events in delivery order.
    static std::vector<os::WindowEvent> drain() {
        std::vector<os::WindowEvent> events;
        os::WindowEvent event;
        while (window_->pollEvent(event)) {
            events.push_back(event);
        }
        return events;
    }
    static void* native() { return window_->nativeHandle(); }

    static os::Window* window_;
};

os::Window* WindowTest::window_ = nullptr;

TEST_F(WindowTest, HasAContextOfTheClientSizeAndPresents) {
    EXPECT_NE(native(), nullptr);
    EXPECT_EQ(window_->drawableWidth(), 1024);
    EXPECT_EQ(window_->drawableHeight(), 768);
    window_->swapBuffers();
    window_->swapBuffers();
}

// One key press: the SDL keycode and modifiers to push, plus the virtual key, typed character and
// upper-case flag the keyDown must carry. A character of 0 means the key types nothing.
struct KeyCase {
    const char* name;
    SDL_Keycode sdl;
    std::uint16_t modifiers;
    std::int32_t virtualKey;
    char32_t character;
    bool upperCase;
};

TEST_F(WindowTest, KeyPressesCarryTheirVirtualKeyAndTypedCharacter) {
    // The expected values show that a letter's key is its upper-case letter whatever the
    // modifiers. upperCase is set when exactly one of shift and caps lock is active, counting a
    // shift key being pressed itself. Shift leaves digits and punctuation unshifted, and enter,
    // editing, navigation and function keys type no character.
    const KeyCase cases[] = {
        {"letter", SDLK_q, KMOD_NONE, 'Q', U'q', false},
        {"letter with shift", SDLK_q, KMOD_LSHIFT, 'Q', U'Q', true},
        {"letter with caps lock", SDLK_q, KMOD_CAPS, 'Q', U'Q', true},
        {"letter with caps lock and shift", SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 'Q', U'q', false},
        {"digit with shift types the digit", SDLK_7, KMOD_LSHIFT, '7', U'7', true},
        {"punctuation with shift stays unshifted", SDLK_SEMICOLON, KMOD_LSHIFT, 0xBA, U';', true},
        {"space", SDLK_SPACE, KMOD_NONE, 32, U' ', false},
        {"tab", SDLK_TAB, KMOD_NONE, 9, U'\t', false},
        {"keypad digit", SDLK_KP_5, KMOD_NUM, 0x65, U'5', false},
        {"keypad divide", SDLK_KP_DIVIDE, KMOD_NONE, 0x6F, U'/', false},
        {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, 13, 0, false},
        {"enter", SDLK_RETURN, KMOD_NONE, 13, 0, false},
        {"backspace", SDLK_BACKSPACE, KMOD_NONE, 8, 0, false},
        {"escape", SDLK_ESCAPE, KMOD_NONE, 27, 0, false},
        {"delete", SDLK_DELETE, KMOD_NONE, 46, 0, false},
        {"left shift is shift held", SDLK_LSHIFT, KMOD_NONE, 16, 0, true},
        {"right control", SDLK_RCTRL, KMOD_RCTRL, 17, 0, false},
        {"caps lock", SDLK_CAPSLOCK, KMOD_CAPS, 20, 0, true},
        {"pause", SDLK_PAUSE, KMOD_NONE, 19, 0, false},
        {"page down", SDLK_PAGEDOWN, KMOD_NONE, 34, 0, false},
        {"home", SDLK_HOME, KMOD_NONE, 36, 0, false},
        {"down arrow", SDLK_DOWN, KMOD_NONE, 40, 0, false},
        {"insert", SDLK_INSERT, KMOD_NONE, 45, 0, false},
        {"F1", SDLK_F1, KMOD_NONE, 0x70, 0, false},
        {"F12", SDLK_F12, KMOD_NONE, 0x7B, 0, false},
        {"quote", SDLK_QUOTE, KMOD_NONE, 0xDE, U'\'', false},
        {"left bracket", SDLK_LEFTBRACKET, KMOD_NONE, 0xDB, U'[', false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case pushes a press and a release, so exactly two events must come out; the release
        // repeats the virtual key.
        test::pushKey(native(), true, c.sdl, c.modifiers);
        test::pushKey(native(), false, c.sdl, c.modifiers);
        const auto events = drain();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, Type::keyDown);
        EXPECT_EQ(events[0].key, c.virtualKey);
        EXPECT_EQ(events[0].character, c.character);
        EXPECT_EQ(events[0].upperCase, c.upperCase);
        EXPECT_EQ(events[1].type, Type::keyUp);
        EXPECT_EQ(events[1].key, c.virtualKey);
        // virtualKeyOf must agree with the key that the event path reported for the same keycode.
        EXPECT_EQ(os::virtualKeyOf(c.sdl), c.virtualKey);
    }
}

// Alt, F10 and any key pressed while Alt is held produce no events, neither presses nor releases.
TEST_F(WindowTest, AltAndF10AndKeysPressedWithAltAreNotDelivered) {
    test::pushKey(native(), true, SDLK_LALT, KMOD_LALT);
    test::pushKey(native(), true, SDLK_x, KMOD_LALT);
    test::pushKey(native(), false, SDLK_x, KMOD_LALT);
    test::pushKey(native(), false, SDLK_LALT);
    test::pushKey(native(), true, SDLK_F10);
    test::pushKey(native(), false, SDLK_F10);
    EXPECT_TRUE(drain().empty());

    // A key pressed before Alt still gets its release, so it is never left held.
    test::pushKey(native(), true, SDLK_x);
    test::pushKey(native(), true, SDLK_RALT, KMOD_RALT);
    // This release carries Alt yet is still delivered, because its press came before Alt went
    // down.
    test::pushKey(native(), false, SDLK_x, KMOD_RALT);
    const auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::keyDown);
    EXPECT_EQ(events[1].type, Type::keyUp);
    // The letter's release reports the upper-case letter as its key.
    EXPECT_EQ(events[1].key, 'X');
}

// A key of another layout: its symbol and its position (scancode) as SDL reports them.
void pushLayoutKey(void* nativeWindow, bool down, SDL_Scancode position, SDL_Keycode symbol,
                   std::uint16_t modifiers) {
    // Setting the scancode and the keycode separately lets a case describe a key whose position
    // and symbol differ.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = test::windowIdOf(nativeWindow);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = position;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// The expected values show that the key comes from the symbol for letters, but from the position
// for the digit row and punctuation places. The character follows the symbol, with 0 when the
// symbol is unknown or types nothing, and shift upper-cases an accented letter.
TEST_F(WindowTest, EveryKeyOfAnotherLayoutSendsItsKeyEvents) {
    struct Case {
        const char* name;
        SDL_Scancode position;
        SDL_Keycode symbol;
        std::uint16_t modifiers;
        std::int32_t virtualKey;
        char32_t character;
    };
    // A French layout: the digit row types symbols and accented letters, letters move.
    const Case cases[] = {
        {"digit row: ampersand", SDL_SCANCODE_1, '&', KMOD_NONE, '1', U'&'},
        {"digit row: e acute", SDL_SCANCODE_2, 0xE9, KMOD_NONE, '2', U'\u00E9'},
        {"digit row: e acute with shift", SDL_SCANCODE_2, 0xE9, KMOD_LSHIFT, '2', U'\u00C9'},
        {"digit row: quote is still the digit", SDL_SCANCODE_4, SDLK_QUOTE, KMOD_NONE, '4', U'\''},
        {"digit row: minus is still the digit", SDL_SCANCODE_6, SDLK_MINUS, KMOD_NONE, '6', U'-'},
        {"digit row: underscore", SDL_SCANCODE_8, '_', KMOD_NONE, '8', U'_'},
        {"digit row: a grave", SDL_SCANCODE_0, 0xE0, KMOD_NONE, '0', U'\u00E0'},
        {"letter by its symbol", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'A', U'a'},
        {"letter at the semicolon's place", SDL_SCANCODE_SEMICOLON, SDLK_m, KMOD_NONE, 'M', U'm'},
        {"closing parenthesis at the minus's place", SDL_SCANCODE_MINUS, ')', KMOD_NONE, 0xBD, U')'},
        {"u grave at the quote's place", SDL_SCANCODE_APOSTROPHE, 0xF9, KMOD_NONE, 0xDE, U'\u00F9'},
        {"superscript two at the top left", SDL_SCANCODE_GRAVE, 0xB2, KMOD_NONE, 0xC0, U'\u00B2'},
        {"dead accent types nothing", SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN, KMOD_NONE, 0xDB, 0},
        {"the extra ISO key", SDL_SCANCODE_NONUSBACKSLASH, '<', KMOD_NONE, 0xE2, U'<'},
        {"menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, 0x5D, 0},
        {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, 0x90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pushLayoutKey(native(), true, c.position, c.symbol, c.modifiers);
        pushLayoutKey(native(), false, c.position, c.symbol, c.modifiers);
        const auto events = drain();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, Type::keyDown);
        EXPECT_EQ(events[0].key, c.virtualKey);
        EXPECT_EQ(events[0].character, c.character);
        EXPECT_EQ(events[1].type, Type::keyUp);
        EXPECT_EQ(events[1].key, c.virtualKey);
    }
}

TEST_F(WindowTest, KeysWithoutAVirtualKeyAreDropped) {
    // A key with no virtual key is dropped entirely, release included, and virtualKeyOf reports 0
    // for it.
    test::pushKey(native(), true, SDLK_AUDIOMUTE);
    test::pushKey(native(), false, SDLK_AUDIOMUTE);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(os::virtualKeyOf(SDLK_AUDIOMUTE), 0);
}

TEST_F(WindowTest, MouseMovesAndButtons) {
    // The move keeps a negative coordinate as given.
    test::pushMouseMove(native(), 17, -3);
    // Eight button pushes in nested order. Left, right and middle give keys 1, 2 and 4, while X1
    // produces nothing, so the move plus six button events make seven.
    test::pushButton(native(), true, SDL_BUTTON_LEFT);
    test::pushButton(native(), true, SDL_BUTTON_RIGHT);
    test::pushButton(native(), true, SDL_BUTTON_MIDDLE);
    test::pushButton(native(), true, SDL_BUTTON_X1);
    test::pushButton(native(), false, SDL_BUTTON_X1);
    test::pushButton(native(), false, SDL_BUTTON_MIDDLE);
    test::pushButton(native(), false, SDL_BUTTON_RIGHT);
    test::pushButton(native(), false, SDL_BUTTON_LEFT);
    const auto events = drain();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].type, Type::mouseMove);
    EXPECT_EQ(events[0].x, 17);
    EXPECT_EQ(events[0].y, -3);
    const std::int32_t keys[] = {1, 2, 4, 4, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(events[1 + i].type, i < 3 ? Type::buttonDown : Type::buttonUp);
        EXPECT_EQ(events[1 + i].key, keys[i]);
    }
}

TEST_F(WindowTest, FocusMinimiseAndCloseRequests) {
    // The expected types show that a minimise becomes focusLost only while focus is held. The
    // first minimise follows a loss and adds nothing; the second follows a gain. Both a window
    // close and a quit become closeRequest.
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_LOST);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_MINIMIZED);  // already delivered as lost
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_GAINED);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_MINIMIZED);  // minimised while focused
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_LOST);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_GAINED);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_CLOSE);
    test::pushQuit();
    std::vector<Type> types;
    for (const auto& event : drain()) {
        types.push_back(event.type);
    }
    EXPECT_EQ(types, (std::vector<Type>{Type::focusLost, Type::focusGained, Type::focusLost, Type::focusLost,
                                        Type::focusGained, Type::closeRequest, Type::closeRequest}));
}

TEST_F(WindowTest, SwitchesBetweenFullScreenAndCentredWindow) {
    // Leaving full screen with a size resizes the drawable to it. The final call restores 1024 by
    // 768 so later cases on the shared window see their original size.
    window_->setFullScreen(true, 1024, 768);
    EXPECT_TRUE(window_->isFullScreen());
    window_->setFullScreen(false, 800, 600);
    EXPECT_FALSE(window_->isFullScreen());
    EXPECT_EQ(window_->drawableWidth(), 800);
    EXPECT_EQ(window_->drawableHeight(), 600);
    window_->setFullScreen(false, 1024, 768);
    window_->setTitle("Nonogram");
    // Reads the title back through SDL itself, because the native handle is the SDL window.
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(native())), "Nonogram");
    window_->confineCursor(true);
    EXPECT_TRUE(window_->isCursorConfined());
    window_->confineCursor(false);
    EXPECT_FALSE(window_->isCursorConfined());
    // (The headless driver keeps no decoration: setFrame is only checked under a desktop.)
    window_->setFrame(os::WindowFrame{});
}

TEST_F(WindowTest, IconsAreSetFromImageFilesAndAnUnreadableFileChangesNothing) {
    // The process id keeps this file apart from other test processes using the same temporary
    // folder.
    const std::string picture = testing::TempDir() + "quelmar_icon_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(os::writePng(picture, test::filledImage(16, 16, 0x80)));
    EXPECT_TRUE(window_->setIcon(picture));
    EXPECT_TRUE(window_->hasIcon());
    // Deleting the picture makes the next setIcon meet a file that cannot be read.
    std::remove(picture.c_str());

    // The failure names the path in lastError and leaves the earlier icon in place.
    EXPECT_FALSE(window_->setIcon(picture));
    EXPECT_NE(os::lastError().find(picture), std::string::npos) << os::lastError();
    EXPECT_TRUE(window_->hasIcon());
}

// The icon ships with the content: a small board of ink squares on a paper card, set on every
// window when it is created.
TEST(WindowIcon, TheShippedIconIsAPaperCardWithInkAndIsSetAtCreation) {
    // Runs outside the shared fixture, so it opens its own window further down.
    const std::string icon = os::windowIconPath();
    ASSERT_TRUE(std::filesystem::exists(icon)) << icon << ": the content build makes it (target resources)";
    os::Image image;
    ASSERT_TRUE(os::decodeImageFile(icon, image));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    int ink = 0;
    int paper = 0;
    // Steps through the RGBA bytes four at a time, counting only fully opaque pixels: dark in
    // every channel as ink, light in every channel as paper.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const int r = image.rgba[i];
        const int g = image.rgba[i + 1];
        const int b = image.rgba[i + 2];
        if (image.rgba[i + 3] == 0xFF) {
            ink += r < 0x40 && g < 0x40 && b < 0x40;
            paper += r > 0xE8 && g > 0xE0 && b > 0xD0;
        }
    }
    EXPECT_GT(ink, 48);
    EXPECT_GT(paper, 100);
    // Byte 3 is the alpha of the top-left pixel.
    EXPECT_EQ(image.rgba[3], 0) << "the card's corners are round";

    // A new window must already have the icon after create, with no setIcon call.
    const auto window = os::Window::create("Icon", 320, 240, false);
    ASSERT_NE(window, nullptr) << os::lastError();
    EXPECT_TRUE(window->hasIcon());
}

TEST(WindowLayer, DesktopSizeIsKnown) {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(os::desktopSize(width, height)) << os::lastError();
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(WindowLayer, SystemCursorKeepsADisplayCount) {
    // Hiding until the count is below -1 and showing until it is 1 or more, as the game does.
    EXPECT_EQ(os::showCursor(false), -1);
    EXPECT_EQ(os::showCursor(false), -2);
    EXPECT_EQ(os::showCursor(true), -1);
    EXPECT_EQ(os::showCursor(true), 0);
    EXPECT_EQ(os::showCursor(true), 1);
    EXPECT_EQ(os::showCursor(false), 0);
}

TEST(WindowLayer, UpperCaseLetters) {
    // Only lower-case letters change, including accented Latin and Cyrillic ones; digits,
    // punctuation and the division sign come back unchanged.
    EXPECT_EQ(os::upperCaseLetter(U'a'), U'A');
    EXPECT_EQ(os::upperCaseLetter(U'z'), U'Z');
    EXPECT_EQ(os::upperCaseLetter(U'A'), U'A');
    EXPECT_EQ(os::upperCaseLetter(U'1'), U'1');
    EXPECT_EQ(os::upperCaseLetter(U'['), U'[');
    EXPECT_EQ(os::upperCaseLetter(U'\u00E9'), U'\u00C9');
    EXPECT_EQ(os::upperCaseLetter(U'\u00F7'), U'\u00F7');
    EXPECT_EQ(os::upperCaseLetter(U'\u044F'), U'\u042F');
    EXPECT_EQ(os::upperCaseLetter(U'\u0451'), U'\u0401');
}

}  // namespace
