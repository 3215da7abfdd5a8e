/*
 * The pause menu over a running level. Showing it sends "gameplay::pause", and each button either
 * resumes, opens "Options" or "Shop" through the window manager, or asks for a confirmation of
 * restart or leave. The answers come back through member closures. A yes costs a life through the
 * running game, then either the level restarts or a fade cover goes up that leads back to the
 * level list. Tutorial packs use their own confirmation texts, so each answer handler forgets both
 * the plain and the tutorial confirmation.
 */
#include "game/screens/game_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/widget.h"
#include "engine/ui/window_manager.h"
#include "game/app/game.h"

namespace {

const JS_WINDOW_TYPE_REGISTRAR<gcWindow_GameMenu> registrar("TWindow_GameMenu");

}  // namespace

void gcWindow_GameMenu::onBeforeShow() {
    send("gameplay::pause");
}

void gcWindow_GameMenu::onShowStarted() {
    auto* restart = gui->rootWidget->findWidget<QEL::JC_GUI_BUTTON5>(kRestartId);
    if (restart == nullptr) {
        return;
    }
    const gcPlayer* player = currentPlayer();
    // A missing player counts as having no life, so restart is disabled when there is no profile.
    const bool lives = player != nullptr && player->health().lives() >= 1;
    restart->setEnabled(lives);
    // The enabled flag and the drawn state are set together, so the button looks as it behaves.
    restart->setState(lives ? QEL::JC_GUI_BUTTON5::NORMAL : QEL::JC_GUI_BUTTON5::DISABLED);
}

std::int32_t gcWindow_GameMenu::onButtonClicked(std::int32_t id) {
    switch (id) {
        case kResumeId:
            hideWhenVisible();
            send("gameplay::resume");
            break;
        case kRestartId:
            // Nothing happens here until the answer arrives in onRestartAnswer.
            confirm(isTutorialPack() ? kConfirmRestartTutor : kConfirmRestart,
                    Closure<void(bool)>::member<&gcWindow_GameMenu::onRestartAnswer>(this));
            break;
        case kLeaveId:
            confirm(isTutorialPack() ? kConfirmLeaveTutor : kConfirmLeave,
                    Closure<void(bool)>::member<&gcWindow_GameMenu::onLeaveAnswer>(this));
            break;
        case kOptionsId:
            if (manager != nullptr) {
                manager->show("Options");
            }
            break;
        case kShopId:
            if (manager != nullptr) {
                manager->show("Shop");
            }
            break;
        default:
            break;
    }
    return 0;
}

void gcWindow_GameMenu::onRestartAnswer(bool yes) {
    // Both names are forgotten because the same handler serves the plain and the tutorial
    // confirmation, and either may have been asked.
    forgetConfirm(kConfirmRestart);
    forgetConfirm(kConfirmRestartTutor);
    if (!yes) {
        return;
    }
    if (gcGame* running = theGame()) {
        // The life is taken before the restart message is sent, and only when a game is running.
        running->loseLife();
    }
    send("gameplay::restart");
    hideWhenVisible();
}

void gcWindow_GameMenu::onLeaveAnswer(bool yes) {
    forgetConfirm(kConfirmLeave);
    forgetConfirm(kConfirmLeaveTutor);
    if (!yes) {
        return;
    }
    gcGame* running = theGame();
    if (running != nullptr) {
        running->loseLife();
    }
    // Leaving continues in onLeaveFadeShown once the cover is up. The ad request below is made at
    // once, while the fade is still running.
    fadeThen(Closure<void()>::member<&gcWindow_GameMenu::onLeaveFadeShown>(this));
    if (running != nullptr) {
        running->showAd("from_game_to_menu");
    }
}

void gcWindow_GameMenu::onLeaveFadeShown() {
    // The menu hides under the cover before the level list opens. The cover is ended last, so the
    // switch happens out of sight.
    hideWhenVisible();
    if (gcGame* running = theGame()) {
        running->openLevels(true);
    }
    endFade();
}
