#pragma once
// The base of the windows that stand over a running level (its start, the pause menu, its finish):
// the game object they talk to, the current pack, level and profile, the way they hide themselves,
// and the "Fade_Transition" cover they go through to the menu screens.

#include "engine/core/events.h"
#include "engine/ui/window.h"

#include <cstdint>
#include <string>

class gcGame;
class gcPlayer;
class JCPack;
class JCPropertyMap;
class JCWindow_Confirm;

class gcPlayWindow : public JCWindow {
public:
    // The game the window works for; null: the running application's game.
    gcGame* game = nullptr;

protected:
    gcGame* theGame() const;
    // Sends a command through the game's router; nothing without a game.
    void send(const std::string& command) const;
    // The current pack (never the default one) and its current level; null when there is none.
    JCPack* currentPack() const;
    const JCPropertyMap* currentLevel() const;
    bool isTutorialPack() const;
    // The level's "number"; 0 without a current level.
    std::int32_t levelNumber() const;
    gcPlayer* currentPlayer() const;
    // Hides the window (its close transition) when it is among the visible windows.
    void hideWhenVisible();
    // Shows the confirmation window of that name with its yes/no answer going to `answer` (an
    // answer another user left on it is dropped); null when there is no such confirmation window.
    JCWindow_Confirm* confirm(const std::string& name, Closure<void(bool)> answer);
    // The answer a confirmation gave goes once: clears it from the window of that name.
    void forgetConfirm(const std::string& name);
    // Shows "Fade_Transition" with the closure on its end of showing. Without that window the
    // closure runs at once: there is no cover to wait for, and waiting would leave the player
    // stuck.
    void fadeThen(Closure<void()> onShown);
    // Hides "Fade_Transition" when it is visible and clears its on-shown closure.
    void endFade();
};
