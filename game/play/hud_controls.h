#pragma once
// The heads-up controls beside the board: the check-mode switch (which cell type each mouse button
// claims), the hint, pause and store buttons and the reset-selection button. Every control is read
// from the gameplay document its key names, is placed on the screen by its own transform (the
// parent of everything it draws), hears the level start (event 4) and answers the "gameplay",
// "control" commands addressed to its name. The control set owns the five, feeds them input in id
// order and reports their use to the puzzle screen through gcControl_Delegate. Main thread only.

#include "engine/core/base_object.h"
#include "engine/core/events.h"
#include "engine/core/records.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/widget.h"
#include "game/play/gameplay_links.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class gcGameplay;

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace QEL {
class JC_GUI_CHECKBOX_INTERFACE;
}

// What every control shares: placement, an optional background sprite, the blocked and visible
// flags, its delegates, its commands and the level-start hook.
class gcControl_Base : public QEL::gListener {
public:
    // Hears event 4 of the links' dispatcher: every level starts with onLevelStart and the control
    // unblocked.
    gcControl_Base(std::string name, const gcGameplayLinks& links);
    virtual ~gcControl_Base();
    gcControl_Base(const gcControl_Base&) = delete;
    gcControl_Base& operator=(const gcControl_Base&) = delete;

    // Reads the control from its gameplay document.
    virtual bool load() = 0;
    virtual void setBlocked(bool blocked);
    // The background sprite when there is one.
    virtual void draw();
    virtual std::int32_t update();
    virtual std::int32_t onMouseMove();
    virtual std::int32_t onMouseUp(std::int32_t code);
    // Button codes are the mouse's virtual keys (1 left, 2 right, 4 middle); any key press comes
    // here too. QEL::RESULT_STOP when the control takes the press.
    virtual std::int32_t onMouseDown(std::int32_t code);
    // The position at the stored screen fractions of the engine's screen size.
    virtual void layout();
    virtual void loadResources();
    virtual void releaseResources();
    // Acts only when token 0 is the control's name: "is_block" and "visible" with a boolean.
    virtual void onCommand(const std::deque<std::string>& tokens);
    // The text split at "::", then onCommand.
    virtual void onCommandText(const std::string& text);
    virtual void onLevelStart();

    // The element's "background" child (or none) as the background sprite, then its "TRANSFORM"
    // child with the "auto_x"/"auto_y" screen fractions into the transform.
    void loadBackground(const pugi::xml_node& element);
    // Null and a delegate already held are ignored.
    void addDelegate(gcControl_Delegate* delegate);

    const std::string name;
    bool blocked = false;
    QEL::JS_TRANSFORM transform;  // parent of every sprite and widget the control loads
    float autoX = 0.0f;           // screen fractions of the position, 0 unless "auto_x"/"auto_y"
    float autoY = 0.0f;
    QEL::G_SPRITE* background = nullptr;  // owned; null without one
    bool resourcesLoaded = false;
    bool visible = true;
    std::vector<gcControl_Delegate*> delegates;  // not owned

    // The token at the index; a missing token reads as empty text (so 0 or false).
    static const std::string& token(const std::deque<std::string>& tokens, std::size_t index);

protected:
    // The document the gameplay map's key names, with one user more; a missing key or document
    // ends the process with the caption "gameplay." and the key.
    pugi::xml_document* acquireDocument(const std::string& key) const;
    // Gives one use of a document back.
    static void releaseDocument(pugi::xml_document* document);
    // Every delegate's onControl with the id.
    void notifyDelegates(std::int32_t controlId);
    // Shows the window through the game's command router; nothing without a router.
    void openWindow(const std::string& windowName) const;

    gcGameplayLinks links_;

private:
    void onLevelStarted();
};

