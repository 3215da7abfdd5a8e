/*
 * Drives JC_MAIN_WINDOW through the engine platform with one real SDL window shared by the suite.
 * SDL events are pushed at the native handle, pumpMessages turns them into JC_INPUT updates and
 * engine callbacks, and ageKeys moves the key table on, so the tests check the whole path from
 * event to input state. Plain tests build a JC_MAIN_WINDOW that is never shown and check its
 * scale, offsets, point mapping and style words against desktop sizes placed in gEngineCallbacks.
 * The suite creates input before the window, and each fixture test starts from a drained event
 * queue and a cleared key table.
 */
#include "engine/platform/main_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_platform.h"
#include "engine/os/window.h"
#include "engine/platform/input.h"
#include "support/callback_recorder.h"
#include "support/sdl_events.h"

namespace {

using QEL::gEngineCallbacks;
using QEL::gEngineObjects;
using QEL::JC_INPUT;
using QEL::JC_MAIN_WINDOW;

// One real window for the whole suite, made and taken down through the platform seam, the way
// engine start-up and shutdown do.
class MainWindowTest : public testing::Test {
protected:
    // Runs once for the suite. The result is kept in created_ so that each test can fail with the
    // OS error instead of crashing when the window could not be made.
    static void SetUpTestSuite() {
        QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
        platform.createInput();
        created_ = platform.createMainWindow("Quelmar", 1024, 768);
    }
    // The platform's destroy calls run first, and then the test itself nulls the gEngineObjects
    // slots so that later suites do not see stale pointers.
    static void TearDownTestSuite() {
        QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
        platform.destroyInput();
        gEngineObjects.input = nullptr;
        platform.destroyMainWindow();
        gEngineObjects.mainWindow = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(created_, 1) << os::lastError();
        ASSERT_NE(window(), nullptr);
        // Events queued while the window was being created are drained here. Otherwise they would
        // land in the first test's key table and callback record.
        pump();  // whatever the desktop sent at creation
        resetInput();
    }
    void TearDown() override {
        // Puts the window back to windowed 1024 x 768 so that a test that went full screen cannot
        // change the next one.
        window()->setMode(1024, 768, false, false);
    }

    static JC_MAIN_WINDOW* window() { return gEngineObjects.mainWindow; }
    static JC_INPUT* input() { return gEngineObjects.input; }
    static void* native() { return window()->nativeHandle(); }
    static void pump() { QEL::defaultEnginePlatform().pumpMessages(); }
    static void age() { QEL::defaultEnginePlatform().ageKeys(); }
    // Zeroing every entry, including the upper-case entry, and then ageing once also clears
    // lastKey and typed text, since age() resets both.
    static void resetInput() {
        std::fill(std::begin(input()->keys), std::end(input()->keys), std::int8_t{0});
        input()->age();
    }

