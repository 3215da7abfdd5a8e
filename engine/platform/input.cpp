/*
 * Keeps the per-key counters, the typed character and the mouse point that pumpMessages feeds and
 * the update tick ages. The constructor registers the object and its mouse point in the engine
 * callback slots, and the destructor withdraws them. Each press counts its key and may replace the
 * typed text, each release marks its key -1, and age() turns those marks into held counts or 0.
 */
#include "engine/platform/input.h"

#include <algorithm>

#include "engine/os/window.h"

namespace QEL {

namespace {

// The button codes of WindowEvent (1 left, 2 right, 4 middle); they share the key table with the
// keys.
bool isButton(std::int32_t key) {
    return key == 1 || key == 2 || key == 4;
}

// The character a key types without shift when the pump gave none: letters, digits, space and
// the keypad digits.
char32_t ownCharacter(std::int32_t key) {
    if (key >= 'A' && key <= 'Z') {
        return static_cast<char32_t>(key - 'A' + 'a');
    }
    if ((key >= '0' && key <= '9') || key == ' ') {
        return static_cast<char32_t>(key);
    }
    // Keypad keys 0x60 to 0x69 type '0' to '9' in order.
    if (key >= 0x60 && key <= 0x69) {
        return static_cast<char32_t>(key - 0x60 + '0');
    }
    return 0;
}

}  // namespace

JC_INPUT::JC_INPUT() {
    gEngineCallbacks.mousePoint = &mousePoint;
    gEngineCallbacks.input = this;
}

JC_INPUT::~JC_INPUT() {
    // Only while the slots still point here, so an input object registered later keeps its
    // registration.
    if (gEngineCallbacks.input == this) {
        gEngineCallbacks.input = nullptr;
    }
    if (gEngineCallbacks.mousePoint == &mousePoint) {
        gEngineCallbacks.mousePoint = nullptr;
    }
}

void JC_INPUT::age() {
    std::fill(std::begin(typedText), std::end(typedText), L'\0');
    typedKey = 0;
    lastKey = 0;
    for (std::int32_t i = 0; i < kKeyCount; ++i) {
        std::int8_t& entry = keys[i];
        if (entry == -1) {
            entry = 0;
        } else if (i != kUpperCaseEntry && entry != 0) {
            ++entry;
        }
        // The cap keeps the signed 8-bit counter from overflowing: a key held through ageing goes
        // 125, 126, then back to 2, so it still reads as held.
        if (entry > 125) {
            entry = 2;
        }
    }
}

void JC_INPUT::onKeyDown(std::int32_t key, char32_t character) {
    lastKey = key;
    const bool inTable = key >= 0 && key < kKeyCount;
    if (inTable && key != kUpperCaseEntry) {
        std::int8_t& entry = keys[key];
        // From above 120 the count restarts at 2 so repeated presses cannot overflow; an entry of
        // 0 becomes 1, pressed.
        entry = entry > 120 ? std::int8_t{2} : static_cast<std::int8_t>(entry + 1);
    }
    // Only a key that types something replaces the typed text: buttons, the control keys and
    // keys without a character (F1, pause) leave the last typed character of this update as it is.
    if (!isControlKey(key) && !isButton(key)) {
        char32_t typed = character != 0 ? character : ownCharacter(key);
        if (typed != 0) {
            // pumpMessages sets this entry from the event just before the call, so it reflects
            // this very press.
            if (keys[kUpperCaseEntry] == 1) {
                typed = os::upperCaseLetter(typed);
            }
            std::fill(std::begin(typedText), std::end(typedText), L'\0');
            typedText[0] = static_cast<wchar_t>(typed);
            typedKey = key;
        }
    }
    invokeKeyCallback(gEngineCallbacks.keyDown, key);
}

void JC_INPUT::onKeyUp(std::int32_t key) {
    if (key >= 0 && key < kKeyCount && key != kUpperCaseEntry) {
        keys[key] = -1;
    }
    invokeKeyCallback(gEngineCallbacks.keyUp, key);
}

void JC_INPUT::onMouseMove(std::int32_t x, std::int32_t y) {
    previousMousePoint = mousePoint;
    mousePoint.x = x;
    mousePoint.y = y;
    invokeCallback(gEngineCallbacks.mouseMove);
}

bool JC_INPUT::isControlKey(std::int32_t key) {
    switch (key) {
    case 8:
    case 13:
    case 16:
    case 17:
    case 20:
    case 27:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 45:
    case 46:
        return true;
    default:
        return false;
    }
}

}  // namespace QEL
