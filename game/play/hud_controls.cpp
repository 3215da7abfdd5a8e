/*
 * Supplies the base shared by the HUD controls, the check-mode toggle, and the set that owns every
 * control by id. The base keeps the name, links, blocked and visible flags, an owned background
 * and screen-relative placement. It also provides helpers: XML loaded by gameplay key, with a
 * fatal load error when missing, commands split on "::" and routed by control name, window opens
 * sent as router commands, and delegate notification by control id. The set fans loading, update,
 * input, commands and resources out over its controls, stopping update and button events at the
 * first nonzero result, and draws in a fixed order of its own.
 */
#include "game/play/hud_controls.h"

#include "game/play/hud_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/fatal_error.h"
#include "engine/core/property_map.h"
#include "engine/core/text.h"
#include "engine/resources/repository.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/widget_factory.h"

#include <pugixml.hpp>

#include <utility>

// ------------------------------------------------------------------------------------------ base

gcControl_Base::gcControl_Base(std::string name, const gcGameplayLinks& links) : name(std::move(name)), links_(links) {
    // addHandler ties id 4 to onLevelStarted, which runs the subclass's onLevelStart and then
    // unblocks, so a block left from the previous level does not carry over.
    addHandler(4, Closure<void()>::member<&gcControl_Base::onLevelStarted>(this));
    if (links_.events != nullptr) {
        // The control joins the event listeners only when the links provide an event source.
        links_.events->addListener(this);
    }
}

// The background is owned; loadBackground and the destructor free it.
gcControl_Base::~gcControl_Base() { delete background; }

void gcControl_Base::onLevelStarted() {
    onLevelStart();
    setBlocked(false);
}

void gcControl_Base::setBlocked(bool value) { blocked = value; }

void gcControl_Base::draw() {
    if (background != nullptr) {
        background->draw();
    }
}

std::int32_t gcControl_Base::update() { return 0; }

std::int32_t gcControl_Base::onMouseMove() { return 0; }

std::int32_t gcControl_Base::onMouseUp(std::int32_t) { return 0; }

std::int32_t gcControl_Base::onMouseDown(std::int32_t) { return 0; }

void gcControl_Base::layout() {
    const QEL::JS_APP_SETTINGS& screen = QEL::appSettings();
    // autoX and autoY are fractions of the screen: a width of 1280 with autoX 0.9 puts x at 1152.
    transform.position.x = static_cast<float>(screen.width) * autoX;
    transform.position.y = static_cast<float>(screen.height) * autoY;
}

void gcControl_Base::loadResources() {
    if (resourcesLoaded) {
        return;
    }
    if (background != nullptr) {
        background->acquireTexture();
    }
    resourcesLoaded = true;
}

void gcControl_Base::releaseResources() {
    if (background != nullptr) {
        background->releaseTexture();
    }
    resourcesLoaded = false;
}

void gcControl_Base::onCommand(const std::deque<std::string>& tokens) {
    // Tokens such as "store", "visible", value only act when the first one matches this control's
    // name.
    if (token(tokens, 0) != name) {
        return;
    }
    const std::string& verb = token(tokens, 1);
    if (verb == "is_block") {
        setBlocked(QEL::stringToBool(token(tokens, 2)));
    } else if (verb == "visible") {
        visible = QEL::stringToBool(token(tokens, 2));
    }
}

// "store::visible::..." splits on "::" into the tokens onCommand expects.
void gcControl_Base::onCommandText(const std::string& text) { onCommand(QEL::splitByString(text, "::")); }

void gcControl_Base::onLevelStart() {}

void gcControl_Base::loadBackground(const pugi::xml_node& element) {
    // A reload replaces any earlier background, and an element without one leaves none.
    delete background;
    background = nullptr;
    if (const pugi::xml_node sprite = element.child("background")) {
        background = new QEL::G_SPRITE(sprite);
        background->transform->parent = &transform;
    }
    if (const pugi::xml_node placement = element.child("TRANSFORM")) {
        // The read is seeded with the current transform and factors, so loadAutoTransform starts
        // from them.
        QEL::JS_AUTO_TRANSFORM read;
        read.transform.assign(transform);
        read.autoX = autoX;
        read.autoY = autoY;
        QEL::loadAutoTransform(read, placement);
        transform.assign(read.transform);
        autoX = read.autoX;
        autoY = read.autoY;
    }
}

void gcControl_Base::addDelegate(gcControl_Delegate* delegate) {
    if (delegate == nullptr) {
        return;
    }
    // Duplicates are ignored, so each delegate hears each notification once.
    for (const gcControl_Delegate* held : delegates) {
        if (held == delegate) {
            return;
        }
    }
    delegates.push_back(delegate);
}