    // Holds the result of createMainWindow; the tests need 1.
    static std::int32_t created_;
};

std::int32_t MainWindowTest::created_ = 0;

TEST_F(MainWindowTest, StartsWindowedAtTheDesignSizeWithTheDesktopSize) {
    // Creating the input published it in the callback table, so both globals must point at the
    // same object.
    EXPECT_EQ(gEngineObjects.input, gEngineCallbacks.input);
    EXPECT_EQ(gEngineCallbacks.mousePoint, &input()->mousePoint);
    EXPECT_GT(gEngineCallbacks.desktopWidth, 0);
    EXPECT_GT(gEngineCallbacks.desktopHeight, 0);
    EXPECT_EQ(QEL::defaultEnginePlatform().mainWindowHandle(), native());
    EXPECT_NE(native(), nullptr);
    EXPECT_EQ(window()->width, 1024);
    EXPECT_EQ(window()->height, 768);
    EXPECT_FALSE(window()->fullScreen);
    EXPECT_EQ(window()->window()->drawableWidth(), 1024);
    EXPECT_EQ(window()->window()->drawableHeight(), 768);
    // Caption, system menu and minimise box; no sizable frame, no maximise box.
    EXPECT_EQ(window()->style, JC_MAIN_WINDOW::kStyleVisible | JC_MAIN_WINDOW::kStyleCaption |
                                   JC_MAIN_WINDOW::kStyleSystemMenu | JC_MAIN_WINDOW::kStyleMinimizeBox);
    EXPECT_EQ(window()->exStyle, 0u);
}

// One step of a key-table scenario: SDL events pushed into the window, a pump, an ageing, or a
// check of the input state.
struct Step {
    // The expectDowns and expectUps ops count keyDown and keyUp calls recorded since the case
    // began, not since the last pump.
    enum Op { press, repeat, release, pumpOp, ageOp, expectEntry, expectText, expectLastKey, expectDowns, expectUps } op;
    std::int32_t a = 0;  // the SDL key, the number of ageings, the entry or the count
    std::int32_t b = 0;  // the modifiers or the expected value
};

// Each helper fills in only the fields its op reads, and the rest stay 0. For example, pumpStep
// has no operands and text stores the wide character as an int.
Step press(SDL_Keycode key, std::uint16_t mod = KMOD_NONE) { return {Step::press, key, mod}; }
Step repeat(SDL_Keycode key) { return {Step::repeat, key, 0}; }
Step release(SDL_Keycode key, std::uint16_t mod = KMOD_NONE) { return {Step::release, key, mod}; }
Step pumpStep() { return {Step::pumpOp}; }
Step ageStep(int times = 1) { return {Step::ageOp, times}; }
Step entry(std::int32_t key, std::int32_t value) { return {Step::expectEntry, key, value}; }
Step text(wchar_t c) { return {Step::expectText, 0, static_cast<std::int32_t>(c)}; }
Step lastKey(std::int32_t key) { return {Step::expectLastKey, key}; }
Step downs(int n) { return {Step::expectDowns, n}; }
Step ups(int n) { return {Step::expectUps, n}; }

// Each case is a script run in order against the real window: events are only handled at pumpStep,
// so presses and releases pushed before one pump arrive together. For example, "release and press
// before ageing" reads 2 after one ageing, then -1 from the release and 0 from the press, with two
// downs and one up.
TEST_F(MainWindowTest, KeyTableFromRealEvents) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // This is the entry that stores the upper-case state. The caps cases show that the entry
    // follows the caps and shift modifiers on each event: caps alone or shift alone gives 1, both
    // give 0, and a caps-lock press without KMOD_CAPS clears it.
    const std::int32_t caps = JC_INPUT::kUpperCaseEntry;
    const Case cases[] = {
        {"press and release within one pump",
         {press(SDLK_a), release(SDLK_a), pumpStep(), entry('A', -1), downs(1), ups(1), ageStep(), entry('A', 0)}},
        {"release and press before ageing",
         {press(SDLK_a), pumpStep(), ageStep(), entry('A', 2), release(SDLK_a), press(SDLK_a), pumpStep(),
          entry('A', 0), downs(2), ups(1)}},
        {"held for 124 ticks",
         {press(SDLK_a), pumpStep(), entry('A', 1), ageStep(124), entry('A', 125), ageStep(), entry('A', 2)}},
        {"auto-repeat above 120",
         {press(SDLK_a), pumpStep(), ageStep(119), entry('A', 120), repeat(SDLK_a), pumpStep(), entry('A', 121),
          repeat(SDLK_a), pumpStep(), entry('A', 2), downs(3)}},
        {"caps lock and shift give lower case",
         {press(SDLK_a, KMOD_CAPS | KMOD_LSHIFT), pumpStep(), entry(caps, 0), text(L'a')}},
        {"caps lock alone gives upper case",
         {press(SDLK_a, KMOD_CAPS), pumpStep(), entry(caps, 1), text(L'A')}},
        {"shift alone gives upper case, digits stay",
         {press(SDLK_LSHIFT, KMOD_LSHIFT), press(SDLK_a, KMOD_LSHIFT), pumpStep(), entry(caps, 1), text(L'A'),
          entry(16, 1), press(SDLK_1, KMOD_LSHIFT), pumpStep(), text(L'1')}},
        {"the caps-lock key keeps the upper-case state and is never counted",
         {press(SDLK_CAPSLOCK, KMOD_CAPS), pumpStep(), entry(caps, 1), ageStep(3), entry(caps, 1),
          release(SDLK_CAPSLOCK, KMOD_CAPS), pumpStep(), entry(caps, 1), ageStep(), entry(caps, 1),
          press(SDLK_CAPSLOCK), pumpStep(), entry(caps, 0), downs(2), ups(1)}},
        {"typed text and last key are cleared by ageing",
         {press(SDLK_z), pumpStep(), text(L'z'), lastKey('Z'), ageStep(), text(L'\0'), lastKey(0)}},
        {"keys that type nothing", {press(SDLK_BACKSPACE), pumpStep(), text(L'\0'), entry(8, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a cleared table, and its recorder is made after the reset, so the
        // counts cover only this case's events.
        resetInput();
        test::CallbackRecorder recorder;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& s = c.steps[i];
            switch (s.op) {
            case Step::press:
                test::pushKey(native(), true, s.a, static_cast<std::uint16_t>(s.b));
                break;
            case Step::repeat:
                // A repeat event is a press flagged as auto-repeat. The "auto-repeat above 120"
                // case expects it to count as a keyDown and to move the entry on: after 119
                // ageings from 1 the entry is 120, one repeat gives 121, and the next wraps to 2.
                test::pushKey(native(), true, s.a, KMOD_NONE, true);
                break;
            case Step::release:
                test::pushKey(native(), false, s.a, static_cast<std::uint16_t>(s.b));
                break;
            case Step::pumpOp:
                pump();
                break;
            case Step::ageOp:
                for (int n = 0; n < s.a; ++n) {
                    age();
                }
                break;
            case Step::expectEntry:
                EXPECT_EQ(input()->keys[s.a], s.b);
                break;
            case Step::expectText:
                EXPECT_EQ(input()->typedText[0], static_cast<wchar_t>(s.b));
                break;
            case Step::expectLastKey:
                EXPECT_EQ(input()->lastKey, s.a);
                break;
            case Step::expectDowns:
                EXPECT_EQ(recorder.count("keyDown"), s.a);
                break;
            case Step::expectUps:
                EXPECT_EQ(recorder.count("keyUp"), s.a);
                break;
            }
        }
    }
}

// SDL's right, middle and left buttons map to entries 2, 4 and 1 in that order, and the callbacks
// follow the order the events were pushed. The right button is never released, so its entry stays
// 1. lastKey is 1 because the left button was pressed last.
TEST_F(MainWindowTest, ButtonsAreKeysOneTwoAndFour) {
    test::CallbackRecorder recorder;
    test::pushButton(native(), true, SDL_BUTTON_RIGHT);
    test::pushButton(native(), true, SDL_BUTTON_MIDDLE);
    test::pushButton(native(), true, SDL_BUTTON_LEFT);
    pump();
    EXPECT_EQ(input()->keys[1], 1);
    EXPECT_EQ(input()->keys[2], 1);
    EXPECT_EQ(input()->keys[4], 1);
    EXPECT_EQ(input()->lastKey, 1);
    test::pushButton(native(), false, SDL_BUTTON_LEFT);
    test::pushButton(native(), false, SDL_BUTTON_MIDDLE);
    pump();
    EXPECT_EQ(input()->keys[1], -1);
    EXPECT_EQ(input()->keys[2], 1);
    EXPECT_EQ(input()->keys[4], -1);
    using Call = test::CallbackRecorder::Call;
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"keyDown", 2}, {"keyDown", 4}, {"keyDown", 1}, {"keyUp", 1},
                                                 {"keyUp", 4}}));
}

