// The money and stars bar.
#include "game/screens/bar_money.h"

#include "engine/core/property_map.h"
#include "engine/core/text.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "game/app/app_context.h"
#include "game/screens/screens_context.h"
#include "game/app/game_profile.h"

#include <string>

gcWindow_BarMoney::gcWindow_BarMoney() {
    // The handler receives a statistic's key and property and filters for money, so the money
    // label follows changes between shows.
    addHandler(kEventStatisticChanged,
               Closure<void(std::string, const JCProperty*)>::member<&gcWindow_BarMoney::onStatisticChanged>(this));
    if (gcAppServices* hub = screenContext().services()) {
        hub->events.addListener(this);
    }
}

void gcWindow_BarMoney::onGuiLoaded(const pugi::xml_node&) {
    money_ = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kMoney);
    stars_ = gui->rootWidget->findWidget<QEL::JC_GUI_WLABEL>(kStars);
}

void gcWindow_BarMoney::onBeforeShow() {
    gcAppServices* hub = screenContext().services();
    // Without the services neither label is touched, and both keep what they showed before.
    if (hub == nullptr) {
        return;
    }
    if (stars_ != nullptr) {
        stars_->setPlainText(std::to_wstring(hub->packs.totalStars()));
    }
    const auto* player = dynamic_cast<const gcPlayer*>(hub->players.current());
    if (money_ != nullptr && player != nullptr) {
        // A player without a money statistic leaves the label as it was.
        if (const JCProperty* money = player->statistic().find("money")) {
            money_->setPlainText(QEL::utf8ToWide(money->text()));
        }
    }
}

void gcWindow_BarMoney::onStatisticChanged(std::string key, const JCProperty* property) {
    // Any other statistic, and a null property, leave the label unchanged.
    if (key == "money" && money_ != nullptr && property != nullptr) {
        money_->setPlainText(QEL::utf8ToWide(property->text()));
    }
}
