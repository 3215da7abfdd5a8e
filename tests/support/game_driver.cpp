/*
 * Runs the game's real main callback on the system platform, through a wrapper that forwards every
 * platform call unchanged except two. Before each message pump the wrapper runs the driver's
 * script with a pass number, and before each endFrame it runs the after-frame hook. run() installs
 * the wrapper only for the length of the appMain call. captureFrame flushes the current renderer,
 * reads the drawable's pixels back from its GPU device and writes them out as a PNG.
 */
#include "game_driver.h"

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/os/gpu_device.h"
#include "engine/os/image.h"
#include "engine/platform/renderer.h"

namespace test {

// The system's platform with the driver's script in the message pump.
class GameDriver::Platform final : public QEL::JI_ENGINE_PLATFORM {
public:
    // system_ refers to the default platform and is not owned by the wrapper.
    explicit Platform(GameDriver& driver) : driver_(driver), system_(QEL::defaultEnginePlatform()) {}

    void createInput() override { system_.createInput(); }
    std::int32_t createMainWindow(const std::string& title, std::int32_t width, std::int32_t height) override {
        return system_.createMainWindow(title, width, height);
    }
    std::int32_t createRenderer(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) override {
        return system_.createRenderer(width, height, fullScreen, stretch);
    }
    std::int32_t createSoundManager() override { return system_.createSoundManager(); }
    void createRepository() override { system_.createRepository(); }
    void* mainWindowHandle() override { return system_.mainWindowHandle(); }
    void setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) override {
        system_.setVideoMode(width, height, fullScreen, stretch);
    }
    std::int32_t beginFrame() override { return system_.beginFrame(); }
    void endFrame() override {
        // The hook sees the frame before the system platform finishes it.
        if (driver_.afterFrame_) {
            driver_.afterFrame_();
        }
        system_.endFrame();
    }
    void ageKeys() override { system_.ageKeys(); }
    void pumpMessages() override {
        if (driver_.script_) {
            // The script gets the current pass count, which is then incremented, so successive
            // pumps see consecutive numbers.
            driver_.script_(driver_.pass_);
        }
        ++driver_.pass_;
        // Whatever the script does happens before the system pumps its messages.
        system_.pumpMessages();
    }
    void refreshSounds() override { system_.refreshSounds(); }
    void releaseResourceByHandle(std::intptr_t handle) override { system_.releaseResourceByHandle(handle); }
    void destroyInput() override { system_.destroyInput(); }
    void destroyRenderer() override { system_.destroyRenderer(); }
    void destroyMainWindow() override { system_.destroyMainWindow(); }
    void closeSoundManager() override { system_.closeSoundManager(); }
    void destroyRepository() override { system_.destroyRepository(); }

private:
    GameDriver& driver_;
    QEL::JI_ENGINE_PLATFORM& system_;
};

GameDriver::GameDriver(Script script, FrameHook afterFrame)
    : script_(std::move(script)), afterFrame_(std::move(afterFrame)) {}

GameDriver::~GameDriver() = default;

std::int32_t GameDriver::run() {
    // The wrapper lives on this stack frame, which is why it is uninstalled before run() returns.
    Platform platform(*this);
    QEL::setEnginePlatform(&platform);
    // The game runs inside this call with argument 0, and its result becomes run()'s result.
    const std::int32_t result = QEL::JS_CALLBACK::call(QEL::gEngineCallbacks.appMain, 0);
    QEL::setEnginePlatform(nullptr);
    return result;
}

bool GameDriver::captureFrame(const std::string& path) {
    QEL::JC_RENDERER* renderer = QEL::gEngineCallbacks.renderer;
    os::GpuDevice* device = renderer != nullptr ? renderer->device() : nullptr;
    // There is nothing to read before a renderer with a device exists, so the answer is false.
    if (device == nullptr) {
        return false;
    }
    renderer->flush();  // what the frame queued so far
    os::Image image;
    // Four bytes per pixel, with the sizes widened before multiplying; for example, 1280 by 720
    // gives 3,686,400 bytes.
    device->drawableSize(image.width, image.height);
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    // A zero size returns false without reading, and a failed readback short-circuits so no PNG is
    // written.
    return image.width > 0 && image.height > 0 &&
           device->readPixels(0, 0, image.width, image.height, image.rgba.data()) && os::writePng(path, image);
}

}  // namespace test
