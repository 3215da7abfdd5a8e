/*
 * Keeps a stack of ad providers that reported offers and turns button clicks into calls on their
 * ad wrappers. addOffer pushes a provider and enables button 3, and onBeforeShow enables it only
 * while the stack is not empty. A click on button 3 shows the newest provider's offers and pops
 * it. The ad manager comes from setAdManager, else the screen game, else the process instance.
 */
#include "game/screens/offerwall.h"

#include "engine/ui/button.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/ad_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/screens_context.h"

#include <string>

gcWindow_Offerwall::~gcWindow_Offerwall() = default;

JCAdManager& gcWindow_Offerwall::ads() const {
    if (ads_ != nullptr) {
        return *ads_;
    }
    gcGame* game = screenGame();
    return game != nullptr ? game->adManager() : JCAdManager::instance();
}

void gcWindow_Offerwall::enableOffers(bool enabled) {
    if (auto* button = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kOffers)) {
        button->setEnabled(enabled);
    }
}

void gcWindow_Offerwall::addOffer(std::int32_t provider) {
    offers.push_back(provider);
    enableOffers(true);
}

void gcWindow_Offerwall::onBeforeShow() {
    enableOffers(!offers.empty());
}

std::int32_t gcWindow_Offerwall::onButtonClicked(std::int32_t id) {
    if (id == kProvider) {
        if (JIAdWrapper* wrapper = ads().findWrapper(kOfferProvider)) {
            wrapper->update();
        }
    } else if (id == kOffers && !offers.empty()) {
        if (JIAdWrapper* wrapper = ads().findWrapper(offers.back())) {
            wrapper->showOffers(std::string());
        }
        // Popped even when no wrapper is found, so an unknown provider does not stay on top.
        offers.pop_back();
    }
    if (manager != nullptr && manager->findVisible(name) == this) {
        hide(false);
    }
    return 0;
}