// The check-mode switch (id 0): a widget tree whose widget with ID 0 is the switch. Checked is the
// fill tool: the left button claims filled cells (100) and the right button empty ones (101);
// unchecked swaps them. The tree is read once per run.
class gcControl_CheckMode : public gcControl_Base {
public:
    static constexpr std::int32_t kId = 0;

    explicit gcControl_CheckMode(const gcGameplayLinks& links);

    // False once loaded. Otherwise the "check_mode" document's first element becomes the widget
    // tree (its children the top-level widgets), the labels are localised and the widget with ID 0
    // is kept when it is a check box. The background and transform are not read.
    bool load() override;
    // The widget tree; the visible flag is not consulted.
    void draw() override;
    // The tree's update pass; its event is kept.
    std::int32_t update() override;
    // 0 when blocked. Otherwise the tree's mouse-down pass: an event of the widget with ID 0
    // reports the control (id 0) and takes the press, whatever the button.
    std::int32_t onMouseDown(std::int32_t code) override;
    void loadResources() override;
    void releaseResources() override;
    // "check_mode", "tool" with a boolean sets the tool at once; anything else goes to the base.
    void onCommand(const std::deque<std::string>& tokens) override;
    // Does nothing.
    void onCommandText(const std::string& text) override;
    // The fill tool, with the switch's animation.
    void onLevelStart() override;

    // With a check box: checks or unchecks it (animated or at once) and reports the control.
    void setTool(bool on, bool animate);

    bool loaded = false;
    bool treeLoaded = false;  // the widget tree holds its resources
    QEL::JC_GUI_ROOT gui;
    QEL::JC_GUI_CHECKBOX_INTERFACE* checkbox = nullptr;  // in the tree; null when ID 0 is no check box
};

// The five controls by id, each pass in id order 0 to 4. Embedded in the puzzle screen for the
// whole run.
class gcControlSet : public gcGameplayControls {
public:
    // What a hint button calls to use a hint.
    using UseHint = void (*)(gcGameplay* gameplay);

    // Creates the five controls: check mode, hint (given the owner and its use-hint function),
    // pause, store and reset selection.
    gcControlSet(const gcGameplayLinks& links, gcGameplay* gameplay, UseHint useHint);
    ~gcControlSet() override;

    // Each control's load in id order; false at the first that fails (the rest stay unloaded).
    bool loadAll();
    // The first non-zero update result ends the pass and is returned.
    std::int32_t update() override;
    // A control that takes the press or release (QEL::RESULT_STOP) hides it from the controls after
    // it.
    std::int32_t onMouseDown(std::int32_t code) override;
    std::int32_t onMouseUp(std::int32_t code) override;
    // Every control; 0.
    std::int32_t onMouseMove() override;
    // The tokens after "gameplay" and "control": "is_block" with a boolean blocks or unblocks every
    // control; anything else goes to every control, each acting on its own name.
    void onCommand(const std::deque<std::string>& tokens) override;
    // Hint, store, reset selection, check mode, pause: the pause button on top.
    void draw() override;
    void loadResources() override;
    void releaseResources() override;
    // The check box's state; true without a check-mode control or without a check box.
    bool isCheckModeOn() const override;
    // The number of available hints, for the hint and store buttons.
    void setHintCount(std::int32_t count) override;
    // Every control gets the delegate (null ignored, no duplicates).
    void addDelegate(gcControl_Delegate* delegate) override;

    // The control of the id, or null.
    gcControl_Base* control(std::int32_t id) const;
    gcControl_CheckMode* checkMode() const;
    // Puts the control under the id in place of any there (null removes it). Delegates added
    // before are not given to it.
    void setControl(std::int32_t id, std::unique_ptr<gcControl_Base> control);

    gcGameplay* gameplay() const { return gameplay_; }
    UseHint useHint() const { return useHint_; }

private:
    gcGameplay* gameplay_;  // the owner
    UseHint useHint_;
    std::map<std::int32_t, std::unique_ptr<gcControl_Base>> controls_;
};
