#pragma once
// The game's side of the engine shell: the application's main function, registered with the
// engine before main runs, and the callbacks it installs. They order start-up (engine, context,
// loading screen, set-up on the loader thread, first window) and shut-down, switch each frame
// between the loading state and the game state, and route input and focus to the game object.

#include <cstdint>

#include "engine/core/loader_thread.h"

// The states of a run.
enum class gcAppState : std::int32_t { loading = 0, game = 1 };

// The application's main function: 100500 after a run, -100500 when the engine or the game could
// not be set up.
std::int32_t gameMain(std::intptr_t = 0);

std::int32_t onAppInit(std::intptr_t = 0);
// The set-up on the loader thread: 1 after a complete set-up, -112 otherwise.
std::int32_t loaderWork(QEL::JC_LOADER* loader);
std::int32_t onLoadingFinished(std::intptr_t = 0);
std::int32_t onAppUpdate(std::intptr_t = 0);
std::int32_t onAppDraw(std::intptr_t = 0);
std::int32_t onKeyDown(std::intptr_t key);
std::int32_t onKeyUp(std::intptr_t key);
std::int32_t onMouseMove(std::intptr_t = 0);
std::int32_t onAppClose(std::intptr_t = 0);
std::int32_t onAppExit(std::intptr_t = 0);
// 1 when they return early while loading, otherwise 0.
std::int32_t onFocusLost(std::intptr_t = 0);
std::int32_t onFocusGained(std::intptr_t = 0);

// The run's state, open for tests.
struct gcAppRun {
    gcAppState state = gcAppState::loading;
    // The routine the loading screen runs; loaderWork unless a test replaces it.
    QEL::JS_LOADER_ROUTINE routine = &loaderWork;
    // Set when the set-up failed: the run ends without the game ever being played.
    bool setupFailed = false;
    // Set by the exit step: later focus events find nothing to work on.
    bool shutDown = false;
};
gcAppRun& appRun();
