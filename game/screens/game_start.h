#pragma once
// The short card shown when a level starts ("GP_Start"): the level paused under it, its number,
// and one tip drawn from the window's settings. Closing it resumes the level and starts the
// level's tutorial at its first step.
//
// Settings: "0", "1", ... each name the string-table key of a tip. The draw never reaches the last
// entry (see tipIndex), so the shipped list ends with a spare one.

#include "engine/core/property_map.h"
#include "game/screens/play_window.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class gcWindow_GameStart : public gcPlayWindow {
public:
    static constexpr std::int32_t kCloseId = 1;
    static constexpr std::int32_t kNumberId = 2;
    static constexpr std::int32_t kTipId = 3;
    // The level number's text holds at most this many characters, its terminator included.
    static constexpr std::size_t kFormatCapacity = 512;

    ~gcWindow_GameStart() override;

    void onLoadSettings(const pugi::xml_node& settings) override;
    // Pauses the level, prints its number into label 2's format and puts a tip into label 3.
    void onBeforeShow() override;
    // Resumes the level, then shows its tutorial's first step.
    void onHidden() override;
    // 1 closes the window; other ids do nothing.
    std::int32_t onButtonClicked(std::int32_t id) override;

    // The tip to show out of `count` entries: the shared generator is seeded from the frame
    // timer, then one entry is drawn as 0 for a single entry, else the generator's next state
    // modulo (count - 1), so the last entry is never drawn. None for no entry at all.
    static std::optional<std::uint32_t> tipIndex(std::size_t count);

    JCPropertyMap settings;
};
