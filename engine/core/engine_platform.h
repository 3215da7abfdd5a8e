#pragma once
// The seam between the shell and the platform modules (main window and input, renderer, sound
// manager, repository). The shell creates, drives and deletes those engine objects only through
// this interface, so the loop never depends on a particular window, device or sound backend and
// tests drive it with fakes.
//
// Who records what: the create operations record their objects in gEngineObjects and fill the
// table slots their objects own (17 and 19 input, 20 and 21 desktop size, 18 renderer, 22 sound
// manager). The destroy operations delete their objects when they exist and tolerate absent
// ones; the shell clears the pointers and slots afterwards.

#include <cstdint>
#include <string>

namespace QEL {

class JI_ENGINE_PLATFORM {
public:
    virtual ~JI_ENGINE_PLATFORM() = default;

    // Start-up, called in this order by engineInit.
    virtual void createInput() = 0;
    // Creates the main window object and the window on screen with the title and client size;
    // fills slots 20 and 21 with the desktop size. 1 on success, negative when no window exists.
    virtual std::int32_t createMainWindow(const std::string& title, std::int32_t width,
                                          std::int32_t height) = 0;
    // Creates the renderer, starts it on the main window (near plane 0.1, far plane 0) and sets
    // its video mode. 1 on success, negative when drawing cannot start.
    virtual std::int32_t createRenderer(std::int32_t width, std::int32_t height, bool fullScreen,
                                        bool stretch) = 0;
    // Creates the sound manager and opens the sound device: 1 when a device and a context are
    // open. Any other answer: the game runs silent.
    virtual std::int32_t createSoundManager() = 0;
    virtual void createRepository() = 0;

    // The main window's platform window, the parent of the shell's message boxes; null without one.
    virtual void* mainWindowHandle() = 0;

    // Switches the main window's mode, then the renderer's.
    virtual void setVideoMode(std::int32_t width, std::int32_t height, bool fullScreen, bool stretch) = 0;

    // Draw tick: 1 when a frame may be drawn (-1 device lost, -110 reset in this pass, anything
    // else means skip); endFrame ends the scene and presents.
    virtual std::int32_t beginFrame() = 0;
    virtual void endFrame() = 0;

    // Update tick: age the key table, then pump the window messages (input callbacks run here).
    virtual void ageKeys() = 0;
    virtual void pumpMessages() = 0;

    // One pass of the sound thread (called on that thread every 10 ms): takes the sound lock
    // first, and then, when a device is open and the sound list is not empty, refreshes every
    // sound in list order (reading the count again before each step), then releases the lock.
    // The look at the list happens under the lock: the loader thread may be adding sounds.
    virtual void refreshSounds() = 0;

    // Releases the repository descriptor whose loaded data is the handle: textures and XML
    // documents through their release by handle; other kinds are left alone.
    virtual void releaseResourceByHandle(std::intptr_t handle) = 0;

    // Shutdown, called in this order by engineShutdown after the sound thread has been joined.
    virtual void destroyInput() = 0;
    virtual void destroyRenderer() = 0;
    // Deletes the main window object; the window on screen is left to process exit.
    virtual void destroyMainWindow() = 0;
    // No current sound context, context destroyed, device closed, sound list and manager freed.
    virtual void closeSoundManager() = 0;
    virtual void destroyRepository() = 0;
};

// The platform of the real modules (engine/platform/engine_platform.cpp).
JI_ENGINE_PLATFORM& defaultEnginePlatform();

// The platform the shell uses: the default one unless another is installed.
JI_ENGINE_PLATFORM& enginePlatform();
// Installs a platform (not owned); nullptr restores the default one. Only while the engine is
// not started.
void setEnginePlatform(JI_ENGINE_PLATFORM* platform);

}  // namespace QEL