// Only motion events move the point, so previousMousePoint holds the first move and the press at
// (900, 900) leaves both points alone.
TEST_F(MainWindowTest, MouseMovesInWindowPixels) {
    test::CallbackRecorder recorder;
    test::pushMouseMove(native(), 100, 200);
    test::pushMouseMove(native(), 300, 50);
    test::pushButton(native(), true, SDL_BUTTON_LEFT, 900, 900);  // presses do not move the point
    pump();
    EXPECT_EQ(input()->mousePoint.x, 300);
    EXPECT_EQ(input()->mousePoint.y, 50);
    EXPECT_EQ(input()->previousMousePoint.x, 100);
    EXPECT_EQ(input()->previousMousePoint.y, 200);
    EXPECT_EQ(recorder.count("mouseMove"), 2);
}

// Saves the desktop size slots and puts them back.
class DesktopSlots {
public:
    DesktopSlots() : width_(gEngineCallbacks.desktopWidth), height_(gEngineCallbacks.desktopHeight) {}
    ~DesktopSlots() {
        gEngineCallbacks.desktopWidth = width_;
        gEngineCallbacks.desktopHeight = height_;
    }
    void set(std::int32_t width, std::int32_t height) {
        gEngineCallbacks.desktopWidth = width;
        gEngineCallbacks.desktopHeight = height;
    }

private:
    std::int32_t width_;
    std::int32_t height_;
};

