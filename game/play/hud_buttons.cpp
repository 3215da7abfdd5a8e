/*
 * Builds the HUD's hint, pause, store and reset-selection buttons from gameplay XML documents,
 * each acquired by key in load and released before load returns. The hint and store buttons take
 * their shown place from the loaded layout. loadResources then puts the hidden place one sprite
 * height lower, so load must come first. Slides and colour fades are one-shot animators added to
 * each button's private list, which update advances. The hint button's click slide carries a
 * completion callback that uses a hint and unblocks the button on arrival, while the store button
 * follows the same hint count and is offered only at zero.
 */
#include "game/play/hud_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/graphics/animators.h"
#include "engine/platform/sound_groups.h"
#include "engine/ui/button.h"
#include "engine/ui/widget_factory.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// The attribute as a float; the value is kept when the attribute is absent.
void readFloatAttribute(const pugi::xml_node& element, const char* name, float& value) {
    if (const pugi::xml_attribute attribute = element.attribute(name)) {
        value = QEL::readFloat(attribute.value());
    }
}

// The attribute as an "a r g b" colour; fewer than four numbers keep the value.
void readColorAttribute(const pugi::xml_node& element, const char* name, std::uint32_t& value) {
    // The colour starts as the current value, so whatever parseColor leaves untouched survives
    // into the result.
    QEL::JS_COLOR colour{value};
    QEL::parseColor(element.attribute(name).value(), colour);
    value = colour.argb;
}

// The element's first "BUTTON5" child as a button hanging on the parent transform; null without
// one.
QEL::JC_GUI_BUTTON5* makeButton(const pugi::xml_node& element, QEL::JS_TRANSFORM* parent) {
    const pugi::xml_node description = element.child("BUTTON5");
    if (!description) {
        return nullptr;
    }
    // The factory builds whatever widget type the element describes. Anything that is not a
    // five-frame button is deleted here, so the caller only ever gets a button or null.
    QEL::JC_GUI_OBJECT* widget = QEL::createGuiObject(description);
    auto* button = dynamic_cast<QEL::JC_GUI_BUTTON5*>(widget);
    if (button == nullptr) {
        delete widget;
        return nullptr;
    }
    // Parenting to the control's transform makes the button follow the control's placement from
    // loadBackground.
    button->transform->parent = parent;
    return button;
}

// Drops z, since slides only move in the plane and moveTo keeps the transform's own depth.
QEL::JS_VECTOR2 placeOf(const QEL::JS_TRANSFORM& transform) { return {transform.position.x, transform.position.y}; }

void moveTo(QEL::JC_BASE_LIST& bots, QEL::JS_TRANSFORM* transform, const QEL::JS_VECTOR2& place, float seconds,
            const QEL::JS_CALLBACK* completion = nullptr) {
    auto* move = new QEL::JC_BOT_MOVE(transform, place.x, place.y, transform->position.z, seconds, 0.0f, 0.0f);
    if (completion != nullptr) {
        // The callback travels as an integer message argument, so it must outlive the move;
        // completion_ is a member of the button that owns the list.
        move->message(QEL::MSG_SET_COMPLETION, 0.0f, 0.0f, 0.0f, reinterpret_cast<std::intptr_t>(completion));
    }
    // The list owns the animator from here; the destructors and deleteAll free any still pending.
    bots.add(move);
}

}  // namespace

// ------------------------------------------------------------------------------------------- hint

gcControl_ButtonHint::gcControl_ButtonHint(const gcGameplayLinks& links, gcGameplay* gameplay,
                                           gcControlSet::UseHint useHint)
    : gcControl_Base("hint", links), gameplay_(gameplay), useHint_(useHint) {
    // The button's own address rides in the callback, and onHidden casts it back to reach this
    // instance.
    completion_.userWord = reinterpret_cast<std::intptr_t>(this);
    completion_.function = &gcControl_ButtonHint::onHidden;
    // Both sprites hang on the control transform, so placing the control moves the digit and
    // picture with it.
    digit.transform->parent = &transform;
    hintImage.transform->parent = &transform;
}

gcControl_ButtonHint::~gcControl_ButtonHint() { bots_.deleteAll(); }

