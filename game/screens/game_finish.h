#pragma once
// The card shown when a level is won ("GP_Finish", and "Tutorial_Finish" in the tutorial packs):
// the level's time, hints used, errors and money, its best time and number, the player's money,
// and a picture of the stars earned whose stars then appear one after another with a wobble. From
// it the player goes on to the next level, plays the level again, or returns to the level list.
//
// Settings: "star_one", "star_two", "star_three" the ids of the animated star images (each shows
// the right, gold half of its texture once earned); "star_image_1".."star_image_3" the ids of the
// pictures for one, two and three stars; "star_time" the seconds between two stars (also the
// wobble's length), "star_amplitude", "star_frequency" and "star_decay" the wobble; "next_plain" the
// id of a plain twin of the default Next button, which stands in for it while another window (the
// tutorial's last note) holds the default.

#include "engine/core/property_map.h"
#include "game/play/gameplay_links.h"
#include "game/screens/play_window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QEL {
class JC_GUI_OBJECT;
}

class gcWindow_GameFinish : public gcPlayWindow {
public:
    static constexpr std::int32_t kNextId = 1;
    static constexpr std::int32_t kRestartId = 2;
    static constexpr std::int32_t kLevelListId = 3;
    static constexpr std::int32_t kTimeId = 4;
    static constexpr std::int32_t kHintsUsedId = 5;
    static constexpr std::int32_t kErrorsId = 6;
    static constexpr std::int32_t kLevelMoneyId = 7;
    static constexpr std::int32_t kBestTimeId = 8;
    static constexpr std::int32_t kNumberId = 9;
    static constexpr std::int32_t kPlayerMoneyId = 10;
    static constexpr std::size_t kFormatCapacity = 512;
    static constexpr const char* kConfirmRestart = "Confirm_Restart_In_Finish";

    ~gcWindow_GameFinish() override;

    // The settings, then the star widgets in order, up to the first id that finds none.
    void onLoadSettings(const pugi::xml_node& element) override;
    // Keeps the record (not owned; it outlives the showing) and fills the labels and the picture.
    void showResult(const gcLevelResult* result);
    // Pauses the level, drops the stars' bots of an earlier showing and refreshes the money.
    void onBeforeShow() override;
    // The earned stars appear one by one, "star_time" apart, each with a damped wobble.
    void onShown() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    // Three stars without an error, two with one, one with more.
    static std::int32_t starsFor(std::int32_t errors);

    // While `yield` holds, the plain twin of Next ("next_plain") shows in its place and does what it
    // does; without a twin nothing changes.
    void yieldDefault(bool yield);
    bool yieldsDefault() const { return yielding_; }

    void onRestartAnswer(bool yes);
    void afterLastLevel();
    void toLevelList();

    const gcLevelResult* result = nullptr;
    JCPropertyMap settings;
    std::vector<QEL::JC_GUI_OBJECT*> stars;  // in the tree

private:
    float setting(const char* key) const;
    std::int32_t plainNextId() const;
    bool yielding_ = false;
    void showMoney();
    void nextLevel();
};
