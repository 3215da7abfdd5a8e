#pragma once
// What the puzzle screen controller talks to outside the board: the frame drawn around the board,
// the HUD controls, the current profile, the current pack and level, and the screens (windows,
// tutorial, navigation). Each is a small interface that the owning part of the game fills; a null
// link means the part is absent and the controller goes on without it.

#include "game/play/element.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class JCPropertyMap;
class JCFontLibrary;
class JCStringTable;
class JCSoundGroups;
class gcBoardSettings;
class JCWindowManager;

namespace QEL {
class gEventManager;
}

// What a level came to, as the finish window reads it.
struct gcLevelResult {
    bool inapp = false;
    float levelTime = 0.0f;
    std::int32_t errors = 0;
    std::int32_t hintsEarned = 0;
    std::int32_t hints = 0;
    std::int32_t hintsUsed = 0;
    std::int32_t levelMoney = 0;
};

// Reports of the HUD controls to the puzzle screen: id 0 the check mode changed, id 4 the
// reset-selection button was used.
class gcControl_Delegate {
public:
    virtual ~gcControl_Delegate() = default;
    virtual void onControl(std::int32_t controlId) = 0;
};

// The frame view: block backdrops, clue strips, highlight, border, error panel and score.
class gcGameplayFrame {
public:
    virtual ~gcGameplayFrame() = default;
    // Reads the frame of a level whose board settings are known; false when it cannot.
    virtual bool load(const gcBoardSettings& settings) = 0;
    virtual void update() = 0;
    virtual void drawBlocks() = 0;
    virtual void drawStrips() = 0;  // the clue strips along the top and left edges
    virtual void drawHighlight() = 0;
    virtual void drawOverlay() = 0;  // border, error panel, score
    virtual void loadResources() = 0;
    virtual void releaseResources() = 0;
    // The tokens after "gameplay" and "ambient".
    virtual void onCommand(const std::deque<std::string>& tokens) = 0;

    // The error panel.
    virtual void setErrorCapacity(std::int32_t capacity) = 0;
    virtual void clearErrorMarks() = 0;  // marks and pending marks go
    virtual void setErrorCount(std::int32_t count) = 0;
    // The score shown.
    virtual std::int32_t shownScore() const = 0;
    virtual void setShownScore(std::int32_t score) = 0;
};

// The HUD control set (check mode, hint, pause, store and reset-selection buttons).
class gcGameplayControls {
public:
    virtual ~gcGameplayControls() = default;
    virtual void addDelegate(gcControl_Delegate* delegate) = 0;
    // True while the check mode claims "filled" with the left button, and without a check-mode
    // control.
    virtual bool isCheckModeOn() const = 0;
    virtual void setHintCount(std::int32_t count) = 0;
    virtual std::int32_t onMouseDown(std::int32_t code) = 0;
    virtual std::int32_t onMouseUp(std::int32_t code) = 0;
    virtual std::int32_t onMouseMove() = 0;
    // The tokens after "gameplay" and "control".
    virtual void onCommand(const std::deque<std::string>& tokens) = 0;
    // The first control that answers non-zero ends the pass with that answer.
    virtual std::int32_t update() = 0;
    // Hint, store, reset selection, check mode, pause: in this order.
    virtual void draw() = 0;
    virtual void loadResources() = 0;
    virtual void releaseResources() = 0;
};

// The current profile.
class gcGameplayPlayer {
public:
    virtual ~gcGameplayPlayer() = default;
    // An item of the profile ("error", "hint_start"); 0 when absent.
    virtual std::int32_t item(const std::string& name) const = 0;
    virtual void addStatistic(const std::string& key, std::int32_t amount) = 0;
    // A statistic's value (as a float) and setting it; a statistic the profile lacks reads 0.
    virtual float statistic(const std::string& key) const = 0;
    virtual void setStatistic(const std::string& key, float value) = 0;
    virtual float musicVolume() const = 0;
    virtual bool hasLivesLeft() const = 0;
};

