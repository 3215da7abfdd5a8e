#pragma once
// The engine's spine: the callback table through which the application plugs in, the
// process-wide engine objects, the application settings, and the shell's entry points.

#include <cstdint>
#include <string>

class JCPropertyMap;

namespace QEL {

class JC_INPUT;
class JC_MAIN_WINDOW;
class JC_RENDERER;
class JC_SOUND_MANAGER;
class JC_REPOSITORY;
struct JS_FRAME_TIMER;
struct JS_THREAD;
class JI_ENGINE_PLATFORM;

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

// Millisecond frame timer over the platform clock. The 32-bit milliseconds wrap; intervals are
// unsigned differences.
struct JS_FRAME_TIMER {
    float* output = nullptr;
    std::uint32_t startTime = 0;
    std::uint32_t currentTime = 0;
    std::uint32_t previousTime = 0;
    float total = 0.0f;
    float frameTime = 0.0f;
    float maximum = 0.0f;  // 0: no maximum

    JS_FRAME_TIMER();  // start, current and previous time = now
    explicit JS_FRAME_TIMER(float* output, float maximum = 0.0f);
    float tick();
};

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
    // True after a pass whose update tick ran; the draw tick accounts time only then.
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

    void* loaderScreen = nullptr;  // application
    void* appState = nullptr;      // application
};

extern JS_ENGINE_OBJECTS gEngineObjects;

// Shell entry points.
void engineRegister(JS_CALLBACK_FUNCTION appMain);
[[noreturn]] std::int32_t engineDefaultClose(std::intptr_t);
void engineResetSettings();
std::int32_t engineInit(const std::string& title);
void engineRun();
std::int32_t engineUpdateTick();
void engineDrawTick();
std::int32_t engineStepFrame(std::intptr_t);
std::int32_t releaseResourceByHandle(std::intptr_t handle);
void engineSetVideoMode(bool fullScreen);
std::int32_t engineShutdown();
std::int32_t engineMain(int argc, char** argv);
std::string gameXmlPath(const std::string& folder);
void setCommandLineProperty(const std::string& key, const std::string& value);

// Registers the application's main function during static initialisation:
//   static QEL::JS_APP_REGISTRAR registrar(&appMain);
struct JS_APP_REGISTRAR {
    explicit JS_APP_REGISTRAR(JS_CALLBACK_FUNCTION appMain) { engineRegister(appMain); }
};

}  // namespace QEL
