#pragma once
// The money bar beside the menu screens ("Sumie"; the same class also makes a stars-only bar):
// the current player's money (label 2), following every change of it while the bar exists, and the
// stars of all normal packs (label 1), read at every show. Either label may be missing.

#include "engine/core/events.h"
#include "engine/ui/window.h"

#include <cstdint>
#include <string>

class JCProperty;

namespace QEL {
class JC_GUI_WLABEL;
}

class gcWindow_BarMoney : public JCWindow, public QEL::gListener {
public:
    static constexpr std::int32_t kStars = 1;
    static constexpr std::int32_t kMoney = 2;
    // A statistic of the current player changed: its key and its property.
    static constexpr std::int32_t kEventStatisticChanged = 28;

    // Joins the event dispatcher of the screens' context; leaves it when destroyed.
    gcWindow_BarMoney();

    void onGuiLoaded(const pugi::xml_node& gui) override;
    void onBeforeShow() override;
    // The bar's buttons do nothing.
    std::int32_t onButtonClicked(std::int32_t) override { return 0; }

private:
    void onStatisticChanged(std::string key, const JCProperty* property);

    QEL::JC_GUI_WLABEL* money_ = nullptr;
    QEL::JC_GUI_WLABEL* stars_ = nullptr;
};
