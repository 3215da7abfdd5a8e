#pragma once
// The engine's spine: the callback table through which the application plugs in, the
// process-wide engine objects, the application settings, and the shell's entry points.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/os/thread.h"

class JCPropertyMap;

namespace QEL {

class JC_INPUT;
class JC_MAIN_WINDOW;
class JC_RENDERER;
class JC_SOUND_MANAGER;
class JC_REPOSITORY;
class JC_LOADER;

// Callback functions take one pointer-sized word and return a 32-bit result.
using JS_CALLBACK_FUNCTION = std::int32_t (*)(std::intptr_t);

// A callback record: {user word, name, function}. Also used for completion callbacks of
// time-driven objects, bots and widgets.
struct JS_CALLBACK {
    std::intptr_t userWord = 0;
    std::string name;  // empty unless a caller sets it; the engine never reads it
    JS_CALLBACK_FUNCTION function = nullptr;

    // -108 for a null record, 0 for a null function, otherwise the function's result, called
    // with the argument or, when the argument is 0, with the user word.
    static std::int32_t call(const JS_CALLBACK* record, std::intptr_t argument);
    // A new record with the function, user word 0 and an empty name.
    static JS_CALLBACK* create(JS_CALLBACK_FUNCTION function);
};

// Calls a slot the way the engine does: nothing for a null record or a null function,
// otherwise function(user word).
void invokeCallback(const JS_CALLBACK* record);
// Calls a key slot: function(key), or function(user word) when the key is 0.
void invokeKeyCallback(const JS_CALLBACK* record, std::intptr_t key);

// The current mouse point inside the input state (client/design pixels).
struct JS_POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The engine's static callback table. Slot numbers are kept in the comments: other modules
// and the design refer to them.
struct JS_ENGINE_CALLBACKS {
    float frameTime = 0.0f;                      // 0: frame time of the last executed update tick
    JS_CALLBACK* notify = nullptr;               // 1
    JS_CALLBACK* afterDeviceReset = nullptr;     // 2
    JS_CALLBACK* stepFrame = nullptr;            // 3: engineStepFrame
    JS_CALLBACK* releaseResource = nullptr;      // 4: releaseResourceByHandle
    JS_CALLBACK* onStart = nullptr;              // 5
    JS_CALLBACK* update = nullptr;               // 6
    JS_CALLBACK* onExit = nullptr;               // 7
    JS_CALLBACK* draw = nullptr;                 // 8
    JS_CALLBACK* init = nullptr;                 // 9
    JS_CALLBACK* close = nullptr;                // 10
    JS_CALLBACK* appMain = nullptr;              // 11
    JS_CALLBACK* deactivate = nullptr;           // 12
    JS_CALLBACK* keyUp = nullptr;                // 13: called with the virtual key
    JS_CALLBACK* keyDown = nullptr;              // 14: called with the virtual key
    JS_CALLBACK* activate = nullptr;             // 15
    JS_CALLBACK* mouseMove = nullptr;            // 16
    JS_POINT* mousePoint = nullptr;              // 17: inside the input state
    JC_RENDERER* renderer = nullptr;             // 18
    JC_INPUT* input = nullptr;                   // 19
    std::int32_t desktopHeight = 0;              // 20
    std::int32_t desktopWidth = 0;               // 21
    JC_SOUND_MANAGER* soundManager = nullptr;    // 22
    std::int32_t soundSourcesInUse = 0;          // 23: at most 16
};

extern JS_ENGINE_CALLBACKS gEngineCallbacks;

// Millisecond frame timer over the engine clock (os::currentClock). The 32-bit milliseconds wrap;
// intervals are unsigned differences.
struct JS_FRAME_TIMER {
    float* output = nullptr;          // receives each frame time; may be null
    std::uint32_t startTime = 0;
    std::uint32_t currentTime = 0;    // the time of the last tick
    std::uint32_t previousTime = 0;   // the time of the previous tick
    float total = 0.0f;               // sum of all frame times
    float frameTime = 0.0f;
    float maximum = 0.0f;             // 0: no maximum

    JS_FRAME_TIMER();  // start, current and previous time = now
    explicit JS_FRAME_TIMER(float* output, float maximum = 0.0f);
    // The seconds since the previous tick, at most the maximum; written to the output.
    float tick();
};

// A worker thread started by startThread. The record stays in the engine thread list until
// remove() is called.
struct JS_THREAD {
    std::uint32_t id = 0;  // unique among the threads of the process, never 0
    os::Thread thread;
    JS_CALLBACK_FUNCTION function = nullptr;
    std::intptr_t argument = 0;