// The pack list's current pack and level.
class gcGameplayProgress {
public:
    virtual ~gcGameplayProgress() = default;
    // The properties of the current pack and level; null when there is none.
    virtual JCPropertyMap* currentPack() = 0;
    virtual JCPropertyMap* currentLevel() = 0;
    // The current pack belongs to the tutorial group.
    virtual bool isTutorialPack() const = 0;
    // The number of levels of the current pack.
    virtual std::int32_t levelCount() const = 0;
    // The level after the current one in its pack; null when there is none.
    virtual JCPropertyMap* nextLevel() = 0;
    // The stars of every level of the normal packs together.
    virtual std::int32_t normalPackStars() const = 0;
    // Offers the stars to every normal pack; the packs that open with them.
    virtual std::vector<JCPropertyMap*> openPacksWithStars(std::int32_t stars) = 0;
    // The pack after the current one and its first level; null when there is none.
    virtual JCPropertyMap* nextPack() = 0;
    virtual JCPropertyMap* nextPackFirstLevel() = 0;
};

// Windows, the tutorial and the way out of the puzzle screen.
class gcGameplayScreens {
public:
    virtual ~gcGameplayScreens() = default;
    // Shows the "Fade_Transition" cover; `onShown` runs once it is fully shown. False, and nothing
    // is shown, when there is no such window.
    virtual bool showFadeTransition(std::function<void()> onShown) = 0;
    // Hides a visible "Fade_Transition" and forgets its on-shown call.
    virtual void hideFadeTransition() = 0;
    virtual void showShop() = 0;
    // The level list of the current pack.
    virtual void openLevels() = 0;
    // The tutorial: the step window hidden at once and the tutorial forgotten; its first step
    // again; its next step.
    virtual void endTutorial() = 0;
    virtual void restartTutorial() = 0;
    virtual void nextTutorialStep() = 0;

    // Shows the confirmation window of that name: `onShown` (when set) runs once it is shown, it
    // opens after the delay, and `onAnswer` gets its answer (1 yes, -1 no, 0 cancel). With a price
    // its message is formatted with it. False, and nothing is shown, when there is no such window
    // or it is not a confirmation window.
    virtual bool showConfirmation(const std::string& name, std::function<void()> onShown, float showDelay,
                                  std::function<void(std::int32_t)> onAnswer, const std::string& price) = 0;
    // Hands the finish window of that name the level result (it keeps the pointer) without showing
    // it; false when there is no such window.
    virtual bool showResult(const std::string& name, const gcLevelResult* result) = 0;
    // Queues the window to be shown; false when there is no such window.
    virtual bool enqueueWindow(const std::string& name) = 0;
};

// The game object's services around a level.
class gcGameplayGame {
public:
    virtual ~gcGameplayGame() = default;
    // Writes the profiles and the settings.
    virtual void saveAll() = 0;
    // A lost level costs a life (when the edition counts lives and the pack is not a tutorial).
    virtual void loseLife() = 0;
    virtual void updateTrophies() = 0;
    // The hint trophy hears the profile's "hint_use" count.
    virtual void updateHintTrophy(std::uint32_t hintUse) = 0;
    // The second chance for sale, through the store's "second_chance" product or, in an edition
    // without the store, for the money of the catalogue's "second_chance" entry: whether it is
    // sold to this profile (for money: whether it has the price), whether it can be bought now, its
    // price text, and buying it (the store's purchase starts; money pays and grants it at once).
    virtual bool secondChanceExists() const = 0;
    virtual bool secondChanceValid() const = 0;
    virtual std::string secondChancePrice() const = 0;
    virtual void buySecondChance() = 0;
};

// Where the controller finds the rest of the game. Every pointer may be null.
struct gcGameplayLinks {
    QEL::gEventManager* events = nullptr;  // required
    const JCPropertyMap* edition = nullptr;   // "inapp" and the edition's switches
    const JCPropertyMap* gameplay = nullptr;  // the gameplay map: key -> resource name
    JCFontLibrary* fonts = nullptr;
    JCSoundGroups* sounds = nullptr;
    const JCStringTable* strings = nullptr;
    // The current profile; null when there is none.
    std::function<gcGameplayPlayer*()> currentPlayer;
    gcGameplayProgress* progress = nullptr;
    gcGameplayScreens* screens = nullptr;
    gcGameplayGame* game = nullptr;
    // The game's command router: "windows::open::<name>" shows a window.
    std::function<void(const std::string&)> sendCommand;
    // The window manager, for windows that need more than showing (the HUD's feedback flash).
    JCWindowManager* windows = nullptr;
};
