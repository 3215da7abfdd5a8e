#pragma once
// Runs the real game in the test process: the application's main function on the calling (main)
// thread over the system's engine platform, with a script that runs once per pass of the main
// loop, just before the pass reads the event queue. The script sees the pass number and may push
// events (keys, clicks, a quit) into the queue as a player would, or look at the game.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/engine_platform.h"

namespace test {

class GameDriver {
public:
    // pass counts from 0; the script runs on the main thread.
    using Script = std::function<void(std::int32_t pass)>;
    // Called after every drawn frame, while its picture is still current.
    using FrameHook = std::function<void()>;

    explicit GameDriver(Script script, FrameHook afterFrame = {});
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // Runs the application's main function (slot 11) and returns its result.
    std::int32_t run();
    std::int32_t passes() const { return pass_; }

    // Writes the picture drawn so far in this frame as a PNG file (from a frame hook); false
    // when there is no renderer or it cannot read back.
    static bool captureFrame(const std::string& path);

private:
    class Platform;
    Script script_;
    FrameHook afterFrame_;
    std::int32_t pass_ = 0;
};

}  // namespace test