// The expected values fit a scale equal to the smaller of desktop/design width and height, and a
// centred offset. With 1280 x 1024 that gives a scale of 1.25, a height of 960 and an offsetY of
// (1024 - 960) / 2 = 32, so (640, 512) maps to (640 / 1.25, 480 / 1.25) = (512, 384). With 1920 x
// 1080 the scale is 1.40625 and offsetX is (1920 - 1440) / 2 = 240, so x = 239 gives -0.71,
// truncated to 0, and x = 0 gives -170.67, truncated to -170. Without stretch, or when windowed,
// points pass through unchanged.
TEST(MainWindowScale, FullScreenLetterboxAndMouseMapping) {
    struct Case {
        const char* name;
        bool fullScreen;
        bool stretch;
        std::int32_t desktopWidth;
        std::int32_t desktopHeight;
        float scale;
        float offsetX;
        float offsetY;
        std::int32_t screenX;
        std::int32_t screenY;
        std::int32_t designX;
        std::int32_t designY;
    };
    const Case cases[] = {
        {"1280 x 1024 desktop", true, true, 1280, 1024, 1.25f, 0.0f, 32.0f, 640, 512, 512, 384},
        {"1920 x 1080 desktop", true, true, 1920, 1080, 1.40625f, 240.0f, 0.0f, 1919, 0, 1193, 0},
        {"left margin maps truncated towards zero", true, true, 1920, 1080, 1.40625f, 240.0f, 0.0f, 239, 10, 0, 7},
        {"far left margin is negative", true, true, 1920, 1080, 1.40625f, 240.0f, 0.0f, 0, 0, -170, 0},
        {"desktop of the design size", true, true, 1024, 768, 1.0f, 0.0f, 0.0f, 640, 512, 640, 512},
        {"small desktop scales down", true, true, 800, 600, 0.78125f, 0.0f, 0.0f, 400, 300, 512, 384},
        {"full screen without stretch keeps points", true, false, 1280, 1024, 1.25f, 0.0f, 32.0f, 640, 512, 640, 512},
        {"windowed keeps points and scale", false, true, 1280, 1024, 1.0f, 0.0f, 0.0f, 640, 512, 640, 512},
    };
    DesktopSlots slots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window is never created here, so setMode only computes values and each case can change
        // the desktop size freely.
        JC_MAIN_WINDOW window;  // no window on screen: only the mode's values
        slots.set(c.desktopWidth, c.desktopHeight);
        window.setMode(1024, 768, c.fullScreen, c.stretch);
        // The object keeps the design size in full screen too.
        EXPECT_EQ(window.width, 1024);
        EXPECT_EQ(window.height, 768);
        EXPECT_FLOAT_EQ(window.scale, c.scale);
        EXPECT_FLOAT_EQ(window.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(window.offsetY, c.offsetY);
        const QEL::JS_POINT point = window.toDesignPoint(c.screenX, c.screenY);
        EXPECT_EQ(point.x, c.designX);
        EXPECT_EQ(point.y, c.designY);
        // Full screen gives a bare popup that is topmost. Windowed mode gives the same caption,
        // system menu and minimise box style that the live window starts with.
        EXPECT_EQ(window.style, c.fullScreen ? JC_MAIN_WINDOW::kStylePopup
                                             : JC_MAIN_WINDOW::kStyleVisible | JC_MAIN_WINDOW::kStyleCaption |
                                                   JC_MAIN_WINDOW::kStyleSystemMenu |
                                                   JC_MAIN_WINDOW::kStyleMinimizeBox);
        EXPECT_EQ(window.exStyle, c.fullScreen ? JC_MAIN_WINDOW::kExStyleTopmost : 0u);
    }
}

