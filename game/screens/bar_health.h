#pragma once
// The health bar: the current player's lives (label 1) and, while a life is being refilled, the
// time left until it comes back (label 2); with every life present label 2 shows the "lives full"
// text, whose key is label 2's text in the window file. A click on the bar flashes
// "FeedBack_Heart", which closes again as soon as it has opened.
#include <cstdint>
#include <string>

#include "engine/ui/window.h"

namespace QEL {
class JC_GUI_WLABEL;
}

class gcWindow_BarHealth : public JCWindow {
public:
    static constexpr const char* kFeedbackWindow = "FeedBack_Heart";
    static constexpr std::int32_t kLivesId = 1;
    static constexpr std::int32_t kTimerId = 2;

    ~gcWindow_BarHealth() override;

    // Takes labels 1 and 2; label 2's text, read as a key, gives the full text.
    void onGuiLoaded(const pugi::xml_node& gui) override;
    void onBeforeShow() override;
    // Refreshes once every accumulated second of frame time.
    void onUpdate() override;
    // Any click flashes the feedback window.
    std::int32_t onButtonClicked(std::int32_t id) override;

    // The labels from the current player's lives; nothing without a current player.
    void refresh();
    // The text of label 2 for a refill countdown: the full text when no refill runs (0 or less),
    // else the countdown in whole seconds as MM:SS, or HH:MM:SS from an hour on.
    static std::wstring countdownText(double seconds, const std::wstring& fullText);

    float elapsed = 0.0f;
    std::wstring fullText;
    QEL::JC_GUI_WLABEL* timerLabel = nullptr;  // widget 2, in the tree
    QEL::JC_GUI_WLABEL* livesLabel = nullptr;  // widget 1, in the tree

private:
    void hideFeedback();
};
