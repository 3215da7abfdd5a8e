// The default platform: the engine's real window and input, renderer, sound manager and
// repository behind the shell's seam. Each module has its own section below.
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/engine_platform.h"
#include "engine/os/lock.h"
#include "engine/platform/input.h"
#include "engine/platform/main_window.h"
#include "engine/platform/renderer.h"
#include "engine/platform/sound_manager.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"

namespace QEL {

namespace {

class EnginePlatform final : public JI_ENGINE_PLATFORM {
public:
    // ------------------------------------------------------------ window and input
    void createInput() override { gEngineObjects.input = new JC_INPUT; }
    std::int32_t createMainWindow(const std::string& title, std::int32_t width, std::int32_t height) override {
        auto* window = new JC_MAIN_WINDOW;
        gEngineObjects.mainWindow = window;
        window->width = width;
        window->height = height;
        return window->create(title);
    }
    void* mainWindowHandle() override {
        return gEngineObjects.mainWindow != nullptr ? gEngineObjects.mainWindow->nativeHandle() : nullptr;
    }
    void ageKeys() override {
        if (gEngineObjects.input != nullptr) {
            gEngineObjects.input->age();
        }
    }
    void pumpMessages() override { QEL::pumpMessages(); }
    void destroyInput() override { delete gEngineObjects.input; }
    void destroyMainWindow() override { delete gEngineObjects.mainWindow; }

    // ------------------------------------------------------------ renderer
    // The renderer stores itself in slot 18; it draws into the main window's GL context, which is
    // current on this (the main) thread.
    std::int32_t createRenderer(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) override {
        auto* renderer = new JC_RENDERER();
        gEngineObjects.renderer = renderer;
        if (renderer->start(mainWindowHandle(), 0.1f, 0.0f) < 0) {
            return -1;
        }
        renderer->setVideoMode(width, height, fullScreen, stretch);
        return 1;
    }
    std::int32_t beginFrame() override {
        return gEngineObjects.renderer != nullptr ? gEngineObjects.renderer->beginFrame() : -1;
    }
    void endFrame() override {
        if (gEngineObjects.renderer != nullptr) {
            gEngineObjects.renderer->endFrame();
        }
    }
    void destroyRenderer() override {
        delete gEngineObjects.renderer;
        gEngineObjects.renderer = nullptr;
    }

    // ------------------------------------------------------------ window and renderer together
    void setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) override {
        if (gEngineObjects.mainWindow != nullptr) {
            gEngineObjects.mainWindow->setMode(width, height, fullScreen, stretch);
        }
        if (gEngineObjects.renderer != nullptr) {
            gEngineObjects.renderer->setVideoMode(width, height, fullScreen, stretch);
        }
    }

    // ------------------------------------------------------------ sound manager
    std::int32_t createSoundManager() override {
        auto* manager = new JC_SOUND_MANAGER;  // fills slot 22
        gEngineObjects.soundManager = manager;
        return manager->open();
    }
    void refreshSounds() override {
        if (JC_SOUND_MANAGER* manager = gEngineObjects.soundManager) {
            manager->refresh();
        }
    }
    void closeSoundManager() override {
        delete gEngineObjects.soundManager;  // closes the device first
        gEngineObjects.soundManager = nullptr;
        gEngineCallbacks.soundManager = nullptr;
    }

    // ------------------------------------------------------------ repository
    // Start-up makes the Resources folder the working directory before the repository exists.
    void createRepository() override {
        enginePaths();
        gEngineObjects.repository = new JC_REPOSITORY();
    }
    void releaseResourceByHandle(std::intptr_t handle) override {
        JC_REPOSITORY* repository = gEngineObjects.repository;
        if (repository == nullptr) {
            return;
        }
        // The descriptor's kind and data are read under the lock that guards their changes.
        const std::lock_guard<os::RecursiveLock> guard(repositoryLock());
        JS_RESOURCE* descriptor = repository->findByHandle(reinterpret_cast<const void*>(handle));
        if (descriptor == nullptr) {
            return;
        }
        if (descriptor->kind == JS_RESOURCE::kindTexture) {
            repository->releaseTextureByHandle(static_cast<JS_TEXTURE*>(descriptor->data));
        } else if (descriptor->kind == JS_RESOURCE::kindXml) {
            repository->releaseXmlByHandle(static_cast<pugi::xml_document*>(descriptor->data));
        }
    }
    void destroyRepository() override {
        delete gEngineObjects.repository;
        gEngineObjects.repository = nullptr;
    }
};

}  // namespace

JI_ENGINE_PLATFORM& defaultEnginePlatform() {
    static EnginePlatform platform;
    return platform;
}

}  // namespace QEL
