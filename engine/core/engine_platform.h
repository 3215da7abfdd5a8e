#pragma once
// The seam between the shell and the platform modules (main window, input, renderer, sound
// manager, repository). The shell creates, drives and deletes the engine objects only through
// this interface, so the loop never depends on a particular window, device or sound backend and
// tests can drive it with fakes.

#include <cstdint>
#include <string>

namespace QEL {

class JI_ENGINE_PLATFORM {
public:
    virtual ~JI_ENGINE_PLATFORM() = default;

    // Start-up, in the shell's order. Each creates its engine object(s) and records them in
    // gEngineObjects and the callback table.
    virtual void createInput() = 0;
    // Creates the main window object and the window on screen; fills the table's desktop size.
    // Returns 1 on success, a negative value when no window could be made.
    virtual std::int32_t createMainWindow(const std::string& title, std::int32_t width, std::int32_t height) = 0;
    // Creates the renderer, starts it on the main window (near plane 0.1, far plane 0) and sets
    // its video mode. Returns 1 on success, a negative value when drawing cannot start.
    virtual std::int32_t createRenderer(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) = 0;
    // Creates the sound manager and opens the device: 1 when a device and a context are open.
    virtual std::int32_t createSoundManager() = 0;
    virtual void createRepository() = 0;

    // Video mode of the window, then of the renderer.
    virtual void setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) = 0;

    // Frame: 1 when a frame may be drawn; -1 device lost, -110 reset in this pass.
    virtual std::int32_t beginFrame() = 0;
    virtual void endFrame() = 0;

    // Input: age the key table, then pump the window messages (input callbacks run from here).
    virtual void ageKeys() = 0;
    virtual void pumpMessages() = 0;

    // One pass of the sound thread over the sound list: runs under the sound lock; does nothing
    // when no device is open or the list is empty.
    virtual void refreshSounds() = 0;

    // Releases the repository descriptor whose loaded data is the handle (textures and XML only).
    virtual void releaseResourceByHandle(std::intptr_t handle) = 0;

    // Shutdown, in the shell's order; each deletes its object(s) and clears their pointers.
    virtual void destroyInput() = 0;
    virtual void destroyRenderer() = 0;
    virtual void destroyMainWindow() = 0;
    virtual void closeSoundManager() = 0;
    virtual void destroyRepository() = 0;
};

// The platform the shell uses. By default the real one; setEnginePlatform(nullptr) restores it.
JI_ENGINE_PLATFORM& enginePlatform();
void setEnginePlatform(JI_ENGINE_PLATFORM* platform);

}  // namespace QEL
