#pragma once
// A platform for tests of the shell: no window, device or sound, only a log of the calls. Its
// engine objects are placeholders that the shell can test for but never uses.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_platform.h"

namespace test {

class FakeEnginePlatform final : public QEL::JI_ENGINE_PLATFORM {
public:
    // Installs itself as the engine's platform; the destructor restores the default one.
    FakeEnginePlatform();
    ~FakeEnginePlatform() override;

    void createInput() override;
    std::int32_t createMainWindow(const std::string& title, std::int32_t width, std::int32_t height) override;
    std::int32_t createRenderer(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) override;
    std::int32_t createSoundManager() override;
    void createRepository() override;
    void* mainWindowHandle() override;
    void setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) override;
    std::int32_t beginFrame() override;
    void endFrame() override;
    void ageKeys() override;
    void pumpMessages() override;
    void refreshSounds() override;
    void releaseResourceByHandle(std::intptr_t handle) override;
    void destroyInput() override;
    void destroyRenderer() override;
    void destroyMainWindow() override;
    void closeSoundManager() override;
    void destroyRepository() override;

    // The number of logged calls with that name.
    int count(const std::string& call) const;

    // Answers of the platform.
    std::int32_t windowResult = 1;
    std::int32_t rendererResult = 1;
    std::int32_t soundResult = 1;
    std::int32_t frameResult = 1;
    std::int32_t desktopWidth = 1920;
    std::int32_t desktopHeight = 1080;
    // Runs inside pumpMessages, where input callbacks run.
    std::function<void()> onPump;

    std::vector<std::string> calls;  // main-thread calls in order, e.g. "createInput"
    std::atomic<int> soundPasses{0};
    std::intptr_t releasedHandle = 0;
};

}  // namespace test
