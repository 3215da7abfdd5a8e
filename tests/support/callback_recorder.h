/*
 * Swaps six JS_CALLBACK records owned by the recorder into the engine's global callback table,
 * keeping the pointers it replaced. Each record points to a static function that forwards its slot
 * name and argument to record(). record() appends to whichever recorder the function-local static
 * current() holds. The destructor puts the saved pointers back and clears current(), so any later
 * call through these functions is dropped. Destroying any recorder clears current(), even if
 * another recorder was constructed later.
 */
#pragma once
// Records the engine's input and window callbacks (slots 10, 12 to 16) while installed: which
// slot was called, in order, with which argument. Restores the previous records when destroyed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace test {

class CallbackRecorder {
public:
    // One logged call. The defaulted == lets a test compare a whole vector of expected calls at
    // once.
    struct Call {
        std::string slot;  // "close", "deactivate", "keyUp", "keyDown", "activate", "mouseMove"
        std::intptr_t argument;
        bool operator==(const Call&) const = default;
    };

    CallbackRecorder() {
        QEL::JS_ENGINE_CALLBACKS& t = QEL::gEngineCallbacks;
        // Only the previous pointers are kept, so the destructor restores exactly the records that
        // were installed before.
        saved_[0] = t.close;
        saved_[1] = t.deactivate;
        saved_[2] = t.keyUp;
        saved_[3] = t.keyDown;
        saved_[4] = t.activate;
        saved_[5] = t.mouseMove;
        // From here the engine points into this object's records_, so the recorder must outlive
        // any engine call that can fire these slots.
        t.close = &records_[0];
        t.deactivate = &records_[1];
        t.keyUp = &records_[2];
        t.keyDown = &records_[3];
        t.activate = &records_[4];
        t.mouseMove = &records_[5];
        const QEL::JS_CALLBACK_FUNCTION functions[6] = {&close, &deactivate, &keyUp, &keyDown, &activate, &mouseMove};
        for (int i = 0; i < 6; ++i) {
            records_[i].function = functions[i];
            // The six records get user words 1000 for close through 1005 for mouseMove; record()
            // never reads them.
            records_[i].userWord = 1000 + i;
        }
        current() = this;
    }
    ~CallbackRecorder() {
        QEL::JS_ENGINE_CALLBACKS& t = QEL::gEngineCallbacks;
        t.close = saved_[0];
        t.deactivate = saved_[1];
        t.keyUp = saved_[2];
        t.keyDown = saved_[3];
        t.activate = saved_[4];
        t.mouseMove = saved_[5];
        current() = nullptr;
    }
    CallbackRecorder(const CallbackRecorder&) = delete;
    CallbackRecorder& operator=(const CallbackRecorder&) = delete;

    // Counts by exact slot name with a linear scan; for example, calls keyDown, keyUp, keyDown
    // give count("keyDown") == 2.
    int count(const std::string& slot) const {
        int n = 0;
        for (const Call& call : calls) {
            n += call.slot == slot ? 1 : 0;
        }
        return n;
    }

    std::vector<Call> calls;

private:
    // The slot functions receive only the argument, so this shared static is how they find the
    // live recorder.
    static CallbackRecorder*& current() {
        static CallbackRecorder* recorder = nullptr;
        return recorder;
    }
    // When no recorder is installed the call is dropped; either way the result is 1.
    static std::int32_t record(const char* slot, std::intptr_t argument) {
        if (current() != nullptr) {
            current()->calls.push_back(Call{slot, argument});
        }
        return 1;
    }
    static std::int32_t close(std::intptr_t a) { return record("close", a); }
    static std::int32_t deactivate(std::intptr_t a) { return record("deactivate", a); }
    static std::int32_t keyUp(std::intptr_t a) { return record("keyUp", a); }
    static std::int32_t keyDown(std::intptr_t a) { return record("keyDown", a); }
    static std::int32_t activate(std::intptr_t a) { return record("activate", a); }
    static std::int32_t mouseMove(std::intptr_t a) { return record("mouseMove", a); }

    QEL::JS_CALLBACK records_[6];
    QEL::JS_CALLBACK* saved_[6] = {};
};

}  // namespace test