bool gcControl_ButtonHint::load() {
    pugi::xml_document* document = acquireDocument("hint_button");
    const pugi::xml_node root = document->document_element();
    loadBackground(root);
    readFloatAttribute(root, "speed", speed);
    readFloatAttribute(root, "delay", delay);
    hintImage.load(root.child("hint"));
    if (const pugi::xml_node sheet = root.child("button_sprite")) {
        digit.load(sheet);
        // At least one row keeps the cell arithmetic in showCell away from a division by zero;
        // "rows" of 3 gives a sheet of 15 cells.
        rows = std::max(1, QEL::stringToInt(sheet.attribute("rows").value()));
    }
    // Both places start at the digit's loaded position; loadResources lowers only the hidden one.
    shown = hidden = placeOf(*digit.transform);
    releaseDocument(document);
    return true;
}

void gcControl_ButtonHint::loadResources() {
    if (resourcesLoaded) {
        return;
    }
    if (background != nullptr) {
        background->acquireTexture();
    }
    resourcesLoaded = true;
    // Resetting to the shown height keeps a release-and-reload cycle from adding the digit height
    // twice.
    hidden.y = shown.y;
    hintImage.acquireTexture();
    digit.acquireTexture();
    // Example: a 200 by 80 sheet with rows 2 gives cells of 40 by 40.
    if (digit.hasTexture()) {
        // One cell of the sheet, centred on the digit's position.
        digit.setSize(static_cast<float>(digit.texture->width) / static_cast<float>(kCellsPerRow),
                      static_cast<float>(digit.texture->height) / static_cast<float>(rows));
    }
    // With a middle hot spot the position names the cell's centre, which is why this follows
    // setSize.
    digit.setHotSpot(0.0f, 0.0f, QEL::HS_MID);
    showCell();
    // Uses the cell height just set: shown.y 500 with 40-pixel cells gives hidden.y 540.
    hidden.y += digit.height();
    // The initial state is picked without a completion, so loading never uses a hint.
    if (count != 0) {
        show();
    } else {
        hide(false);
    }
}

void gcControl_ButtonHint::releaseResources() {
    if (background != nullptr) {
        background->releaseTexture();
    }
    digit.releaseTexture();
    hintImage.releaseTexture();
    resourcesLoaded = false;
}

std::int32_t gcControl_ButtonHint::update() {
    // Always 0, so the control set never stops its update loop at this button.
    bots_.update();
    return 0;
}

void gcControl_ButtonHint::draw() {
    if (!visible || count == 0) {
        return;
    }
    gcControl_Base::draw();
    hintImage.draw();
    digit.draw();
}

std::int32_t gcControl_ButtonHint::onMouseDown(std::int32_t code) {
    // While blocked, the click's slide is still running, so a second press cannot spend a second
    // hint before the first has been used.
    if (blocked || count == 0 || code != 1 || !digit.isMouseOver()) {
        return 0;
    }
    if (links_.sounds != nullptr) {
        links_.sounds->play("hint");
    }
    // The hint is not used here but in onHidden, once the slide reaches the hidden place.
    hide(true);
    // RESULT_STOP ends the control set's loop, so no later control sees this press.
    return QEL::RESULT_STOP;
}

void gcControl_ButtonHint::setCount(std::int32_t value) {
    // The cell changes before the slide starts, so the digit moves already showing the new count.
    count = value;
    showCell();
    if (count != 0) {
        show();
    } else {
        hide(false);
    }
}

void gcControl_ButtonHint::showCell() {
    // Counts past the sheet show its last cell.
    const std::int32_t cell = std::clamp(count, 0, kCellsPerRow * rows - 1);
    // Cell 7: column 7 % 5 = 2 gives u from 0.4 to 0.6; row 7 / 5 = 1 of 2 gives v from 0.5 to
    // 1.0.
    const float left = static_cast<float>(cell % kCellsPerRow) / static_cast<float>(kCellsPerRow);
    const float right = left + 1.0f / static_cast<float>(kCellsPerRow);
    const float top = static_cast<float>(cell / kCellsPerRow) / static_cast<float>(rows);
    const float bottom = top + 1.0f / static_cast<float>(rows);
    auto& corners = digit.vertexArray();
    // Corners are set in the order top-left, top-right, bottom-right, bottom-left of the chosen
    // cell.
    corners[0].u = left;
    corners[0].v = top;
    corners[1].u = right;
    corners[1].v = top;
    corners[2].u = right;
    corners[2].v = bottom;
    corners[3].u = left;
    corners[3].v = bottom;
}

