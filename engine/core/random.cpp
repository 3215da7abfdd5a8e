/*
 * Holds the engine's single linear congruential state in a file-local word and offers seeding,
 * stepping and derived float and integer draws, each draw advancing the state once.
 */
#include "engine/core/random.h"

#include "engine/core/engine.h"

namespace QEL {

namespace {

std::uint32_t gState = 0;

}  // namespace

std::uint32_t randomState() { return gState; }

void randomSeed(std::uint32_t seed) { gState = seed; }

void randomSeedFromFrameTimer() {
    if (gEngineObjects.frameTimer != nullptr) {
        gState = gEngineObjects.frameTimer->currentTime;
    }
}

std::uint32_t randomNext() {
    gState = gState * 1664525u + 1013904223u;
    return gState;
}

float randomUnit() { return static_cast<float>(randomNext() >> 16) / 65535.0f; }

std::int32_t randomRange(std::int32_t from, std::int32_t to) {
    if (to == from) {
        return from;
    }
    // Computed in 64 bits so that to - from cannot overflow, e.g. from -2^31 to 2^31 - 1.
    const std::int64_t span = static_cast<std::int64_t>(to) - from;
    const std::int64_t drawn = static_cast<std::int64_t>(randomNext() & 0x7FFFFFFFu);
    return static_cast<std::int32_t>(from + drawn % span);
}

}  // namespace QEL