// The expected words show that sizable and maximizeBox add their bits while caption is on. With
// caption off the style loses its caption bit and carries the minimise box. Once fullScreen is
// set, applyWindowStyle leaves the previous word as it was.
TEST(MainWindowStyle, OptionsGiveTheStyle) {
    using W = JC_MAIN_WINDOW;
    JC_MAIN_WINDOW window;
    window.captionOn = true;
    window.sizable = true;
    window.maximizeBox = true;
    window.minimizeBox = false;
    window.applyWindowStyle();
    EXPECT_EQ(window.style, W::kStyleVisible | W::kStyleCaption | W::kStyleSystemMenu | W::kStyleSizable |
                                W::kStyleMaximizeBox);
    window.captionOn = false;
    window.applyWindowStyle();
    EXPECT_EQ(window.style, W::kStyleVisible | W::kStyleSystemMenu | W::kStyleMinimizeBox | W::kStyleMaximizeBox);
    window.fullScreen = true;  // nothing changes in full screen
    window.captionOn = true;
    window.applyWindowStyle();
    EXPECT_EQ(window.style, W::kStyleVisible | W::kStyleSystemMenu | W::kStyleMinimizeBox | W::kStyleMaximizeBox);
}

TEST_F(MainWindowTest, FullScreenClickLandsOnTheDesignPoint) {
    test::CallbackRecorder recorder;
    DesktopSlots slots;
    // The real desktop size is unknown, so after going full screen the test sets 1280 x 1024 and
    // calls computeScale again. This makes the mapping the same as the 1280 x 1024 scale case,
    // where (640, 512) becomes (512, 384).
    window()->setMode(1024, 768, true, true);
    EXPECT_TRUE(window()->window()->isFullScreen());
    slots.set(1280, 1024);
    window()->computeScale();
    test::pushMouseMove(native(), 640, 512);
    test::pushButton(native(), true, SDL_BUTTON_LEFT, 640, 512);
    pump();
    EXPECT_EQ(input()->mousePoint.x, 512);
    EXPECT_EQ(input()->mousePoint.y, 384);
    EXPECT_EQ(input()->keys[1], 1);
    EXPECT_EQ(recorder.calls.back(), (test::CallbackRecorder::Call{"keyDown", 1}));

    // After switching back to windowed mode the same screen point must arrive unscaled, which
    // shows that setMode replaced the full-screen scale and offsets.
    window()->setMode(1024, 768, false, true);
    EXPECT_FALSE(window()->window()->isFullScreen());
    EXPECT_EQ(window()->window()->drawableWidth(), 1024);
    test::pushMouseMove(native(), 640, 512);
    pump();
    EXPECT_EQ(input()->mousePoint.x, 640);
    EXPECT_EQ(input()->mousePoint.y, 512);
}

// A close request only calls the close slot: the SDL window must still be found by its id
// afterwards, so the engine decides whether to quit. An SDL quit event goes to the same slot.
TEST_F(MainWindowTest, CloseRequestCallsTheCloseSlotAndKeepsTheWindow) {
    test::CallbackRecorder recorder;
    const std::uint32_t id = test::windowIdOf(native());
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_CLOSE);
    pump();
    EXPECT_EQ(recorder.calls, (std::vector<test::CallbackRecorder::Call>{{"close", 1000}}));
    EXPECT_NE(SDL_GetWindowFromID(id), nullptr);
    EXPECT_NE(window()->window(), nullptr);
    test::pushQuit();  // an interrupt from the terminal asks the same
    pump();
    EXPECT_EQ(recorder.count("close"), 2);
    EXPECT_NE(SDL_GetWindowFromID(id), nullptr);
}

// Five events give four calls: a minimise counts as deactivate, while a restore calls nothing
// until focus comes back.
TEST_F(MainWindowTest, FocusChangesCallDeactivateAndActivate) {
    test::CallbackRecorder recorder;
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_LOST);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_GAINED);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_MINIMIZED);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_RESTORED);
    test::pushWindowEvent(native(), SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    using Call = test::CallbackRecorder::Call;
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"deactivate", 1001}, {"activate", 1004}, {"deactivate", 1001},
                                                 {"activate", 1004}}));
}

TEST_F(MainWindowTest, CaptionFromWideText) {
    // The wide caption must reach SDL as UTF-8, so each non-ASCII character becomes its multi-byte
    // UTF-8 form in the title.
    window()->setCaption(L"Nonogram \u00E9\u0436");
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(native())), "Nonogram \xC3\xA9\xD0\xB6");
}

}  // namespace