void gcControl_Base::notifyDelegates(std::int32_t controlId) {
    for (gcControl_Delegate* delegate : delegates) {
        delegate->onControl(controlId);
    }
}

const std::string& gcControl_Base::token(const std::deque<std::string>& tokens, std::size_t index) {
    // Missing indices yield a static empty string by reference, so callers can compare tokens
    // without bounds checks.
    static const std::string empty;
    return index < tokens.size() ? tokens[index] : empty;
}

void gcControl_Base::openWindow(const std::string& windowName) const {
    if (links_.sendCommand) {
        // Opening "Shop" sends "windows::open::Shop"; nothing is sent when the router link is
        // empty.
        links_.sendCommand("windows::open::" + windowName);
    }
}

pugi::xml_document* gcControl_Base::acquireDocument(const std::string& key) const {
    // The key names a gameplay property whose text is the repository name of the XML document.
    const JCProperty* entry = links_.gameplay != nullptr ? links_.gameplay->find(key) : nullptr;
    QEL::JC_REPOSITORY* repository = QEL::gEngineObjects.repository;
    pugi::xml_document* document =
        entry != nullptr && repository != nullptr && !entry->text().empty() ? repository->acquireXml(entry->text())
                                                                             : nullptr;
    // A missing entry, empty text, missing repository or rootless document releases what was
    // acquired and reports "gameplay." plus the key.
    if (document == nullptr || !document->document_element()) {
        releaseDocument(document);
        QEL::fatalLoadError("gameplay." + key);
    }
    return document;
}

void gcControl_Base::releaseDocument(pugi::xml_document* document) {
    if (document != nullptr && QEL::gEngineObjects.repository != nullptr) {
        QEL::gEngineObjects.repository->releaseXmlByHandle(document);
    }
}

// ------------------------------------------------------------------------------------ check mode

gcControl_CheckMode::gcControl_CheckMode(const gcGameplayLinks& links) : gcControl_Base("check_mode", links) {}

bool gcControl_CheckMode::load() {
    // Loads only once; a second call returns false.
    if (loaded) {
        return false;
    }
    pugi::xml_document* document = acquireDocument("check_mode");
    QEL::loadGuiRoot(&gui, document->document_element());
    releaseDocument(document);
    QEL::localizeGuiLabels(gui.rootWidget, links_.strings);
    // Widget id 0 is taken as the checkbox; when it is not one, setTool does nothing and
    // isCheckModeOn reports on.
    checkbox = dynamic_cast<QEL::JC_GUI_CHECKBOX_INTERFACE*>(gui.rootWidget->findById(0));
    loaded = true;
    return true;
}

void gcControl_CheckMode::draw() { gui.draw(); }

std::int32_t gcControl_CheckMode::update() {
    gui.lastEvent = gui.rootWidget->updateTree();
    return 0;
}

std::int32_t gcControl_CheckMode::onMouseDown(std::int32_t) {
    if (blocked) {
        return 0;
    }
    gui.lastEvent = gui.rootWidget->onMouseDownTree();
    // Only a press reported by the widget with this control's id is taken and passed to the
    // delegates.
    if (gui.lastEvent == nullptr || gui.lastEvent->id != kId) {
        return 0;
    }
    notifyDelegates(kId);
    return QEL::RESULT_STOP;
}

void gcControl_CheckMode::loadResources() {
    if (treeLoaded) {
        return;
    }
    gui.loadResources();
    treeLoaded = true;
}

void gcControl_CheckMode::releaseResources() {
    gui.releaseResources();
    treeLoaded = false;
}

void gcControl_CheckMode::onCommand(const std::deque<std::string>& tokens) {
    if (token(tokens, 0) == name && token(tokens, 1) == "tool") {
        // Commanded changes pass animate false, which setChecked receives as true in its second
        // argument; a level start passes the opposite.
        setTool(QEL::stringToBool(token(tokens, 2)), false);
        return;
    }
    gcControl_Base::onCommand(tokens);
}

void gcControl_CheckMode::onCommandText(const std::string&) {}

void gcControl_CheckMode::onLevelStart() { setTool(true, true); }

void gcControl_CheckMode::setTool(bool on, bool animate) {
    if (checkbox == nullptr) {
        return;
    }
    checkbox->setChecked(on, !animate);
    // Delegates are told even when the checkbox state did not change.
    notifyDelegates(kId);
}

// ----------------------------------------------------------------------------------- control set

