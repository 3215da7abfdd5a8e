#pragma once
// The four buttons of the HUD column: the hint button (the number of hints left, used by a click),
// the pause button (opens the pause menu), the store button (offered only while no hint is left,
// opens the shop) and the reset-selection button (lights up once a selection has started and, when
// clicked, drops it). Their slides and fades are one-shot animators in each button's own list,
// which its update runs. Windows open through the game's command router; the reset button's
// feedback flash goes through the window manager. Main thread only.

#include "game/play/board_events.h"
#include "game/play/hud_controls.h"

#include <cstdint>
#include <deque>
#include <string>

namespace QEL {
class JC_GUI_BUTTON5;
}

// Hint button (id 1): a sheet of digit cells showing the hint count over a hint picture. A left
// press on the digit slides it away; when it has arrived a hint is used and the button unblocked.
class gcControl_ButtonHint : public gcControl_Base {
public:
    static constexpr std::int32_t kId = 1;
    // Cells in one row of the digit sheet.
    static constexpr std::int32_t kCellsPerRow = 5;

    gcControl_ButtonHint(const gcGameplayLinks& links, gcGameplay* gameplay, gcControlSet::UseHint useHint);
    ~gcControl_ButtonHint() override;

    // Background and placement, "speed" and "delay", the "hint" picture and the "button_sprite"
    // digit sheet ("rows" of five cells, one row unless the element says more).
    bool load() override;
    // The textures; the digit shrinks to one cell centred on its position, its hidden place one
    // cell height lower; then shown or hidden by the count.
    void loadResources() override;
    void releaseResources() override;
    // Runs the slides and fades.
    std::int32_t update() override;
    // Only while visible with hints left: background, hint picture, digit.
    void draw() override;
    // A left press on the digit with hints left and not blocked: the sound "hint", the digit slides
    // away and the hint is used once it has arrived.
    std::int32_t onMouseDown(std::int32_t code) override;

    // Shows the cell of the count (the last cell of the sheet for larger counts), then slides the
    // digit in, or away when the count is 0.
    void setCount(std::int32_t count);
    // Fades the picture in and slides the digit to its shown place.
    void show();
    // Fades the picture out and slides the digit to its hidden place. With completion the button is
    // blocked until the slide has ended and the hint been used.
    void hide(bool withCompletion);

    std::int32_t count = 0;
    float speed = 1.0f;  // seconds of every slide and fade
    float delay = 2.0f;
    std::int32_t rows = 1;  // rows of five cells in the digit sheet
    QEL::JS_VECTOR2 shown;
    QEL::JS_VECTOR2 hidden;
    QEL::G_SPRITE digit;
    QEL::G_ANIMATION hintImage;

private:
    static std::int32_t onHidden(std::intptr_t button);
    void showCell();

    gcGameplay* gameplay_;
    gcControlSet::UseHint useHint_;
    QEL::JS_CALLBACK completion_;
    QEL::JC_BASE_LIST bots_;  // after the sprites: the animators go first
};

// Pause button (id 2): a five-frame button whose click opens the pause menu, blocked or not.
class gcControl_ButtonPause : public gcControl_Base {
public:
    static constexpr std::int32_t kId = 2;

    explicit gcControl_ButtonPause(const gcGameplayLinks& links);
    ~gcControl_ButtonPause() override;

    // Background, placement and the first "BUTTON5" child; false without one.
    bool load() override;
    void loadResources() override;
    void releaseResources() override;
    std::int32_t update() override;
    // The button; the visible flag is not consulted.
    void draw() override;
    std::int32_t onMouseMove() override;
    // Taken when the button takes the press.
    std::int32_t onMouseDown(std::int32_t code) override;
    // A click opens "GP_Menu" and is taken.
    std::int32_t onMouseUp(std::int32_t code) override;

    QEL::JC_GUI_BUTTON5* button = nullptr;  // owned
};

// Store button (id 3): a five-frame button that slides in while no hint is left and opens the shop.
class gcControl_ButtonStore : public gcControl_Base {
public:
    static constexpr std::int32_t kId = 3;

    explicit gcControl_ButtonStore(const gcGameplayLinks& links);
    ~gcControl_ButtonStore() override;

    // Background, placement, "speed" and "delay" and the first "BUTTON5" child (when there is one).
    bool load() override;
    // The textures; the hidden place one button height lower; then in or out by the hint count.
    void loadResources() override;
    void releaseResources() override;
    std::int32_t update() override;
    // Only while visible with no hint left: background, button.
    void draw() override;
    // Input only while not blocked with no hint left. A press on the button opens "Shop" and is
    // taken.
    std::int32_t onMouseMove() override;
    std::int32_t onMouseDown(std::int32_t code) override;
    std::int32_t onMouseUp(std::int32_t code) override;

    // No hint left slides the button in; otherwise it slides out.
    void setHintCount(std::int32_t count);
    void slideIn();
    void slideOut();

    std::uint32_t hintCount = 0;
    float speed = 1.0f;
    float delay = 2.0f;
    QEL::JS_VECTOR2 shown;
    QEL::JS_VECTOR2 hidden;
    QEL::JC_GUI_BUTTON5* button = nullptr;  // owned

private:
    void deleteButton();
    void slideTo(const QEL::JS_VECTOR2& place);

    QEL::JC_BASE_LIST bots_;
};

// Reset-selection button (id 4): idle, armed by a started selection (event 13), focused under the
// mouse; a click while focused drops the selection (reports id 4), a click while idle flashes
// "GP_FeedBack_Reset".
class gcControl_ButtonResetSelection : public gcControl_Base {
public:
    static constexpr std::int32_t kId = 4;
    static constexpr const char* kFeedbackWindow = "GP_FeedBack_Reset";

    explicit gcControl_ButtonResetSelection(const gcGameplayLinks& links);
    ~gcControl_ButtonResetSelection() override;

    // Background, placement, "time", the three colours and the "sprite" animation; without the
    // animation the button is not present.
    bool load() override;
    void loadResources() override;
    void releaseResources() override;
    std::int32_t update() override;
    void draw() override;
    // While armed: focused when the mouse is over the sprite.
    std::int32_t onMouseMove() override;
    // Focused: reset and taken. Idle over the sprite: the feedback flash, not taken.
    std::int32_t onMouseUp(std::int32_t code) override;
    // "reset_selection" with "focus" and a boolean, or "reset"; anything else goes to the base.
    void onCommand(const std::deque<std::string>& tokens) override;
    // Does nothing.
    void onCommandText(const std::string& text) override;

    // Fades to the armed colour (every event 13 starts the fade again).
    void activate();
    void setFocus(bool focus);
    // Reports id 4 and fades back to the idle colour.
    void reset();

    bool present = true;
    bool activated = false;
    bool focused = false;
    QEL::G_ANIMATION sprite;
    float time = 0.0f;
    std::uint32_t beginColor = 0xFFFFFFFFu;
    std::uint32_t midColor = 0xFFFFFFFFu;
    std::uint32_t endColor = 0xFFFFFFFFu;

private:
    void onSelectionStarted(gcElement* cell, GEElement::Type type);
    void fadeTo(std::uint32_t color);
    void hideFeedback();

    QEL::JC_BASE_LIST bots_;
};