    // 259 while the function runs, then its result; -1 when the thread could not be started.
    std::int32_t exitCode() const { return thread.exitCode(); }
    // Deletes the first record of the thread list with this record's id (normally this one) and
    // takes it out of the list; nothing when there is none. A thread still running is asked to
    // stop and joined first.
    void remove();
};

// Appends a new record to the thread list and starts function(argument) on a new thread at a
// raised priority (when the system allows it).
JS_THREAD* startThread(JS_CALLBACK_FUNCTION function, std::intptr_t argument);
// The records of every started thread that was not removed, in start order (a snapshot).
std::vector<JS_THREAD*> engineThreads();

// The sound thread's body: every 10 ms one pass over the sounds (the platform's refreshSounds,
// which takes the sound lock before it looks at the sound list) until the thread is asked to
// stop; then -113.
std::int32_t soundThreadMain(std::intptr_t);

// The application settings: one process-wide record, created on first use.
struct JS_APP_SETTINGS {
    bool fullScreen = false;
    bool stretch = false;
    bool running = false;
    std::string title = "Quelmar Game";
    std::int32_t desktopWidth = 0;
    std::int32_t desktopHeight = 0;
    std::int32_t width = 1024;
    std::int32_t height = 768;
    std::int32_t measuredDrawRate = 0;
    std::int32_t drawCap = 60;
    std::int32_t measuredUpdateRate = 0;
    std::int32_t updateCap = 0;
    float drawAccumulator = 0.0f;
    float updateAccumulator = 0.0f;
    JS_FRAME_TIMER limiterTimer;
    std::int32_t drawCount = 0;
    std::int32_t updateCount = 0;
    JS_THREAD* soundThread = nullptr;
    // Set by an update tick that ran (not one that ended in the limiter) and consumed by the
    // draw tick of the same pass: a draw accounts the published frame time only once, so game
    // time keeps real time whether or not presenting waits for the display.
    bool updatedThisPass = false;
};

// The settings accessor: creates the record (engineResetSettings) on first use.
JS_APP_SETTINGS& appSettings();

// The process-wide engine objects, created and deleted by the shell. The last fields belong to
// the application, which the engine neither creates nor deletes.
struct JS_ENGINE_OBJECTS {
    JC_INPUT* input = nullptr;
    JS_APP_SETTINGS* settings = nullptr;
    JC_REPOSITORY* repository = nullptr;
    JC_SOUND_MANAGER* soundManager = nullptr;
    JCPropertyMap* commandLine = nullptr;
    JS_FRAME_TIMER* frameTimer = nullptr;
    JC_MAIN_WINDOW* mainWindow = nullptr;
    JC_RENDERER* renderer = nullptr;

    JC_LOADER* loaderScreen = nullptr;  // application: its loading screen
    void* appState = nullptr;           // application
};

extern JS_ENGINE_OBJECTS gEngineObjects;

// Shell entry points.

// What the application's main function returns after a run that ended as asked, and when the
// engine or the application could not be set up.
constexpr std::int32_t kAppRunEnded = 100500;
constexpr std::int32_t kAppRunFailed = -100500;
// The process's exit status for the application main's result: EXIT_SUCCESS after a run that
// ended as asked, EXIT_FAILURE for anything else. The system keeps only the low eight bits of a
// status, so the result itself would read as a failure (100500 is 148) or as a success.
int processExitStatus(std::int32_t appResult);

// Puts the application's main function in slot 11 and engineDefaultClose in slot 10.
void engineRegister(JS_CALLBACK_FUNCTION appMain);
// Ends the process at once with exit code -100500.
[[noreturn]] std::int32_t engineDefaultClose(std::intptr_t);
// Gives the settings record its defaults (limiter timer started now) and clears the engine
// object pointers.
void engineResetSettings();
// Start-up: input, main window, renderer, frame timer, sound manager, repository, then the init
// callback, whose result it returns (-108 without one). When the main window or the renderer
// cannot be made it says so (standard error and a message box), removes what it created and
// returns the platform's negative result without calling the init callback.
std::int32_t engineInit(const std::string& title);
// The main loop: update and draw ticks while the running flag is set.
void engineRun();
std::int32_t engineUpdateTick();
void engineDrawTick();
// Slot 3: -109 when not running; else an update tick, then -109 when it cleared the running
// flag, else a draw tick and 1.
std::int32_t engineStepFrame(std::intptr_t);
// Slot 4: releases the texture or XML resource whose loaded data is the handle. Always 0.
std::int32_t releaseResourceByHandle(std::intptr_t handle);
// Switches window and renderer to 1024 x 768 with the flag and stretch on, unless already set.
void engineSetVideoMode(bool fullScreen);
// Stops the threads, deletes the engine objects and the records of slots 3 and 4. Returns 1.
std::int32_t engineShutdown();
// The program's main: stores the command line in a new map (gEngineObjects.commandLine), then
// calls slot 11 (-108 when it is empty).
std::int32_t engineMain(int argc, char** argv);
// Stores the arguments (the program name included) in the map: "-name value" sets name to the
// text value, "-name" followed by another "-name" sets name to true, a trailing "-name" is
// dropped and any other argument is ignored.
void readCommandLine(JCPropertyMap& map, int argc, const char* const* argv);
// The folder (ending with "/") followed by "game.xml".
std::string gameXmlPath(const std::string& folder);

// Registers the application's main function during static initialisation:
//   static QEL::JS_APP_REGISTRAR registrar(&appMain);
struct JS_APP_REGISTRAR {
    explicit JS_APP_REGISTRAR(JS_CALLBACK_FUNCTION appMain) { engineRegister(appMain); }
};

}  // namespace QEL