void gcControl_ButtonHint::show() {
    bots_.add(new QEL::JC_BOT_COLOR(&hintImage, speed, 0xFFFFFFFFu, 0.0f));
    moveTo(bots_, digit.transform, shown, speed);
}

void gcControl_ButtonHint::hide(bool withCompletion) {
    // Only a click's slide blocks the button: a count of 0 already refuses clicks, and a level that
    // starts without hints must take the first hint it earns.
    if (withCompletion) {
        // Blocking comes before the slide is queued; only onHidden lifts it again.
        setBlocked(true);
    }
    bots_.add(new QEL::JC_BOT_COLOR(&hintImage, speed, 0x00FFFFFFu, 0.0f));
    moveTo(bots_, digit.transform, hidden, speed, withCompletion ? &completion_ : nullptr);
}

std::int32_t gcControl_ButtonHint::onHidden(std::intptr_t button) {
    // The argument is the userWord stored in the constructor.
    auto* self = reinterpret_cast<gcControl_ButtonHint*>(button);
    if (self->useHint_ != nullptr) {
        // Without a hint function the slide only unblocks the button.
        self->useHint_(self->gameplay_);
    }
    self->setBlocked(false);
    return 0;
}

// ------------------------------------------------------------------------------------------ pause

gcControl_ButtonPause::gcControl_ButtonPause(const gcGameplayLinks& links) : gcControl_Base("pause", links) {}

// The button is owned and freed with the control.
gcControl_ButtonPause::~gcControl_ButtonPause() { delete button; }

bool gcControl_ButtonPause::load() {
    // load may run again; the previous button is freed before a new one is built.
    delete button;
    button = nullptr;
    pugi::xml_document* document = acquireDocument("pause_button");
    const pugi::xml_node root = document->document_element();
    loadBackground(root);
    button = makeButton(root, &transform);
    releaseDocument(document);
    // Returning false makes gcControlSet::loadAll stop at this control.
    return button != nullptr;
}

void gcControl_ButtonPause::loadResources() {
    if (resourcesLoaded) {
        return;
    }
    // The base sets resourcesLoaded, which the guard above uses to make a second call do nothing.
    gcControl_Base::loadResources();
    if (button != nullptr) {
        button->loadResourcesTree();
    }
}

void gcControl_ButtonPause::releaseResources() {
    gcControl_Base::releaseResources();
    if (button != nullptr) {
        button->releaseResourcesTree();
    }
}

std::int32_t gcControl_ButtonPause::update() {
    if (button != nullptr) {
        button->updateTree();
    }
    return 0;
}

void gcControl_ButtonPause::draw() {
    if (button != nullptr) {
        button->drawTree();
    }
}

std::int32_t gcControl_ButtonPause::onMouseMove() {
    if (button != nullptr) {
        button->onMouseMoveTree();
    }
    return 0;
}

std::int32_t gcControl_ButtonPause::onMouseDown(std::int32_t) {
    // The press is taken only when the button tree reports a widget for it.
    return button != nullptr && button->onMouseDownTree() != nullptr ? QEL::RESULT_STOP : 0;
}

std::int32_t gcControl_ButtonPause::onMouseUp(std::int32_t) {
    // A release the tree does not claim returns 0, leaving it to later controls.
    if (button == nullptr || button->onMouseUpTree() == nullptr) {
        return 0;
    }
    // Sent as "windows::open::GP_Menu" through the command router.
    openWindow("GP_Menu");
    return QEL::RESULT_STOP;
}

// ------------------------------------------------------------------------------------------ store

gcControl_ButtonStore::gcControl_ButtonStore(const gcGameplayLinks& links) : gcControl_Base("store", links) {}

gcControl_ButtonStore::~gcControl_ButtonStore() {
    bots_.deleteAll();
    delete button;
}

