#pragma once
// The puzzle screen: one controller for the whole run. It holds the rules and counters of the
// running level, the board with its settings, the frame view and the HUD controls (through their
// links), the level background and the hint's effects. The game object hands it the level to load,
// every press, release and mouse move, the per-frame update and draw, and the "gameplay" text
// commands. Everything runs on the main thread.

#include "engine/core/base_object.h"
#include "engine/core/events.h"
#include "engine/graphics/effect_queue.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprite.h"
#include "game/play/board_settings.h"
#include "game/play/bonus_effect.h"
#include "game/play/gameplay_links.h"
#include "game/play/process.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class gcGameplay : public gcControl_Delegate, public QEL::gListener {
public:
    // The rules a level starts from until the documents or the profile say otherwise.
    static constexpr std::int32_t kDefaultErrorsAllowed = 6;
    static constexpr std::int32_t kDefaultMaxHints = 4;

    // Makes the frame view around the board, reading the controller's board settings.
    using FrameMaker = std::function<std::unique_ptr<gcGameplayFrame>(const gcBoardSettings&)>;

    // The board (with the clues) is built first, then the frame view, and the controller joins the
    // dispatcher after both: the board and the frame view hear the board's events before it does,
    // so its handlers see the opened cell counted and its error marked.
    explicit gcGameplay(gcGameplayLinks links, std::unique_ptr<gcBoardClues> clues = nullptr,
                        const FrameMaker& makeFrame = nullptr);
    ~gcGameplay() override;
    gcGameplay(const gcGameplay&) = delete;
    gcGameplay& operator=(const gcGameplay&) = delete;

    // The HUD controls (owned); they get this controller as delegate.
    void setControls(std::unique_ptr<gcGameplayControls> controls);

    // ------------------------------------------------------------ set-up (loader thread)
    // The gameplay map's "settings" document: money per cell and per bonus cell, and max hints.
    void loadSettings();
    // The gameplay map's "effects" document: animations, the selection counter's text style, the
    // effect settings and the hint's flight.
    void loadEffects();

    // ------------------------------------------------------------ levels
    // Loads and starts the level at the resource path; a level already running is closed first.
    bool loadLevel(const std::string& path);
    void loadResources();
    void releaseResources();
    // Leaves the running level; false when none runs.
    bool closeLevel();
    // Loads the running level again from its start; nothing when none is loaded.
    void restartLevel();
    // Restarts, or leaves behind the fade cover to the level list (or to the shop when the
    // edition sells and the shop is asked for).
    void leave(bool restart, bool toShop);
    void leaveToLevels();
    void leaveToShop();

    // ------------------------------------------------------------ frame and input
    // 0, or -1 when no level runs or it is paused.
    std::int32_t update();
    void draw();
    // A key or button press; -109 when consumed (both buttons dropping the selection, or a HUD
    // control taking it: then no selection starts).
    std::int32_t onMouseDown(std::int32_t code);
    // A key or button release, as the game object hands it over: when a level runs, unpaused and
    // not blocked, the controls hear it and the selection opens with the code's type.
    std::int32_t onMouseUp(std::int32_t code);
    // Always -1.
    std::int32_t onMouseMove();
    // The type a press or release of that code claims.
    GEElement::Type cellTypeForButton(std::int32_t code) const;
    // The type of the button held longer (a tie goes to the right button).
    GEElement::Type heldButtonCellType() const;

    void pause();
    void resume();

    // ------------------------------------------------------------ commands
    // Splits at "::" and runs onCommand.
    void runCommand(const std::string& text);
    // The tokens after "gameplay"; token 0 is the verb.
    void onCommand(std::deque<std::string> tokens);
    void onControl(std::int32_t controlId) override;

    // ------------------------------------------------------------ scoring, hints and level end
    // The hint button: a random closed filled cell is opened by a flying hint.
    void useHint();
    // Ends the level once, as a win or a loss.
    void endLevel(bool win);
    void grantSecondChance();
    // The shop sells the hint refill only with no hint left, a profile that starts with some and a
    // hint count the store does not freeze (a refill would add nothing there).
    bool canRefillHints() const;
    // Offers a second chance after a lost level; false when there is no offer window.
    bool offerSecondChance();

    // ------------------------------------------------------------ state
    // The level result the finish window reads: the run of fields from `inapp` to `levelMoney`.
    using Result = gcLevelResult;
    struct Rules {
        std::int32_t errorsAllowed = kDefaultErrorsAllowed;
        std::int32_t maxHints = kDefaultMaxHints;
        std::int32_t sunimeOne = 0;
        std::int32_t sunimeBonus = 0;
    };

    const Result& result() const { return result_; }
    const Rules& defaults() const { return defaults_; }
    const Rules& rules() const { return rules_; }
    const std::string& levelPath() const { return levelPath_; }
    bool isActive() const { return active_; }
    bool isPaused() const { return paused_; }
    bool isEnded() const { return ended_; }
    bool isInputBlocked() const { return inputBlocked_; }
    bool isHovering() const { return hover_; }

    gcBoardSettings& settings() { return settings_; }
    gcProcess& board() { return board_; }
    gcGameplayFrame* frame() { return frame_.get(); }
    gcGameplayControls* controls() { return controls_.get(); }
    QEL::G_SPRITE& background() { return background_; }
    QEL::G_PARTICLES& finishParticles() { return finishParticles_; }
    QEL::G_PARTICLES& followParticles() { return followParticles_; }
    std::int32_t deflection1() const { return deflection1_; }
    std::int32_t deflection2() const { return deflection2_; }
    float hintSpeed() const { return hintSpeed_; }
    QEL::JC_BASE_LIST& bots() { return bots_; }
    const std::vector<QEL::G_EFFECT_BASE*>& effects() const { return effects_; }
    const std::vector<GG_EFFECT_BONUS*>& flyingBonuses() const { return flyingBonuses_; }
    GG_EFFECT_BONUS& bonusTemplate() { return bonusTemplate_; }
    QEL::G_ANIMATION& hintAnimation() { return settings_.animation("hint"); }
    bool isMusicDucked() const { return musicDucked_; }

