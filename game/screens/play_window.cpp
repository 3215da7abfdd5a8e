/*
 * Helpers every window over a running level shares: they find the game (the window's own, else the
 * one screenGame() gives), and through its services the current pack, level and player, and
 * through the window manager the confirmation and "Fade_Transition" windows. Every lookup turns a
 * missing game, manager, pack or window into null or a call that does nothing, so callers test one
 * result. confirm() and fadeThen() put a closure on a shared window before showing it;
 * forgetConfirm() and endFade() clear it again, so a later showing of that window cannot call back
 * into this one.
 */
#include "game/screens/play_window.h"

#include "engine/ui/dialogs.h"
#include "engine/ui/window_manager.h"
#include "game/app/app_context.h"
#include "game/app/game.h"
#include "game/screens/screens_context.h"

// A game set on the window wins; otherwise screenGame() supplies one, which may still be null, so
// every caller checks.
gcGame* gcPlayWindow::theGame() const {
    if (game != nullptr) {
        return game;
    }
    return screenGame();
}

void gcPlayWindow::send(const std::string& command) const {
    if (gcGame* running = theGame()) {
        running->sendCommand(command);
    }
}

JCPack* gcPlayWindow::currentPack() const {
    gcGame* running = theGame();
    JCPack* pack = running != nullptr ? running->services().packs.currentPack() : nullptr;
    // The shared default pack counts as no pack: comparing its address turns it into null.
    return pack != &defaultPack() ? pack : nullptr;
}

const JCPropertyMap* gcPlayWindow::currentLevel() const {
    const JCPack* pack = currentPack();
    // The default level is likewise treated as no level, so a pack without a real level yields
    // null.
    if (pack == nullptr || pack->currentLevel == nullptr || pack->currentLevel == &defaultLevel()) {
        return nullptr;
    }
    return &pack->currentLevel->properties;
}

bool gcPlayWindow::isTutorialPack() const {
    const JCPack* pack = currentPack();
    return pack != nullptr && pack->group == JCPackList::kTutorialGroup;
}

std::int32_t gcPlayWindow::levelNumber() const {
    const JCPropertyMap* level = currentLevel();
    const JCProperty* number = level != nullptr ? level->find("number") : nullptr;
    // A level without a "number" property gives 0, the same as having no level.
    return number != nullptr ? number->intValue() : 0;
}

gcPlayer* gcPlayWindow::currentPlayer() const {
    gcGame* running = theGame();
    // The cast yields null when the current profile is not a gcPlayer.
    return running != nullptr ? dynamic_cast<gcPlayer*>(running->services().players.current()) : nullptr;
}

void gcPlayWindow::hideWhenVisible() {
    // Comparing with this makes sure only this window hides, not another visible window of the
    // same name, and never one that is already hidden.
    if (manager != nullptr && manager->findVisible(name) == this) {
        hide(false);
    }
}

JCWindow_Confirm* gcPlayWindow::confirm(const std::string& windowName, Closure<void(bool)> answer) {
    if (manager == nullptr) {
        return nullptr;
    }
    auto* window = dynamic_cast<JCWindow_Confirm*>(manager->find(windowName));
    if (window == nullptr) {
        return nullptr;
    }
    // The int answer is cleared so a handler another caller left cannot fire; only the bool answer
    // stays wired.
    window->intResult = {};
    window->boolResult = answer;
    manager->show(windowName);
    return window;
}

void gcPlayWindow::forgetConfirm(const std::string& windowName) {
    if (manager == nullptr) {
        return;
    }
    if (auto* window = dynamic_cast<JCWindow_Confirm*>(manager->find(windowName))) {
        window->boolResult = {};
    }
}

void gcPlayWindow::fadeThen(Closure<void()> onShown) {
    JCWindow* fade = manager != nullptr ? manager->find(gcGame::kFadeTransition) : nullptr;
    // Without a manager or fade window the closure runs at once.
    if (fade == nullptr) {
        onShown();
        return;
    }
    // This replaces any closure an earlier caller left on the fade window.
    fade->closures.onShown = onShown;
    manager->show(gcGame::kFadeTransition);
}

void gcPlayWindow::endFade() {
    if (manager == nullptr) {
        return;
    }
    if (JCWindow* fade = manager->findVisible(gcGame::kFadeTransition)) {
        fade->hide(false);
    }
    // find rather than findVisible: the closure is cleared even when the cover has already been
    // hidden, so it cannot fire on a later showing.
    if (JCWindow* fade = manager->find(gcGame::kFadeTransition)) {
        fade->closures.onShown = {};
    }
}
