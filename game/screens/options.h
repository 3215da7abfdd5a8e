#pragma once
// The options window: the current profile's sound and music volumes and game cursor, and the
// window mode of the settings file. Every change is applied at once through the option events
// (0 sounds, 1 music, 2 window mode, 3 cursor) that the game object hears; the volume sliders
// apply while their runner is dragged. Each show takes a copy of the profile and the window mode:
// OK saves the players file and the settings file, cancel puts the copy's values back and applies
// them again, so that what the player hears and sees matches what will be saved. The window also
// opens the help menu ("Help") and the credits ("Credits").
#include <cstdint>
#include <memory>

#include "engine/ui/window.h"

namespace QEL {
class JC_GUI_CHECKBOX_INTERFACE;
class JC_GUI_SIMPLE_SLIDER;
struct JS_GUI_EVENT;
}  // namespace QEL

class gcAppContext;
class gcPlayer;

class gcWindow_Options : public JCWindow {
public:
    static constexpr std::int32_t kOkId = 3;
    static constexpr std::int32_t kCancelId = 4;
    static constexpr std::int32_t kHelpId = 5;
    static constexpr std::int32_t kCreditsId = 6;
    static constexpr std::int32_t kFullscreenId = 7;
    static constexpr std::int32_t kGameCursorId = 8;
    static constexpr std::int32_t kSoundId = 9;
    static constexpr std::int32_t kMusicId = 10;
    static constexpr std::int32_t kFullscreenLabelId = 11;
    // The labels that show the sliders' values in per cent; optional.
    static constexpr std::int32_t kSoundValueId = 12;
    static constexpr std::int32_t kMusicValueId = 13;
    // The option events the game object applies.
    static constexpr std::int32_t kSoundEvent = 0;
    static constexpr std::int32_t kMusicEvent = 1;
    static constexpr std::int32_t kVideoModeEvent = 2;
    static constexpr std::int32_t kCursorEvent = 3;
    // Below this desktop size the game always runs full screen: the choice is not offered.
    static constexpr std::int32_t kMinimumDesktopWidth = 1024;
    static constexpr std::int32_t kMinimumDesktopHeight = 768;
    // The credits window; its widget 1 closes it.
    static constexpr const char* kCreditsWindow = "Credits";
    static constexpr const char* kHelpWindow = "Help";

    gcWindow_Options();
    ~gcWindow_Options() override;

    // Both sliders at one half, full screen unchecked, game cursor checked.
    void onGuiLoaded(const pugi::xml_node& gui) override;
    // Takes the current profile (nothing more without one), a fresh copy of it and the window
    // mode, and shows their values.
    void onBeforeShow() override;
    std::int32_t onButtonClicked(std::int32_t id) override;
    // The base pass; while a volume slider's runner moves, its volume follows at once.
    QEL::JS_GUI_EVENT* onMouseMove() override;

    // Cancel: the saved cursor and window mode (not on the mobile platforms) and volumes go back
    // into the profile and the configuration and are applied again, without posting an event and
    // without saving. Nothing without a profile.
    void restore();

    gcPlayer* player = nullptr;               // the current profile at the last show; not owned
    std::unique_ptr<gcPlayer> savedPlayer;    // its copy taken at that show
    bool savedFullscreen = false;

private:
    gcAppContext& context() const;
    void postEvent(std::int32_t id) const;
    // Stores the slider's value as the sound (music) volume and posts its event; with a profile.
    void takeVolume(std::int32_t sliderId);
    // The per-cent labels follow the sliders.
    void showVolumeValues();
    static void closeCredits(void* credits, std::int32_t id);

    QEL::JC_GUI_SIMPLE_SLIDER* soundSlider_ = nullptr;
    QEL::JC_GUI_SIMPLE_SLIDER* musicSlider_ = nullptr;
    QEL::JC_GUI_CHECKBOX_INTERFACE* fullscreenBox_ = nullptr;
    QEL::JC_GUI_CHECKBOX_INTERFACE* cursorBox_ = nullptr;
};