// Textures are released before the delete, because load can replace a button whose resources are
// loaded.
void gcControl_ButtonStore::deleteButton() {
    bots_.deleteAll();  // a slide of the old button
    if (button != nullptr) {
        button->releaseResourcesTree();
        delete button;
        button = nullptr;
    }
}

bool gcControl_ButtonStore::load() {
    pugi::xml_document* document = acquireDocument("store_button");
    const pugi::xml_node root = document->document_element();
    loadBackground(root);
    readFloatAttribute(root, "speed", speed);
    readFloatAttribute(root, "delay", delay);
    // Runs on every load, so a reload swaps the old button for the newly described one.
    deleteButton();
    button = makeButton(root, &transform);
    if (button != nullptr) {
        // Without a button the places keep their earlier values.
        shown = hidden = placeOf(*button->transform);
    }
    releaseDocument(document);
    // Unlike the pause button, a missing button is not a load failure.
    return true;
}

void gcControl_ButtonStore::loadResources() {
    if (resourcesLoaded) {
        return;
    }
    gcControl_Base::loadResources();
    // Reset even without a button, so repeated loads never stack heights.
    hidden.y = shown.y;
    if (button == nullptr) {
        return;
    }
    button->loadResourcesTree();
    // With no quad the hidden place equals the shown one and slides do not move the button.
    if (button->quad != nullptr) {
        hidden.y += button->quad->height();
    }
    if (hintCount == 0) {
        slideIn();
    } else {
        slideOut();
    }
}

void gcControl_ButtonStore::releaseResources() {
    gcControl_Base::releaseResources();
    if (button != nullptr) {
        button->releaseResourcesTree();
    }
}

std::int32_t gcControl_ButtonStore::update() {
    bots_.update();
    return 0;
}

void gcControl_ButtonStore::draw() {
    // A nonzero hint count hides the button at once, even while its slide out is still running.
    if (!visible || hintCount != 0) {
        return;
    }
    gcControl_Base::draw();
    if (button != nullptr) {
        button->drawTree();
    }
}

std::int32_t gcControl_ButtonStore::onMouseMove() {
    if (!blocked && hintCount == 0 && button != nullptr) {
        button->onMouseMoveTree();
    }
    return 0;
}

std::int32_t gcControl_ButtonStore::onMouseDown(std::int32_t) {
    // The shop opens on the press itself, while the pause button waits for the release.
    if (blocked || hintCount != 0 || button == nullptr || button->onMouseDownTree() == nullptr) {
        return 0;
    }
    openWindow("Shop");
    return QEL::RESULT_STOP;
}

std::int32_t gcControl_ButtonStore::onMouseUp(std::int32_t) {
    if (!blocked && hintCount == 0 && button != nullptr) {
        // The release still goes to the tree so the button can update its frame, but it is never
        // taken.
        button->onMouseUpTree();
    }
    return 0;
}

void gcControl_ButtonStore::setHintCount(std::int32_t count) {
    // Negative counts clamp to 0, so -2 counts as no hints left and the button slides in.
    hintCount = static_cast<std::uint32_t>(std::max(count, 0));
    if (hintCount == 0) {
        slideIn();
    } else {
        slideOut();
    }
}

void gcControl_ButtonStore::slideIn() { slideTo(shown); }

void gcControl_ButtonStore::slideOut() { slideTo(hidden); }

void gcControl_ButtonStore::slideTo(const QEL::JS_VECTOR2& place) {
    if (button != nullptr) {
        moveTo(bots_, button->transform, place, speed);
    }
}

// -------------------------------------------------------------------------------- reset selection

gcControl_ButtonResetSelection::gcControl_ButtonResetSelection(const gcGameplayLinks& links)
    : gcControl_Base("reset_selection", links) {
    sprite.transform->parent = &transform;
    // Every SelectionStarted event reaches onSelectionStarted, which arms the button.
    listenEvent<gcEvent::SelectionStarted, &gcControl_ButtonResetSelection::onSelectionStarted>(this);
}

gcControl_ButtonResetSelection::~gcControl_ButtonResetSelection() { bots_.deleteAll(); }

