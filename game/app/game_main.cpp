// The game's side of the engine shell.
#include "game/app/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/os/files.h"
#include "engine/os/message_box.h"
#include "engine/platform/main_window.h"
#include "engine/platform/renderer.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/ui/window.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/app/loader_screen.h"

namespace {

constexpr std::int32_t kSetUpFailed = -112;
constexpr std::uint32_t kClearColor = 0xFF444444u;
constexpr float kMaxFrameTime = 1.0f / 30.0f;
constexpr float kPlaylistInterval = 2.5f;
constexpr const char* kSetUpFailedText = "The game could not be set up and has to close.";
constexpr const char* kAlreadyRunningText =
    "The game is already running. Only one copy of it can use your saved games at a time.";

const QEL::JS_APP_REGISTRAR registrar(&gameMain);

// Static initialisation runs on the process's main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

// While the main loop runs, the process may still be ended by exit() from under it: the window
// system's library does so when the display connection goes (the X server ends, the window is
// killed). The profiles and settings are then saved if they can be, and the process ends with a
// failure status at once: the static objects are never destroyed while the game still uses them.
bool mainLoopRunning = false;

gcLoaderScreen* loaderScreen() {
    return static_cast<gcLoaderScreen*>(QEL::gEngineObjects.loaderScreen);
}

// The hub while the context has one, else null.
gcAppServices* hub() {
    return appRun().shutDown ? nullptr : gcAppContext::instance()->services();
}

gcGame* game() {
    gcAppServices* services = hub();
    return services != nullptr ? services->game : nullptr;
}

// Says that the set-up failed, and at which step and file.
void showSetUpFailure(const char* what = kSetUpFailedText) {
    std::string text = what;
    const std::string& problem = gcAppContext::instance()->setUpProblem();
    if (!problem.empty()) {
        text += "\n" + problem;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    void* window = QEL::gEngineObjects.mainWindow != nullptr ? QEL::gEngineObjects.mainWindow->nativeHandle() : nullptr;
    os::showMessageBox("Error", text, window, os::MessageBoxIcon::error);
}

// What the exit step's saves keep, written without the game's windows or the display: only on the
// main thread, once the set-up is over (the loader thread no longer touches the profiles).
void saveWithoutTheDisplay() {
    gcAppServices* services = hub();
    if (std::this_thread::get_id() != mainThreadId || appRun().state != gcAppState::game || services == nullptr ||
        services->game == nullptr) {
        return;
    }
    gcAppContext* context = gcAppContext::instance();
    services->packs.storeProgress(services->players.current());
    const std::string problem = services->players.save(context->savePath());  // logged there
    const bool settingsSaved = context->saveSettings();
    if (problem.empty() && settingsSaved) {
        std::fprintf(stderr, "The game was ended from outside while it ran; its profiles and settings are saved.\n");
    }
}

void onExitDuringTheRun() {
    if (!mainLoopRunning) {
        return;  // the game's own way out
    }
    mainLoopRunning = false;
    saveWithoutTheDisplay();
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// The loading screen's sprites give their textures back, then the screen goes; its destructor
// waits for the loader thread first.
void deleteLoaderScreen() {
    gcLoaderScreen* screen = loaderScreen();
    if (screen == nullptr) {
        return;
    }
    screen->background.releaseTexture();
    screen->logo.releaseTexture();
    screen->animation.releaseTexture();
    delete screen;
    QEL::gEngineObjects.loaderScreen = nullptr;
}

void install(QEL::JS_CALLBACK*& slot, QEL::JS_CALLBACK_FUNCTION function) {
    delete slot;
    slot = QEL::JS_CALLBACK::create(function);
}

void release(QEL::JS_CALLBACK*& slot) {
    delete slot;
    slot = nullptr;
}

void openIfNamed(const std::string& file) {
    if (!file.empty()) {
        os::openWithDesktop(QEL::enginePaths().startDirectory + file);
    }
}

std::string editionText(const std::string& key) {
    const JCProperty* property = gcAppContext::instance()->edition().find(key);
    return property != nullptr ? property->text() : std::string();
}

// The game a focus change goes to, in the game state only. Without it, the focus callback's early
// answer: 0 when there is no game (not made yet, or shut down), 1 while loading.
std::int32_t focusTarget(gcGame*& target) {
    target = nullptr;
    gcGame* current = game();
    if (current == nullptr) {
        return 0;
    }
    if (appRun().state == gcAppState::loading) {
        return 1;
    }
    target = current;
    return 0;
}

}  // namespace

gcAppRun& appRun() {
    static gcAppRun run;
    return run;
}

std::int32_t gameMain(std::intptr_t) {
    QEL::gEngineObjects.settings = &QEL::appSettings();

    QEL::JS_ENGINE_CALLBACKS& slots = QEL::gEngineCallbacks;
    install(slots.update, &onAppUpdate);
    install(slots.draw, &onAppDraw);
    install(slots.init, &onAppInit);
    install(slots.keyDown, &onKeyDown);
    install(slots.keyUp, &onKeyUp);
    install(slots.mouseMove, &onMouseMove);
    install(slots.onExit, &onAppExit);
    install(slots.close, &onAppClose);
    install(slots.deactivate, &onFocusLost);
    install(slots.activate, &onFocusGained);

    if (QEL::engineInit("") < 0) {
        // The engine objects that were made go again; the context never started the game.
        QEL::engineShutdown();
        return QEL::kAppRunFailed;
    }
    if (QEL::gEngineCallbacks.renderer != nullptr) {
        QEL::gEngineCallbacks.renderer->setClearColor(kClearColor);
    }
    // Registered after the context exists, so that it runs before the context is destroyed.
    static const bool exitWatched = (gcAppContext::instance(), std::atexit(&onExitDuringTheRun) == 0);
    (void)exitWatched;
    mainLoopRunning = true;
    QEL::engineRun();
    mainLoopRunning = false;
    return appRun().setupFailed ? QEL::kAppRunFailed : QEL::kAppRunEnded;
}

std::int32_t onAppUpdate(std::intptr_t) {
    return 1;
}

std::int32_t onAppInit(std::intptr_t) {
    gcAppRun& run = appRun();
    run.state = gcAppState::loading;
    run.setupFailed = false;
    run.shutDown = false;

    if (QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository) {
        repository->setPassword(gcAppContext::kProductId);
    }
    QEL::JS_APP_SETTINGS& settings = QEL::appSettings();
    settings.updateCap = 60;
    settings.drawCap = 60;
    if (QEL::gEngineObjects.frameTimer != nullptr) {
        QEL::gEngineObjects.frameTimer->maximum = kMaxFrameTime;
    }

    gcAppContext* context = gcAppContext::instance();
    if (!context->init()) {
        run.setupFailed = true;
        showSetUpFailure(context->saveFolderInUse() ? kAlreadyRunningText : kSetUpFailedText);
        return kSetUpFailed;
    }

    auto* screen = new gcLoaderScreen(context->services()->windows, run.routine);
    QEL::gEngineObjects.loaderScreen = screen;
    screen->background.acquireTexture();
    screen->logo.acquireTexture();
    screen->animation.acquireTexture();
    // From here a required document that the loader thread cannot load ends the run with its box.
    QEL::raisePendingFatalError();
    screen->start();
    return 1;
}

std::int32_t loaderWork(QEL::JC_LOADER* loader) {
    loader->setProgress(10);
    std::int32_t result = kSetUpFailed;
    gcGame* current = game();
    if (current == nullptr) {
        gcAppContext::instance()->failSetUp("making the game object", "");
    } else if (current->init()) {
        loader->setProgress(40);
        current->activateMenuWindows();
        result = 1;
    }
    return loader->finish(result);
}

std::int32_t onAppDraw(std::intptr_t) {
    gcAppRun& run = appRun();
    gcAppContext* context = gcAppContext::instance();
    if (run.state == gcAppState::loading) {
        // What the loader thread hands over (textures of windows, cursor settings) runs here.
        if (gcGame* current = game()) {
            current->runMainThreadTasks();
        }
        if (gcLoaderScreen* screen = loaderScreen()) {
            screen->update();
        }
    } else if (gcGame* current = game()) {
        current->update();
        hub()->sounds.update();
    }

    if (run.state == gcAppState::loading) {
        gcLoaderScreen* screen = loaderScreen();
        if (screen != nullptr) {
            screen->draw();
            if (screen->isDone()) {
                const std::int32_t code = QEL::loaderExitCode();
                // The set-up's thread is over before anything of the screen goes.
                deleteLoaderScreen();
                run.state = gcAppState::game;
                if (code < 0) {
                    // Never play a game that is only half set up.
                    run.setupFailed = true;
                    QEL::appSettings().running = false;
                    showSetUpFailure();
                } else {
                    onLoadingFinished();
                }
            }
        }
    } else if (gcGame* current = game()) {
        current->draw();
    }

    context->drawSideBars();
    return 1;
}

std::int32_t onLoadingFinished(std::intptr_t) {
    gcAppContext* context = gcAppContext::instance();
    gcAppServices* services = hub();
    gcGame* current = game();
    if (services == nullptr || current == nullptr) {
        return 1;
    }

    const gcPlayer* player = dynamic_cast<const gcPlayer*>(services->players.current());
    current->showSystemCursor(player != nullptr && !player->gameCursor());

    for (JCWindow* window : services->windows.loaded) {
        window->onRefresh();
    }

    if (context->isMobilePlatform()) {
        current->openPacks();
    } else {
        services->windows.show("Title");
    }

    services->sounds.setPlaylistTimerEnabled(true);
    if (JCSoundGroup* music = services->sounds.find("music")) {
        services->sounds.setPlaylistInterval(kPlaylistInterval);
        services->sounds.setPlaylistAccumulator(0.0f);
        music->startPlaylist();
    }

    if (QEL::gEngineObjects.mainWindow != nullptr) {
        QEL::gEngineObjects.mainWindow->setCaption(services->strings.getWide("window_title"));
    }
    return 1;
}

std::int32_t onKeyDown(std::intptr_t key) {
    if (appRun().state == gcAppState::loading) {
        if (gcLoaderScreen* screen = loaderScreen()) {
            screen->nextSplash();
        }
    } else if (gcGame* current = game()) {
        current->onKeyDown(static_cast<std::int32_t>(key));
    }
    return 1;
}

std::int32_t onKeyUp(std::intptr_t key) {
    if (appRun().state == gcAppState::game) {
        if (gcGame* current = game()) {
            current->onKeyUp(static_cast<std::int32_t>(key));
        }
    }
    return 1;
}

std::int32_t onMouseMove(std::intptr_t) {
    if (appRun().state == gcAppState::game) {
        if (gcGame* current = game()) {
            current->onMouseMove();
        }
    }
    return 1;
}

std::int32_t onAppClose(std::intptr_t) {
    QEL::appSettings().running = false;
    return 1;
}

std::int32_t onAppExit(std::intptr_t) {
    deleteLoaderScreen();

    // Read before the context lets its edition go.
    const std::string urlFile = editionText("url_file");
    const std::string exeFile = editionText("exe_file");

    gcAppContext::instance()->shutdown();
    appRun().shutDown = true;

    if (QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository) {
        repository->collect();
        for (const char* group : {"data/share/main/other", "data/share/image/gui", "data", ""}) {
            repository->unload(group);
        }
    }

    QEL::JS_ENGINE_CALLBACKS& slots = QEL::gEngineCallbacks;
    release(slots.update);
    release(slots.draw);
    release(slots.init);
    release(slots.keyDown);
    release(slots.keyUp);
    release(slots.mouseMove);
    release(slots.onExit);
    release(slots.close);

    openIfNamed(urlFile);
    openIfNamed(exeFile);

    QEL::engineShutdown();
    return 1;
}

std::int32_t onFocusLost(std::intptr_t) {
    gcGame* current = nullptr;
    if (const std::int32_t early = focusTarget(current); current == nullptr) {
        return early;
    }
    gcGameplay& gameplay = current->gameplay();
    if (gameplay.isActive() && gameplay.board().solvedFraction() < 1.0f && !gameplay.isPaused()) {
        current->sendCommand("gameplay::pause");
        hub()->windows.show("GP_Menu");
    }
    current->saveAll();
    gcAppContext::instance()->muteSounds();
    return 0;
}

std::int32_t onFocusGained(std::intptr_t) {
    gcGame* current = nullptr;
    if (const std::int32_t early = focusTarget(current); current == nullptr) {
        return early;
    }
    gcAppContext::instance()->restoreVolumes();
    if (auto* player = dynamic_cast<gcPlayer*>(hub()->players.current())) {
        player->health().update();
    }
    return 0;
}
