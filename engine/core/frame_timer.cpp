/*
 * Measures the time between ticks with the millisecond clock, turns it into seconds, caps it and
 * writes it to an optional output slot.
 */
#include <atomic>

#include "engine/core/engine.h"
#include "engine/os/clock.h"

namespace QEL {

JS_FRAME_TIMER::JS_FRAME_TIMER() : JS_FRAME_TIMER(nullptr, 0.0f) {}

// All three times start at construction, so the first tick measures from here.
JS_FRAME_TIMER::JS_FRAME_TIMER(float* output, float maximum) : output(output), maximum(maximum) {
    startTime = os::milliseconds();
    currentTime = startTime;
    previousTime = startTime;
}

float JS_FRAME_TIMER::tick() {
    const std::uint32_t now = os::milliseconds();
    const std::uint32_t elapsed = now - previousTime;  // unsigned: right across the wrap
    currentTime = now;
    previousTime = now;
    // Example: 16 ms gives 0.016. With a maximum of 0.1, a 250 ms stall gives 0.1.
    frameTime = static_cast<float>(elapsed) / 1000.0f;
    // A maximum of 0 means no cap.
    if (maximum != 0.0f && frameTime > maximum) {
        frameTime = maximum;
    }
    if (output != nullptr) {
        // Slot 0 is also read by the sound thread.
        std::atomic_ref<float>(*output).store(frameTime, std::memory_order_relaxed);
    }
    // total sums the capped times, not wall time.
    total += frameTime;
    return frameTime;
}

}  // namespace QEL
