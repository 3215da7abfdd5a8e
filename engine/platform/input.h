#pragma once
// The input state: one counter per virtual key that code polls, the typed text and the last key
// of the current update, and the mouse point in design pixels. The message pump (pumpMessages,
// main_window.h) feeds it; the update tick ages it once before each pump.

#include <cstdint>

#include "engine/core/engine.h"

namespace QEL {

class JC_INPUT {
public:
    // Key table values: 0 up, 1 pressed since the last ageing, 2 to 125 held, -1 released since
    // the last ageing. A key counts as held while its entry is above 0.
    static constexpr std::int32_t kKeyCount = 256;
    // The entry that holds the upper-case state (caps lock exclusive-or shift at the last key
    // press) instead of a counter.
    static constexpr std::int32_t kUpperCaseEntry = 20;
    static constexpr std::int32_t kTypedTextLength = 6;

    // All fields zero; points slot 17 at the mouse point and slot 19 at this object.
    JC_INPUT();
    // Clears slots 17 and 19 while they point here.
    ~JC_INPUT();
    JC_INPUT(const JC_INPUT&) = delete;
    JC_INPUT& operator=(const JC_INPUT&) = delete;

    // Clears the typed text and the last key; -1 entries become 0, other non-zero entries but the
    // upper-case entry rise by one, and entries then above 125 become 2.
    void age();
    // A key or button press: last key, the entry counted (2 from above 120, else one more; the
    // upper-case entry never), the typed text, then the key-down callback (slot 14). The character
    // is the key's unshifted character (0 for none: letters, digits, space and keypad digits then
    // type their own); it is upper-cased while the upper-case entry is 1. Keys that type nothing
    // (isControlKey), keys without a character and buttons leave the typed text as it is: it
    // keeps the last typed character until ageing clears it.
    void onKeyDown(std::int32_t key, char32_t character = 0);
    // A key or button release: its entry becomes -1 (never the upper-case entry), then the key-up
    // callback (slot 13).
    void onKeyUp(std::int32_t key);
    // A mouse move to the design point: the previous point takes the current one, then the
    // mouse-move callback (slot 16).
    void onMouseMove(std::int32_t x, std::int32_t y);

    // The keys that type nothing: backspace, enter, shift, control, caps lock, escape, end, home,
    // the arrows, insert and delete; false for every other code.
    static bool isControlKey(std::int32_t key);

    // True while the key is held (its entry is above 0).
    bool isHeld(std::int32_t key) const { return key >= 0 && key < kKeyCount && keys[key] > 0; }

    std::int8_t keys[kKeyCount] = {};
    wchar_t typedText[kTypedTextLength] = {};  // zero-terminated
    // The key whose press typed the typed text (0 when none did since the last ageing): a press
    // that types nothing leaves the text, and readers that insert it ask whether it is theirs.
    std::int32_t typedKey = 0;
    std::int32_t lastKey = 0;
    JS_POINT mousePoint;
    JS_POINT previousMousePoint;
};

}  // namespace QEL
