/*
 * Exercises JC_INPUT's key table directly, with no window behind it. Construction and destruction
 * publish and then clear its pointers in QEL::gEngineCallbacks. age() moves the held-key counters
 * on by one tick. onKeyDown and onKeyUp update a key's entry, the typed text, the last key and the
 * callbacks, and onMouseMove shifts the current point into previousMousePoint. A CallbackRecorder
 * keeps each callback made while it lives, so the order and arguments of the calls can be
 * compared.
 */
#include "engine/platform/input.h"

#include <gtest/gtest.h>

#include "support/callback_recorder.h"

namespace {

using QEL::JC_INPUT;

TEST(Input, ConstructionPointsTheTableAtItselfAndDestructionClearsIt) {
    {
        // The block scope matters: the second pair of checks runs after the destructor, which must
        // leave both callback slots null.
        JC_INPUT input;
        EXPECT_EQ(QEL::gEngineCallbacks.input, &input);
        EXPECT_EQ(QEL::gEngineCallbacks.mousePoint, &input.mousePoint);
        EXPECT_EQ(input.lastKey, 0);
        EXPECT_EQ(input.keys[65], 0);
        EXPECT_EQ(input.mousePoint.x, 0);
    }
    EXPECT_EQ(QEL::gEngineCallbacks.input, nullptr);
    EXPECT_EQ(QEL::gEngineCallbacks.mousePoint, nullptr);
}

// The expected values trace one tick. A held key counts on, so 1 becomes 2. A counter of 125
// starts again at 2 instead of growing. A release (-1) becomes 0 and an idle key stays 0. The
// upper-case entry is left alone, and lastKey and the typed text are cleared for the next tick.
TEST(Input, AgeingCountsHeldKeysAndForgetsReleases) {
    JC_INPUT input;
    input.keys[65] = 1;
    input.keys[66] = -1;
    input.keys[67] = 125;
    input.keys[68] = 0;
    input.keys[JC_INPUT::kUpperCaseEntry] = 1;
    input.lastKey = 65;
    input.typedText[0] = L'a';
    input.age();
    EXPECT_EQ(input.keys[65], 2);
    EXPECT_EQ(input.keys[66], 0);
    EXPECT_EQ(input.keys[67], 2);
    EXPECT_EQ(input.keys[68], 0);
    EXPECT_EQ(input.keys[JC_INPUT::kUpperCaseEntry], 1);  // the upper-case state is not a counter
    EXPECT_EQ(input.lastKey, 0);
    EXPECT_EQ(input.typedText[0], L'\0');
}

TEST(Input, KeyDownCountsTranslatesAndCallsBack) {
    test::CallbackRecorder recorder;
    JC_INPUT input;
    struct Case {
        const char* name;
        std::int32_t key;
        char32_t character;
        std::int8_t upperCase;
        std::int8_t before;
        std::int8_t after;
        wchar_t typed;
    };
    // Each case sets the entry before the press and expects the entry after it. The repeat cases
    // show the counter going on up to 121 from 120 but wrapping to 2 from 121, and a release (-1)
    // pressed again reads 0 instead of 1.
    const Case cases[] = {
        {"letter from its key", 'Q', 0, 0, 0, 1, L'q'},
        {"letter upper-cased", 'Q', 0, 1, 0, 1, L'Q'},
        {"given character", 0xBA, U';', 0, 0, 1, L';'},
        {"given letter upper-cased", 'E', U'\u00E9', 1, 0, 1, L'\u00C9'},
        {"digit with upper case stays", '5', 0, 1, 0, 1, L'5'},
        {"keypad digit", 0x63, 0, 0, 0, 1, L'3'},
        {"repeat counts on", 'Q', 0, 0, 7, 8, L'q'},
        {"repeat above 120 wraps", 'Q', 0, 0, 121, 2, L'q'},
        {"repeat at 120 still counts", 'Q', 0, 0, 120, 121, L'q'},
        {"release then press reads 0", 'Q', 0, 0, -1, 0, L'q'},
        // Presses that type nothing keep the character typed before them.
        {"backspace keeps the typed text", 8, 0, 0, 0, 1, L'x'},
        {"enter keeps the typed text", 13, U'\r', 0, 0, 1, L'x'},
        {"delete keeps the typed text", 46, 0, 0, 0, 1, L'x'},
        {"F1 keeps the typed text", 0x70, 0, 0, 0, 1, L'x'},
        {"left button keeps the typed text", 1, 0, 0, 0, 1, L'x'},
        {"middle button", 4, 0, 0, 3, 4, L'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        // typedText[0] is preset to 'x' so the presses that type nothing show that they leave it
        // unchanged, while the others overwrite it and end the string at index 1.
        input.keys[c.key] = c.before;
        input.keys[JC_INPUT::kUpperCaseEntry] = c.upperCase;
        input.typedText[0] = L'x';
        input.onKeyDown(c.key, c.character);
        EXPECT_EQ(input.keys[c.key], c.after);
        EXPECT_EQ(input.typedText[0], c.typed);
        EXPECT_EQ(input.typedText[1], L'\0');
        EXPECT_EQ(input.lastKey, c.key);
        // Every press, whether it types or not, makes exactly one keyDown call carrying the key
        // code.
        EXPECT_EQ(recorder.calls, (std::vector<test::CallbackRecorder::Call>{{"keyDown", c.key}}));
    }
}

// The caps-lock key shares its code with the upper-case entry, so counting it would destroy the
// upper-case state. Both a press and a release must leave the preset 1 unchanged.
TEST(Input, CapsLockKeyIsNeverCounted) {
    JC_INPUT input;
    input.keys[JC_INPUT::kUpperCaseEntry] = 1;
    input.onKeyDown(JC_INPUT::kUpperCaseEntry);
    EXPECT_EQ(input.keys[JC_INPUT::kUpperCaseEntry], 1);
    input.onKeyUp(JC_INPUT::kUpperCaseEntry);
    EXPECT_EQ(input.keys[JC_INPUT::kUpperCaseEntry], 1);
}

TEST(Input, KeyUpAndMouseMove) {
    test::CallbackRecorder recorder;
    JC_INPUT input;
    input.keys[2] = 5;
    input.onKeyUp(2);
    // A release sets the entry to -1 whatever count it held before, here 5.
    EXPECT_EQ(input.keys[2], -1);
    input.onMouseMove(10, 20);
    input.onMouseMove(-4, 800);
    EXPECT_EQ(input.mousePoint.x, -4);
    EXPECT_EQ(input.mousePoint.y, 800);
    // The second move pushes the first point into previousMousePoint, so only one step of history
    // is kept.
    EXPECT_EQ(input.previousMousePoint.x, 10);
    EXPECT_EQ(input.previousMousePoint.y, 20);
    // The mouse-move slot is called with its user word.
    EXPECT_EQ(recorder.calls, (std::vector<test::CallbackRecorder::Call>{
                                  {"keyUp", 2}, {"mouseMove", 1005}, {"mouseMove", 1005}}));
}

// Sweeps all 256 key codes, so a key added to or dropped from the control set fails here. The set
// is backspace, enter, shift, ctrl, caps lock, escape, 35 to 40, insert and delete.
TEST(Input, ControlKeysAreTheKeysThatTypeNothing) {
    for (std::int32_t key = 0; key < 256; ++key) {
        const bool expected = key == 8 || key == 13 || key == 16 || key == 17 || key == 20 || key == 27 ||
                              (key >= 35 && key <= 40) || key == 45 || key == 46;
        EXPECT_EQ(JC_INPUT::isControlKey(key), expected) << key;
    }
}

}  // namespace
