#pragma once
// A gate for thread tests: a thread function that runs until the test opens the gate.

#include <atomic>
#include <cstdint>
#include <thread>

namespace test {

inline std::atomic<bool> gateOpen{false};

// Waits for the gate, then returns its argument.
inline std::int32_t waitAtGate(std::intptr_t result) {
    while (!gateOpen.load()) {
        std::this_thread::yield();
    }
    return static_cast<std::int32_t>(result);
}

}  // namespace test
