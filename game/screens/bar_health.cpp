/*
 * Keeps the health bar's two labels in step with the current player. The full-lives text is
 * resolved once, when the window's tree loads. refresh writes the lives count and either the
 * countdown or that text, and it runs before every show and then once per second of frame time. A
 * click shows the feedback window with a closure that hides it again as soon as it reports shown.
 */
#include "game/screens/bar_health.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/resources/string_table.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/screens/screens_context.h"
#include "game/app/game_profile.h"

namespace {

gcAppServices* hub() { return screenContext().services(); }

}  // namespace

gcWindow_BarHealth::~gcWindow_BarHealth() = default;

void gcWindow_BarHealth::onGuiLoaded(const pugi::xml_node&) {
    livesLabel = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kLivesId);
    timerLabel = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kTimerId);
    // The manager localises the labels only after the window is made, so the label still holds
    // its key here.
    if (timerLabel != nullptr) {
        const std::string key = QEL::wideToUtf8(timerLabel->text);
        const gcAppServices* services = hub();
        // Without the services, the label's own text (still the key) is kept as the full text.
        fullText = services != nullptr ? services->strings.getWide(key) : timerLabel->text;
    }
}

void gcWindow_BarHealth::onBeforeShow() { refresh(); }

void gcWindow_BarHealth::onUpdate() {
    elapsed += QEL::gEngineCallbacks.frameTime;
    // Resetting to zero rather than subtracting drops the part past the second, so a long frame
    // still brings only one refresh.
    if (elapsed >= 1.0f) {
        elapsed = 0.0f;
        refresh();
    }
}

std::wstring gcWindow_BarHealth::countdownText(double seconds, const std::wstring& full) {
    // Written as a negation so that zero, negative values and NaN all give the full text.
    if (!(seconds > 0.0)) {
        return full;
    }
    // Fractions are cut, not rounded: 59.9 seconds shows as 59.
    return QEL::formatTime(static_cast<float>(std::trunc(seconds)));
}

void gcWindow_BarHealth::refresh() {
    gcAppServices* services = hub();
    const auto* player = services != nullptr ? dynamic_cast<const gcPlayer*>(services->players.current()) : nullptr;
    if (player == nullptr) {
        return;
    }
    const gcPlayerHealth& health = player->health();
    if (livesLabel != nullptr) {
        livesLabel->setPlainText(std::to_wstring(health.lives()));
    }
    if (timerLabel != nullptr) {
        timerLabel->setPlainText(countdownText(health.countdown(), fullText));
    }
}

std::int32_t gcWindow_BarHealth::onButtonClicked(std::int32_t) {
    if (manager == nullptr) {
        return 0;
    }
    if (JCWindow* feedback = manager->show(kFeedbackWindow, false)) {
        feedback->closures.onShown = Closure<void()>::member<&gcWindow_BarHealth::hideFeedback>(this);
    }
    return 0;
}

void gcWindow_BarHealth::hideFeedback() {
    if (manager == nullptr) {
        return;
    }
    if (JCWindow* feedback = manager->findVisible(kFeedbackWindow)) {
        feedback->hide(false);
        // Clearing the closure keeps later shows of the window from closing it at once.
        feedback->closures.onShown = {};
    }
}