gcControlSet::gcControlSet(const gcGameplayLinks& links, gcGameplay* gameplay, UseHint useHint)
    : gameplay_(gameplay), useHint_(useHint) {
    controls_[gcControl_CheckMode::kId] = std::make_unique<gcControl_CheckMode>(links);
    controls_[gcControl_ButtonHint::kId] = std::make_unique<gcControl_ButtonHint>(links, gameplay, useHint);
    controls_[gcControl_ButtonPause::kId] = std::make_unique<gcControl_ButtonPause>(links);
    controls_[gcControl_ButtonStore::kId] = std::make_unique<gcControl_ButtonStore>(links);
    controls_[gcControl_ButtonResetSelection::kId] = std::make_unique<gcControl_ButtonResetSelection>(links);
}

gcControlSet::~gcControlSet() = default;

bool gcControlSet::loadAll() {
    for (const auto& [id, control] : controls_) {
        // The first failing load stops the loop, and later controls are not loaded.
        if (!control->load()) {
            return false;
        }
    }
    return true;
}

std::int32_t gcControlSet::update() {
    for (const auto& [id, control] : controls_) {
        // The first nonzero result ends the loop, so later controls skip this update.
        if (const std::int32_t result = control->update(); result != 0) {
            return result;
        }
    }
    return 0;
}

std::int32_t gcControlSet::onMouseDown(std::int32_t code) {
    for (const auto& [id, control] : controls_) {
        // A control returning RESULT_STOP keeps the press from every later control.
        if (const std::int32_t result = control->onMouseDown(code); result != 0) {
            return result;
        }
    }
    return 0;
}

std::int32_t gcControlSet::onMouseUp(std::int32_t code) {
    for (const auto& [id, control] : controls_) {
        if (const std::int32_t result = control->onMouseUp(code); result != 0) {
            return result;
        }
    }
    return 0;
}

std::int32_t gcControlSet::onMouseMove() {
    for (const auto& [id, control] : controls_) {
        // Every control sees each move; their results are ignored.
        control->onMouseMove();
    }
    return 0;
}

void gcControlSet::onCommand(const std::deque<std::string>& tokens) {
    // The set-wide form has the value at index 1 because no control name precedes it, and it
    // blocks or unblocks every control.
    if (gcControl_Base::token(tokens, 0) == "is_block") {
        const bool block = QEL::stringToBool(gcControl_Base::token(tokens, 1));
        for (const auto& [id, control] : controls_) {
            control->setBlocked(block);
        }
        return;
    }
    for (const auto& [id, control] : controls_) {
        control->onCommand(tokens);
    }
}

void gcControlSet::draw() {
    // Hint, store, reset selection, check mode, pause.
    for (const std::int32_t id : {1, 3, 4, 0, 2}) {
        if (gcControl_Base* held = control(id)) {
            held->draw();
        }
    }
}

void gcControlSet::loadResources() {
    for (const auto& [id, control] : controls_) {
        control->loadResources();
    }
}

void gcControlSet::releaseResources() {
    for (const auto& [id, control] : controls_) {
        control->releaseResources();
    }
}

bool gcControlSet::isCheckModeOn() const {
    const gcControl_CheckMode* mode = checkMode();
    // No check-mode control, or one without a checkbox, counts as on.
    return mode == nullptr || mode->checkbox == nullptr || mode->checkbox->isChecked();
}

void gcControlSet::setHintCount(std::int32_t count) {
    // Both buttons get the same count; the store clamps negatives itself.
    if (auto* hint = dynamic_cast<gcControl_ButtonHint*>(control(gcControl_ButtonHint::kId))) {
        hint->setCount(count);
    }
    if (auto* store = dynamic_cast<gcControl_ButtonStore*>(control(gcControl_ButtonStore::kId))) {
        store->setHintCount(count);
    }
}

void gcControlSet::addDelegate(gcControl_Delegate* delegate) {
    if (delegate == nullptr) {
        return;
    }
    // Each control keeps its own list and drops duplicates.
    for (const auto& [id, control] : controls_) {
        control->addDelegate(delegate);
    }
}

gcControl_Base* gcControlSet::control(std::int32_t id) const {
    const auto found = controls_.find(id);
    return found != controls_.end() ? found->second.get() : nullptr;
}

gcControl_CheckMode* gcControlSet::checkMode() const {
    return dynamic_cast<gcControl_CheckMode*>(control(gcControl_CheckMode::kId));
}

void gcControlSet::setControl(std::int32_t id, std::unique_ptr<gcControl_Base> control) {
    // A null control removes the id, so later lookups through control return null.
    if (control == nullptr) {
        controls_.erase(id);
    } else {
        controls_[id] = std::move(control);
    }
}