private:
    // The document named by the gameplay map's key, with one user more; fatal when missing.
    pugi::xml_document* gameplayDocument(const std::string& key) const;
    void unloadLevel();
    void setBoardHover(bool hover);
    gcGameplayPlayer* player() const;
    bool isTutorialPack() const;

    // Board events.
    void onCellRight(gcElement* cell);
    void onCellWrong(gcElement* cell);
    void onAllRight(const gcCellList* cells);
    void onSomeWrong(const gcCellList* cells);
    void onUndo(const gcCellList* cells);

    void playSound(const char* name);
    // Level money and the shown score.
    void addMoney(std::int32_t amount);
    void playBonusEffect(gcElement* cell);
    void removeBonusEffect(GG_EFFECT_BONUS* bonus);
    void onHintArrived(gcElement* cell);
    void onLevelWin();
    void onLevelLose();
    // Opens the next level, or the packs the progress opens.
    void openNext(JCPropertyMap& level);
    void showFinishWindow();
    void restoreMusicVolume();
    // Shows a confirmation of the loss: paused once shown, after 2 s, input blocked meanwhile.
    bool confirm(const std::string& name, void (gcGameplay::*answer)(std::int32_t));
    void onSecondChanceAnswer(std::int32_t answer);
    void onSecondChanceBuyAnswer(std::int32_t answer);
    void onRestartAnswer(std::int32_t answer);
    void onNoLivesAnswer(std::int32_t answer);
    // A loss whose confirmation cannot be shown leaves to the level list.
    void confirmOrLeave(const std::string& name, void (gcGameplay::*answer)(std::int32_t));

    void updateEffects();
    void drawEffects();
    void loadEffectResources();
    void releaseEffectResources();

    gcGameplayLinks links_;
    QEL::gEventManager& events_;
    Rules defaults_;
    Rules rules_;
    std::string levelPath_;
    Result result_;
    gcBoardSettings settings_;
    QEL::JC_BASE_LIST bots_;
    gcProcess board_;
    std::unique_ptr<gcGameplayFrame> frame_;
    std::unique_ptr<gcGameplayControls> controls_;
    QEL::G_SPRITE background_;
    bool hover_ = false;
    bool active_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool inputBlocked_ = false;
    QEL::G_PARTICLES finishParticles_{4.0f, 20.0f};
    QEL::G_PARTICLES followParticles_{4.0f, 20.0f};
    std::int32_t deflection1_ = 0;
    std::int32_t deflection2_ = 0;
    float hintSpeed_ = 0.0f;
    GG_EFFECT_BONUS bonusTemplate_;
    std::vector<QEL::G_EFFECT_BASE*> effects_;     // owned
    std::vector<QEL::G_EFFECT_BASE*> hintFlights_;  // the hint sequences among them
    std::vector<GG_EFFECT_BONUS*> flyingBonuses_;  // owned
    bool hintStartSet_ = false;
    QEL::JS_VECTOR2 hintStart_;
    bool musicDucked_ = false;  // the win's jingle holds the music down
};