bool gcControl_ButtonResetSelection::load() {
    pugi::xml_document* document = acquireDocument("reset_selection");
    const pugi::xml_node root = document->document_element();
    loadBackground(root);
    readFloatAttribute(root, "time", time);
    readColorAttribute(root, "begin_color", beginColor);
    readColorAttribute(root, "mid_color", midColor);
    readColorAttribute(root, "end_color", endColor);
    // present is what sprite.load reports; while it is false every other method returns early.
    present = sprite.load(root.child("sprite"));
    releaseDocument(document);
    return true;
}

void gcControl_ButtonResetSelection::loadResources() {
    if (!present) {
        return;
    }
    gcControl_Base::loadResources();
    sprite.acquireTexture();
    // The sprite starts at the idle colour.
    sprite.setColor(beginColor);
}

void gcControl_ButtonResetSelection::releaseResources() {
    if (!present) {
        return;
    }
    gcControl_Base::releaseResources();
    sprite.releaseTexture();
}

std::int32_t gcControl_ButtonResetSelection::update() {
    if (present) {
        bots_.update();
    }
    return 0;
}

void gcControl_ButtonResetSelection::draw() {
    if (!present || !visible) {
        return;
    }
    gcControl_Base::draw();
    sprite.draw();
}

std::int32_t gcControl_ButtonResetSelection::onMouseMove() {
    // Focus follows the mouse only once a selection has armed the button.
    if (present && activated && !blocked) {
        setFocus(sprite.isMouseOver());
    }
    return 0;
}

std::int32_t gcControl_ButtonResetSelection::onMouseUp(std::int32_t) {
    if (!present || blocked) {
        return 0;
    }
    if (!activated) {
        // Idle and over the sprite: the feedback window is shown, and its shown closure calls
        // hideFeedback to take it down again.
        if (sprite.isMouseOver() && links_.windows != nullptr) {
            if (JCWindow* window = links_.windows->show(kFeedbackWindow)) {
                window->closures.onShown = Closure<void()>::member<&gcControl_ButtonResetSelection::hideFeedback>(this);
            }
        }
        return 0;
    }
    // Armed but not focused: a release away from the sprite is ignored.
    if (!focused) {
        return 0;
    }
    reset();
    return QEL::RESULT_STOP;
}

void gcControl_ButtonResetSelection::hideFeedback() {
    if (links_.windows == nullptr) {
        return;
    }
    if (JCWindow* window = links_.windows->findVisible(kFeedbackWindow)) {
        window->hide(false);
        // Clearing the closure keeps a later showing of the same window by other code from hiding
        // itself.
        window->closures.onShown = {};
    }
}

void gcControl_ButtonResetSelection::onCommand(const std::deque<std::string>& tokens) {
    // Own verbs are handled first; any other command, such as is_block or visible, falls through
    // to the base.
    if (token(tokens, 0) == name) {
        const std::string& verb = token(tokens, 1);
        if (verb == "focus") {
            setFocus(QEL::stringToBool(token(tokens, 2)));
            return;
        }
        if (verb == "reset") {
            reset();
            return;
        }
    }
    gcControl_Base::onCommand(tokens);
}

// Overrides the base, which would split the text into a command, so text commands are dropped
// here.
void gcControl_ButtonResetSelection::onCommandText(const std::string&) {}

void gcControl_ButtonResetSelection::onSelectionStarted(gcElement*, GEElement::Type) { activate(); }

void gcControl_ButtonResetSelection::activate() {
    fadeTo(midColor);
    activated = true;
}

void gcControl_ButtonResetSelection::setFocus(bool focus) {
    // An unchanged focus does not restart the running fade.
    if (focus == focused) {
        return;
    }
    fadeTo(focus ? endColor : midColor);
    focused = focus;
}

void gcControl_ButtonResetSelection::reset() {
    // Delegates receive id 4 before the fade back to idle starts.
    notifyDelegates(kId);
    fadeTo(beginColor);
    activated = false;
    focused = false;
}

void gcControl_ButtonResetSelection::fadeTo(std::uint32_t color) {
    // A new fade replaces the one running.
    bots_.deleteAll();
    bots_.add(new QEL::JC_BOT_COLOR(&sprite, time, color, 0.0f));
}
