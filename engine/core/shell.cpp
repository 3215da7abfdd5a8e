// The application shell: the callback table, the engine objects, the settings, start-up, the
// update/draw loop and shutdown.
#include <atomic>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/engine_platform.h"
#include "engine/core/fatal_error.h"
#include "engine/core/property_map.h"
#include "engine/os/clock.h"
#include "engine/os/message_box.h"

namespace QEL {

JS_ENGINE_CALLBACKS gEngineCallbacks;
JS_ENGINE_OBJECTS gEngineObjects;

namespace {

constexpr std::int32_t kDesignWidth = 1024;
constexpr std::int32_t kDesignHeight = 768;

std::atomic<JI_ENGINE_PLATFORM*> installedPlatform{nullptr};

JS_APP_SETTINGS& settingsRecord() {
    static JS_APP_SETTINGS settings;
    return settings;
}

void showStartUpError(const char* text) {
    os::showMessageBox("Error", text, enginePlatform().mainWindowHandle(), os::MessageBoxIcon::error);
}

void showNoSoundWarning() {
    os::showMessageBox("Warning", "No sound device has been detected. The game will continue without audio.",
                       enginePlatform().mainWindowHandle(), os::MessageBoxIcon::warning);
}

// Deletes the objects engineInit creates, in shutdown order, and clears every pointer to them.
void releaseEngineObjects() {
    JI_ENGINE_PLATFORM& platform = enginePlatform();

    gEngineCallbacks.input = nullptr;
    gEngineCallbacks.mousePoint = nullptr;  // points into the input state
    platform.destroyInput();
    gEngineObjects.input = nullptr;

    platform.destroyRenderer();
    gEngineObjects.renderer = nullptr;
    gEngineCallbacks.renderer = nullptr;

    platform.destroyMainWindow();
    gEngineObjects.mainWindow = nullptr;

    delete gEngineObjects.frameTimer;
    gEngineObjects.frameTimer = nullptr;

    platform.closeSoundManager();
    gEngineObjects.soundManager = nullptr;
    gEngineCallbacks.soundManager = nullptr;

    platform.destroyRepository();
    gEngineObjects.repository = nullptr;
}

// The update limiter: true when this pass comes before the next update slot; it has then slept
// for the rest of the slot.
bool limitUpdate(JS_APP_SETTINGS& settings) {
    settings.updateAccumulator += settings.limiterTimer.tick();
    if (settings.updateCap == 0) {
        return false;
    }
    const float slot = 1.0f / static_cast<float>(settings.updateCap);
    const float target = static_cast<float>(settings.updateCount + 1) * slot;
    if (target > settings.updateAccumulator) {
        os::sleep(static_cast<std::uint32_t>((target - settings.updateAccumulator) * 1000.0f));
        return true;
    }
    return false;
}

}  // namespace

JI_ENGINE_PLATFORM& enginePlatform() {
    JI_ENGINE_PLATFORM* platform = installedPlatform.load(std::memory_order_acquire);
    return platform != nullptr ? *platform : defaultEnginePlatform();
}

void setEnginePlatform(JI_ENGINE_PLATFORM* platform) {
    installedPlatform.store(platform, std::memory_order_release);
}

void engineRegister(JS_CALLBACK_FUNCTION appMain) {
    gEngineCallbacks.appMain = JS_CALLBACK::create(appMain);
    gEngineCallbacks.close = JS_CALLBACK::create(&engineDefaultClose);
}

std::int32_t engineDefaultClose(std::intptr_t) {
    std::_Exit(kAppRunFailed);
}

int processExitStatus(std::int32_t appResult) {
    return appResult == kAppRunEnded ? EXIT_SUCCESS : EXIT_FAILURE;
}

void engineResetSettings() {
    settingsRecord() = JS_APP_SETTINGS{};
    gEngineObjects.settings = &settingsRecord();
    gEngineObjects.input = nullptr;
    gEngineObjects.mainWindow = nullptr;
    gEngineObjects.renderer = nullptr;
    gEngineObjects.frameTimer = nullptr;
    gEngineObjects.soundManager = nullptr;
    gEngineObjects.repository = nullptr;
}

JS_APP_SETTINGS& appSettings() {
    static const bool created = (engineResetSettings(), true);
    (void)created;
    return settingsRecord();
}

std::int32_t engineInit(const std::string& title) {
    JS_APP_SETTINGS& settings = appSettings();
    JI_ENGINE_PLATFORM& platform = enginePlatform();

    settings.title = title;
    platform.createInput();

    const std::int32_t window = platform.createMainWindow(settings.title, settings.width, settings.height);
    if (window < 0) {
        showStartUpError("The main window could not be created.");
        releaseEngineObjects();
        return window;
    }
    settings.desktopWidth = gEngineCallbacks.desktopWidth;
    settings.desktopHeight = gEngineCallbacks.desktopHeight;

    const std::int32_t renderer =
        platform.createRenderer(settings.width, settings.height, settings.fullScreen, settings.stretch);
    if (renderer < 0) {
        showStartUpError("The renderer could not be started.");
        releaseEngineObjects();
        return renderer;
    }

    gEngineObjects.frameTimer = new JS_FRAME_TIMER(&gEngineCallbacks.frameTime);

    if (platform.createSoundManager() != 1) {
        showNoSoundWarning();
    }
    platform.createRepository();

    gEngineCallbacks.releaseResource = JS_CALLBACK::create(&releaseResourceByHandle);
    gEngineCallbacks.stepFrame = JS_CALLBACK::create(&engineStepFrame);

    return JS_CALLBACK::call(gEngineCallbacks.init, 0);
}

void engineRun() {
    if (gEngineObjects.input == nullptr || gEngineObjects.renderer == nullptr) {
        return;
    }
    JS_APP_SETTINGS& settings = appSettings();
    if (settings.soundThread == nullptr) {
        settings.soundThread = startThread(&soundThreadMain, 0);
    }
    settings.running = true;
    invokeCallback(gEngineCallbacks.onStart);
    while (settings.running) {
        // A required document that a worker thread could not load ends the process here.
        raisePendingFatalError();
        engineUpdateTick();
        if (settings.running) {
            engineDrawTick();
        }
    }
    // The exit waits for the workers; one that fails to load from now on ends the process itself.
    stopServingFatalErrors();
    invokeCallback(gEngineCallbacks.onExit);
}

std::int32_t engineUpdateTick() {
    JS_APP_SETTINGS& settings = appSettings();
    settings.updatedThisPass = false;
    if (limitUpdate(settings)) {
        return 0;
    }
    settings.updatedThisPass = true;
    ++settings.updateCount;
    if (settings.updateAccumulator >= 1.0f) {
        settings.measuredUpdateRate = settings.updateCount;
        settings.updateAccumulator = 0.0f;
        settings.updateCount = 0;
    }
    if (gEngineObjects.frameTimer != nullptr) {
        gEngineObjects.frameTimer->tick();
    }
    invokeCallback(gEngineCallbacks.update);
    JI_ENGINE_PLATFORM& platform = enginePlatform();
    platform.ageKeys();
    platform.pumpMessages();
    return 0;
}

void engineDrawTick() {
    JS_APP_SETTINGS& settings = appSettings();
    // Only the pass whose update tick ran accounts its frame time and may draw: a pass that
    // ended in the limiter published no new time.
    if (!settings.updatedThisPass) {
        return;
    }
    settings.updatedThisPass = false;
    settings.drawAccumulator += gEngineCallbacks.frameTime;
    if (settings.drawCap != 0) {
        // The n-th draw of a second is due once n - 1/2 slots of frame time are accounted. The
        // application advances only in its draws, by the last frame time, so a frame whose update
        // came on time must not be skipped because millisecond steps, sleep overshoot or float
        // rounding left the account a hair short of n slots: that frame's time would be lost.
        const float slot = 1.0f / static_cast<float>(settings.drawCap);
        if ((static_cast<float>(settings.drawCount) + 0.5f) * slot > settings.drawAccumulator) {
            return;
        }
    }
    JI_ENGINE_PLATFORM& platform = enginePlatform();
    if (platform.beginFrame() != 1) {
        return;
    }
    ++settings.drawCount;
    if (settings.drawAccumulator >= 1.0f) {
        settings.measuredDrawRate = settings.drawCount;
        settings.drawAccumulator = 0.0f;
        settings.drawCount = 0;
    }
    invokeCallback(gEngineCallbacks.draw);
    platform.endFrame();
}

std::int32_t engineStepFrame(std::intptr_t) {
    JS_APP_SETTINGS& settings = appSettings();
    if (!settings.running) {
        return -109;
    }
    engineUpdateTick();
    if (!settings.running) {
        return -109;
    }
    engineDrawTick();
    return 1;
}

std::int32_t releaseResourceByHandle(std::intptr_t handle) {
    enginePlatform().releaseResourceByHandle(handle);
    return 0;
}

void engineSetVideoMode(bool fullScreen) {
    JS_APP_SETTINGS& settings = appSettings();
    if (settings.width == kDesignWidth && settings.height == kDesignHeight &&
        settings.fullScreen == fullScreen && settings.stretch) {
        return;
    }
    settings.width = kDesignWidth;
    settings.height = kDesignHeight;
    settings.fullScreen = fullScreen;
    settings.stretch = true;
    enginePlatform().setVideoMode(settings.width, settings.height, settings.fullScreen, settings.stretch);
}

std::int32_t engineShutdown() {
    JS_APP_SETTINGS& settings = appSettings();
    if (settings.soundThread != nullptr) {
        settings.soundThread->remove();  // asks it to stop and joins it
        settings.soundThread = nullptr;
    }
    // Workers still running would use the objects deleted below: wait for them. Their records
    // stay with their owners.
    for (JS_THREAD* worker : engineThreads()) {
        worker->thread.requestStop();
        worker->thread.join();
    }

    releaseEngineObjects();

    delete gEngineObjects.commandLine;
    gEngineObjects.commandLine = nullptr;

    delete gEngineCallbacks.releaseResource;
    gEngineCallbacks.releaseResource = nullptr;
    delete gEngineCallbacks.stepFrame;
    gEngineCallbacks.stepFrame = nullptr;
    return 1;
}

void readCommandLine(JCPropertyMap& map, int argc, const char* const* argv) {
    std::string pendingName;
    bool pending = false;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (!argument.empty() && argument.front() == '-') {
            if (pending) {
                map.setBool(pendingName, true);
            }
            pendingName = argument.substr(1);
            pending = true;
        } else if (pending) {
            map.setString(pendingName, argument);
            pending = false;
        }
    }
}

std::int32_t engineMain(int argc, char** argv) {
    delete gEngineObjects.commandLine;
    gEngineObjects.commandLine = new JCPropertyMap;
    readCommandLine(*gEngineObjects.commandLine, argc, argv);
    return JS_CALLBACK::call(gEngineCallbacks.appMain, 0);
}

std::string gameXmlPath(const std::string& folder) {
    return folder + "game.xml";
}

}  // namespace QEL

void setCommandLineProperty(const std::string& key, const std::string& value) {
    if (QEL::gEngineObjects.commandLine != nullptr) {
        QEL::gEngineObjects.commandLine->setString(key, value);
    }
}
