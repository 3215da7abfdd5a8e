#pragma once
// The engine's one pseudo-random generator, shared by the particle emitters and the game (the
// board's random cell, the level start window's tip): a 32-bit state, 0 at program start, that
// advances as state := state x 1664525 + 1013904223 (modulo 2^32). Anyone may re-seed it, from
// the frame timer's milliseconds or otherwise, and every user sees the new sequence.
// Main thread only: the state is not synchronised.

#include <cstdint>

namespace QEL {

// The current state.
std::uint32_t randomState();
// Sets the state.
void randomSeed(std::uint32_t seed);
// Sets the state to the engine frame timer's current time in milliseconds; nothing while there is
// no frame timer.
void randomSeedFromFrameTimer();
// Advances the state once and returns the new state.
std::uint32_t randomNext();
// Advances once and returns (state >> 16) / 65535: 0 to 1, both ends included.
float randomUnit();
// An integer in [from, to): advances once and returns from + (state & 0x7FFFFFFF) mod (to - from)
// (the remainder taken with the sign rules of C++, so for to < from the result lies in
// [from, 2 from - to)). An empty range (to == from) returns from without advancing.
std::int32_t randomRange(std::int32_t from, std::int32_t to);

}  // namespace QEL
