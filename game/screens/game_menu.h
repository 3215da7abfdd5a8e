#pragma once
// The pause menu over a running level ("GP_Menu"): resume, restart, leave to the level list, and
// the options and the shop on top of it. Showing it pauses the level. Restarting and leaving are
// confirmed first and cost a life where the game counts lives.

#include "game/screens/play_window.h"

#include <cstdint>

class gcWindow_GameMenu : public gcPlayWindow {
public:
    static constexpr std::int32_t kResumeId = 1;
    static constexpr std::int32_t kRestartId = 2;
    static constexpr std::int32_t kLeaveId = 3;
    static constexpr std::int32_t kOptionsId = 4;
    static constexpr std::int32_t kShopId = 5;

    static constexpr const char* kConfirmRestart = "Confirm_Restart_Level";
    static constexpr const char* kConfirmRestartTutor = "Confirm_Restart_Level_Tutor";
    static constexpr const char* kConfirmLeave = "Confirm_Close_Lvl";
    static constexpr const char* kConfirmLeaveTutor = "Confirm_Close_Lvl_Tutor";

    // Pauses the level.
    void onBeforeShow() override;
    // The restart button (a five-frame button) is enabled with a life left, else disabled.
    void onShowStarted() override;
    std::int32_t onButtonClicked(std::int32_t id) override;

    // The confirmations' answers and the end of the fade that leaves.
    void onRestartAnswer(bool yes);
    void onLeaveAnswer(bool yes);
    void onLeaveFadeShown();
};
