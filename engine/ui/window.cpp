/*
 * JCWindow loads a window description from XML: placement, transition types and times, a GUI tree,
 * a background sprite, bot descriptions, sounds and settings hooks. From these it computes the
 * placements it opens from, rests at and closes to. Show and hide run as bots in the transitions
 * list, and the final sleep bot of each calls finishShow or finishHide. The flags shown,
 * inTransition, opening_, fadedOut_ and closed tie these steps together: input is refused while
 * inTransition holds, and update does nothing once closed. activate and deactivate take and give
 * back GUI and background resources, while update, draw and the mouse handlers route each frame to
 * the bots, the tree and the object list.
 */
#include "engine/ui/window.h"

#include <pugixml.hpp>

#include <deque>
#include <limits>
#include <utility>

#include "engine/core/text.h"
#include "engine/graphics/animators.h"
#include "engine/graphics/bots.h"
#include "engine/graphics/sprite.h"
#include "engine/resources/repository.h"
#include "engine/ui/gui_bots.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_factory.h"

namespace {

float screenWidth() { return static_cast<float>(QEL::appSettings().width); }
float screenHeight() { return static_cast<float>(QEL::appSettings().height); }

// The speed of the window moves, used only when their time is 0: the move then ends at once rather
// than taking the mover's default second.
constexpr float kInstantSpeed = std::numeric_limits<float>::max();

// The frame animation of an image widget; null for any other widget.
QEL::JI_FRAME_PLAYBACK* imageAnimation(QEL::JC_GUI_OBJECT* widget) {
    // The type is checked before the dynamic_cast, so only image widgets reach the cast.
    auto* image = widget != nullptr && widget->type == QEL::GUI_TYPE_IMAGE ? dynamic_cast<QEL::JC_GUI_IMAGE*>(widget)
                                                                          : nullptr;
    return image != nullptr ? image->animation : nullptr;
}

template <typename Closure, typename... Args>
void callIfSet(const Closure& closure, Args... args) {
    // An empty closure is skipped instead of being called.
    if (closure) {
        closure(args...);
    }
}

}  // namespace

std::int32_t transitionFromName(const std::string& name) {
    static const char* const kNames[] = {"SH_MOMENTAL",  "SH_FADE",       "SH_MOVE_UP",
                                         "SH_MOVE_DOWN", "SH_MOVE_LEFT", "SH_MOVE_RIGHT"};
    // A name's position in kNames is the code returned, so the list's order must follow the SH_
    // codes 0 to 5; any other name gives SH_OTHER.
    for (std::int32_t code = 0; code < 6; ++code) {
        if (name == kNames[code]) {
            return code;
        }
    }
    return SH_OTHER;
}

std::int32_t positionTypeFromName(const std::string& name) {
    if (name == "POS_MIDDLE_SCREEN") {
        return POS_MIDDLE_SCREEN;
    }
    if (name == "POS_IN_PIX") {
        return POS_IN_PIX;
    }
    // Unknown names fall back to fractions of the screen.
    return POS_IN_FRACTIONS;
}

void JS_PLACEMENT::assign(const JS_PLACEMENT& other) {
    // Copies the transform's parts one by one rather than the whole transform, so anything else in
    // the destination transform stays as it was.
    transform.pivot = other.transform.pivot;
    transform.rotation = other.transform.rotation;
    transform.scale = other.transform.scale;
    transform.position = other.transform.position;
    fraction = other.fraction;
}

void JS_PLACEMENT::setFractions(float x, float y) {
    fraction = {x, y};
    // Example: on a 1280 x 720 screen, (0.25, 0.5) stores those fractions and the position (320,
    // 360, 0).
    transform.position = {screenWidth() * x, screenHeight() * y, 0.0f};
}

// ------------------------------------------------------------------------------------ construction

JCWindow::JCWindow() : gui(new QEL::JC_GUI_ROOT) {
    // The root widget's transform hangs under the placement, so moving the placement moves the
    // whole tree.
    gui->rootWidget->transform->parent = &placement.transform;
    // The end callbacks carry this window as their user word, and the static finishHide and
    // finishShow cast it back.
    hideEndCallback.userWord = reinterpret_cast<std::intptr_t>(this);
    hideEndCallback.function = &JCWindow::finishHide;
    showEndCallback.userWord = reinterpret_cast<std::intptr_t>(this);
    showEndCallback.function = &JCWindow::finishShow;
}

JCWindow::~JCWindow() {
    // The bots point into the tree and the background: they go first.
    transitions.deleteAll();
    bots.deleteAll();
    objects.deleteAll();
    delete background;
    delete gui;
}

void JCWindow::onLoadAttributes(const pugi::xml_node&) {}
void JCWindow::onGuiLoaded(const pugi::xml_node&) {}
void JCWindow::onLoadSettings(const pugi::xml_node&) {}

QEL::JS_GUI_EVENT* JCWindow::eventOf(std::intptr_t pressResult) {
    // The inverse of the word onMouseDown returns: RESULT_STOP becomes null, and any other word is
    // read as the event pointer.
    return pressResult == QEL::RESULT_STOP ? nullptr : reinterpret_cast<QEL::JS_GUI_EVENT*>(pressResult);
}

// ----------------------------------------------------------------------------------------- loading

void JCWindow::loadDescription(const pugi::xml_node& element) {
    if (!element) {
        return;
    }
    if (const pugi::xml_attribute a = element.attribute("_name")) {
        name = a.value();
    }
    if (const pugi::xml_attribute a = element.attribute("_typeOpen")) {
        openType = transitionFromName(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("_typeClose")) {
        closeType = transitionFromName(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("_typePos")) {
        positionType = positionTypeFromName(a.value());
    }
    // _timeShow sets both times, and a later _timeHide overrides the hide time. Neither is read
    // for a momental transition, which relies on _typeOpen and _typeClose having been read first.
    if (const pugi::xml_attribute a = element.attribute("_timeShow"); a && openType != SH_MOMENTAL) {
        showTime = hideTime = QEL::readFloat(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("_timeHide"); a && closeType != SH_MOMENTAL) {
        hideTime = QEL::readFloat(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("_delayHide")) {
        hideDelay = QEL::readFloat(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("_delayShow")) {
        showDelay = QEL::readFloat(a.value());
    }
    if (const pugi::xml_attribute a = element.attribute("_modal")) {
        modal = QEL::readFlag(a.value());
    }
    // Both spellings are read in turn, so _layer wins when both are present.
    for (const char* key : {"layer", "_layer"}) {
        if (const pugi::xml_attribute a = element.attribute(key)) {
            std::uint32_t value = 0;
            QEL::parseUnsigned(a.value(), value);
            layer = value;
        }
    }
    // Only the pixel and fraction types use _position; POS_MIDDLE_SCREEN ignores it. In pixels
    // only the position is set, and the fractions stay as they were.
    if (const pugi::xml_attribute a = element.attribute("_position")) {
        QEL::JS_VECTOR2 position;
        position.parse(a.value());
        if (positionType == POS_IN_PIX) {
            shownAt.transform.position = {position.x, position.y, 0.0f};
        } else if (positionType == POS_IN_FRACTIONS) {
            shownAt.setFractions(position.x, position.y);
        }
    }
    // The subclass hook sees the attributes before the GUI tree is built.
    onLoadAttributes(element);

    if (const pugi::xml_node guiElement = element.child("GUI")) {
        QEL::loadGuiRoot(gui, guiElement);
        onGuiLoaded(guiElement);
    }
    if (const pugi::xml_node backgroundElement = element.child("background")) {
        loadBackground(backgroundElement);
    }
    if (const pugi::xml_node botsElement = element.child("bots")) {
        for (const pugi::xml_node& bot : botsElement.children()) {
            if (bot.type() != pugi::node_element) {
                continue;
            }
            JCPropertyMap description;
            // Bots are kept only as descriptions here; startDescribedBots builds them on each
            // show.
            description.loadXml(bot);
            botDescriptions.push_back(std::move(description));
        }
    }
    if (const pugi::xml_node soundsElement = element.child("sounds")) {
        for (const pugi::xml_node& item : soundsElement.children("item")) {
            // Keyed by the id attribute, so a repeated id keeps the later sound name.
            sounds[QEL::readInt(item.attribute("id").value())] = item.attribute("sound").value();
        }
    }
    pugi::xml_node settings = element.child("settings");
    // The lower-case element is preferred; the upper-case one is used only when it is missing.
    if (!settings) {
        settings = element.child("SETTINGS");
    }
    if (settings) {
        onLoadSettings(settings);
    }
}

void JCWindow::loadBackground(const pugi::xml_node& element) {
    // A second background element replaces the first sprite.
    delete background;
    background = new QEL::G_SPRITE(std::string(element.child_value()));
    if (const pugi::xml_attribute a = element.attribute("START_COLOR")) {
        // The current colour seeds the parse, so an unreadable value leaves it as it was.
        QEL::JS_COLOR colour{backgroundStartColor};
        QEL::parseColor(a.value(), colour);
        backgroundStartColor = colour.argb;
    }
    if (const pugi::xml_attribute a = element.attribute("END_COLOR")) {
        QEL::JS_COLOR colour{backgroundEndColor};
        QEL::parseColor(a.value(), colour);
        backgroundEndColor = colour.argb;
    }
    if (const pugi::xml_attribute a = element.attribute("SIZE")) {
        QEL::JS_VECTOR2 size;
        size.parse(a.value());
        background->setSize(size.x, size.y);
    }
    // The sprite starts at the start colour and sits at the screen's centre with a mid hot spot.
    background->setColor(backgroundStartColor);
    background->transform->position = {screenWidth() * 0.5f, screenHeight() * 0.5f, 0.0f};
    background->setHotSpot(0.0f, 0.0f, QEL::HS_MID);
}

void JCWindow::layout() {
    // The middle-screen type overrides any _position with the fractions (0.5, 0.5).
    if (positionType == POS_MIDDLE_SCREEN) {
        shownAt.setFractions(0.5f, 0.5f);
    }
    const float sx = shownAt.fraction.x;
    const float sy = shownAt.fraction.y;
    if (positionType == POS_IN_PIX) {
        // Zero fractions would slide a window placed in pixels from the screen's corner: its
        // slides start and end one screen away from its own position instead.
        slideFromPixels(openStart, openType, true);
        slideFromPixels(closeEnd, closeType, false);
        placement.assign(openStart);
        return;
    }
    switch (openType) {
        // Example with fractions: SH_MOVE_UP opens from 3·sy, so sy = 0.5 starts at 1.5, one
        // screen height further along y, while sy = 0.2 starts at 0.6, an offset of 2·sy. Fade,
        // momental and other types open in place.
        case SH_MOVE_UP: openStart.setFractions(sx, 3.0f * sy); break;
        case SH_MOVE_DOWN: openStart.setFractions(sx, -sy); break;
        case SH_MOVE_LEFT: openStart.setFractions(3.0f * sx, sy); break;
        case SH_MOVE_RIGHT: openStart.setFractions(-sx, sy); break;
        default: openStart.assign(shownAt); break;
    }
    switch (closeType) {
        // A close continues the same-named open's direction: SH_MOVE_UP opens from 3·sy down to sy
        // and closes from sy to -sy, both toward smaller y.
        case SH_MOVE_UP: closeEnd.setFractions(sx, -sy); break;
        case SH_MOVE_DOWN: closeEnd.setFractions(sx, 3.0f * sy); break;
        case SH_MOVE_LEFT: closeEnd.setFractions(-sx, sy); break;
        case SH_MOVE_RIGHT: closeEnd.setFractions(3.0f * sx, sy); break;
        default: closeEnd.assign(shownAt); break;
    }
    // The open-start placement as it is: a window placed in pixels that opens in place (fade,
    // at once) stands at its pixel position, not at the origin of its zero fractions.
    placement.assign(openStart);
}

void JCWindow::slideFromPixels(JS_PLACEMENT& end, std::int32_t type, bool opening) const {
    // Starts from the rest placement, so fade, momental and other types leave end equal to
    // shownAt.
    end.assign(shownAt);
    // The side the window comes in from when opening, the side it leaves to when closing.
    float dx = 0.0f;
    float dy = 0.0f;
    switch (type) {
        // Example: SH_MOVE_LEFT sets dx = 1 when opening, so the window starts one screen width to
        // the right of its pixel position; when closing, it ends one width to its left.
        case SH_MOVE_UP: dy = opening ? 1.0f : -1.0f; break;
        case SH_MOVE_DOWN: dy = opening ? -1.0f : 1.0f; break;
        case SH_MOVE_LEFT: dx = opening ? 1.0f : -1.0f; break;
        case SH_MOVE_RIGHT: dx = opening ? -1.0f : 1.0f; break;
        default: return;
    }
    end.transform.position.x += dx * screenWidth();
    end.transform.position.y += dy * screenHeight();
}

// ------------------------------------------------------------------------------------ transitions

void JCWindow::clearTransitions() {
    // runTransitions checks this flag after its pass to learn that the old objects must go.
    if (transitionsRunning_) {
        // The objects of the running pass go when it ends; those added during it go now.
        transitionsReplaced_ = true;
    }
    transitions.deleteAll();
}

bool JCWindow::runTransitions() {
    if (transitions.empty()) {
        return false;
    }
    // The running objects are taken out for their pass, so that a hook called from a completion
    // may start a new transition (which empties the list) without pulling them from under the pass.
    QEL::JC_BASE_LIST running(std::move(transitions));
    // The flag lets clearTransitions, called from a hook during the pass, mark the pass as
    // replaced.
    transitionsRunning_ = true;
    transitionsReplaced_ = false;
    running.update();
    transitionsRunning_ = false;
    bool replaced = transitionsReplaced_;
    transitionsReplaced_ = false;
    // Objects added during the pass take their first tick in it, as in any list.
    replaced = runTransitions() || replaced;
    if (replaced) {
        running.deleteAll();  // a new transition replaced this one: only the new objects stay
        return true;
    }
    // The objects that survived keep their place ahead of those added during the pass.
    const std::deque<QEL::JC_BASE*> added(transitions.objects().begin(), transitions.objects().end());
    for (QEL::JC_BASE* object : added) {
        transitions.remove(object);
        running.add(object);
    }
    // The merged list goes back into transitions with the survivors first.
    transitions = std::move(running);
    return false;
}

void JCWindow::applyFadeAlpha(std::intptr_t window, const float* alpha) {
    // Called by the fade bot with the window as its word and the current interpolated alpha.
    reinterpret_cast<JCWindow*>(window)->gui->rootWidget->setAlphaTree(*alpha);
}

void JCWindow::show(bool immediate) {
    // shown stays true until finishHide, so a show during a running close is ignored.
    if (shown) {
        return;
    }
    // Drops whatever transition is still running before the new one is added.
    clearTransitions();
    onBeforeShow();
    callIfSet(closures.onShowBegin);
    closed = false;
    shown = true;
    inTransition = true;
    opening_ = true;

    float duration = 0.0f;
    // At once: no bot moves or fades, duration stays 0 and the end sleep fires after showDelay
    // alone.
    if (openType == SH_MOMENTAL || immediate) {
        placement.assign(shownAt);
        if (fadedOut_) {
            // A fade-out left the tree transparent; a show without a fade-in brings it back.
            gui->rootWidget->setAlphaTree(1.0f);
        }
    } else if (openType == SH_FADE) {
        gui->rootWidget->setAlphaTree(0.0f);
        transitions.add(new JCBot_LerpTick<float>(showTime, 0.0f, 1.0f, showDelay, reinterpret_cast<std::intptr_t>(this),
                                                  &JCWindow::applyFadeAlpha));
        duration = showTime;
    } else {
        if (fadedOut_) {
            gui->rootWidget->setAlphaTree(1.0f);
        }
        const QEL::JS_VECTOR3& target = shownAt.transform.position;
        // Moves from wherever the placement stands, normally openStart as layout or finishHide
        // left it, to shownAt.
        transitions.add(new QEL::JC_BOT_MOVE(&placement.transform, target.x, target.y, 0.0f, showTime, kInstantSpeed,
                                             showDelay));
        duration = showTime;
    }
    fadedOut_ = false;
    // The colour bot runs only when the two colours differ, over the same duration and delay as
    // the window's transition.
    if (background != nullptr && backgroundStartColor != backgroundEndColor) {
        background->setColor(backgroundStartColor);
        transitions.add(new QEL::JC_BOT_COLOR(background, duration, backgroundEndColor, showDelay));
    }
    // This sleep ends the show: after the delay plus the duration it calls finishShow through
    // showEndCallback.
    transitions.add(new QEL::JC_BOT_SLEEP(showDelay + duration, &showEndCallback));

    // The described bots are rebuilt on every show, which drops those of the previous show.
    startDescribedBots();
    onShowStarted();
    callIfSet(closures.onShow);
}

std::int32_t JCWindow::finishShow(std::intptr_t word) {
    auto* window = reinterpret_cast<JCWindow*>(word);
    window->inTransition = false;
    window->opening_ = false;
    window->onShown();
    callIfSet(window->closures.onShown);
    return 0;
}

std::int32_t JCWindow::hide(bool immediate) {
    // A window that is not shown has nothing to close, so 0 is returned and no hook runs.
    if (!shown) {
        return 0;
    }
    // A window hidden while it still opens never finishes opening: the open transition (its
    // movers, its fade and its end callback) is dropped, and the close starts from where the window
    // stands. So is an earlier close that still runs: one close, one end.
    const bool interrupted = opening_;
    opening_ = false;
    if (interrupted && gui->rootWidget->alpha < 1.0f) {
        fadedOut_ = true;  // a fade-in stopped half way: the next show brings the tree back
    }
    clearTransitions();
    onHideStarted();
    callIfSet(closures.onHideBegin);
    inTransition = true;

    float duration = 0.0f;
    if (closeType == SH_MOMENTAL || immediate) {
        placement.assign(closeEnd);
    } else if (closeType == SH_FADE) {
        // A fade-in cut short fades out from its current alpha instead of jumping to 1 first.
        const float from = interrupted ? gui->rootWidget->alpha : 1.0f;
        transitions.add(new JCBot_LerpTick<float>(hideTime, from, 0.0f, hideDelay, reinterpret_cast<std::intptr_t>(this),
                                                  &JCWindow::applyFadeAlpha));
        // Set now so that the next show restores full alpha when it does not fade in.
        fadedOut_ = true;
        duration = hideTime;
    } else {
        const QEL::JS_VECTOR3& target = closeEnd.transform.position;
        transitions.add(new QEL::JC_BOT_MOVE(&placement.transform, target.x, target.y, 0.0f, hideTime, kInstantSpeed,
                                             hideDelay));
        duration = hideTime;
    }
    if (background != nullptr && backgroundStartColor != backgroundEndColor) {
        // An interrupted open leaves the background at its current colour, which then fades back
        // to the start colour.
        if (!interrupted) {
            background->setColor(backgroundEndColor);
        }
        transitions.add(new QEL::JC_BOT_COLOR(background, duration, backgroundStartColor, hideDelay));
    }
    transitions.add(new QEL::JC_BOT_SLEEP(hideDelay + duration, &hideEndCallback));

    // The closure runs before onHide and both always run; the closure's result is returned
    // whenever the closure exists.
    const std::int32_t closureResult = closures.onHide ? closures.onHide() : 0;
    const std::int32_t hookResult = onHide();
    return closures.onHide ? closureResult : hookResult;
}

std::int32_t JCWindow::finishHide(std::intptr_t word) {
    auto* window = reinterpret_cast<JCWindow*>(word);
    window->closed = true;
    window->inTransition = false;
    window->shown = false;
    // Back at the open start so the next show slides in again.
    window->placement.assign(window->openStart);
    window->onHidden();
    callIfSet(window->closures.onHidden);
    // A deactivation put off until the close ends runs here, unless a hidden hook opened the
    // window again and so set inTransition.
    if (window->deactivationDeferred && window->active && !window->inTransition) {
        window->deactivate();
    }
    return 0;
}

void JCWindow::startDescribedBots() {
    bots.deleteAll();
    QEL::JC_GUI_OBJECT* root = gui->rootWidget;
    for (const JCPropertyMap& description : botDescriptions) {
        // Descriptions without both type and gui are skipped, and unknown types build nothing.
        const JCProperty* typeProperty = description.find("type");
        const JCProperty* guiProperty = description.find("gui");
        if (typeProperty == nullptr || guiProperty == nullptr) {
            continue;
        }
        const std::string& type = typeProperty->text();
        if (type == "move" || type == "move_loop") {
            QEL::JC_GUI_OBJECT* widget = root->findById(guiProperty->intValue());
            if (widget == nullptr) {
                continue;  // nothing to act on
            }
            if (type == "move") {
                bots.add(JCBot_Move::create(description, widget->transform));
            } else {
                bots.add(JCBot_MoveLoop::create(description, widget->transform));
            }
        } else if (type == "animation") {
            if (QEL::JI_FRAME_PLAYBACK* animation = imageAnimation(root->findById(guiProperty->intValue()))) {
                bots.add(JCBot_Animation::create(description, animation));
            }
        } else if (type == "show" || type == "hide") {
            // show and hide take several ids joined by '|': "3|7" gives one bot for widget 3 and
            // one for widget 7, and ids not found are skipped.
            for (const std::string& piece : QEL::splitByChar(guiProperty->text(), '|')) {
                QEL::JC_GUI_OBJECT* widget = root->findById(QEL::readInt(piece));
                if (widget == nullptr) {
                    continue;
                }
                if (type == "show") {
                    bots.add(JCBot_GuiShow::create(description, widget));
                } else {
                    bots.add(JCBot_GuiHide::create(description, widget));
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------- resources

void JCWindow::activate() {
    // Repeated calls do nothing until deactivate.
    if (active) {
        return;
    }
    active = true;
    gui->loadResources();
    if (background != nullptr) {
        background->acquireTexture();
    }
    objects.broadcast(QEL::MSG_OPEN, 0.0f, 0.0f, 0.0f, 0);
    onActivated();
}

void JCWindow::deactivate() {
    // Not guarded by active, so each call releases again and broadcasts MSG_CLOSE.
    active = false;
    deactivationDeferred = false;
    gui->releaseResources();
    if (background != nullptr) {
        background->releaseTexture();
    }
    objects.broadcast(QEL::MSG_CLOSE, 0.0f, 0.0f, 0.0f, 0);
    onDeactivated();
    if (QEL::gEngineObjects.repository != nullptr) {
        // The repository collects after the release, so resources this window just gave back can
        // go.
        QEL::gEngineObjects.repository->collect();
    }
}

// ------------------------------------------------------------------------------------ frame and input

std::int32_t JCWindow::update() {
    // A closed window skips the whole frame and returns 0.
    if (closed) {
        return 0;
    }
    // Bots tick before the transitions and the tree update.
    bots.update();
    runTransitions();
    lastEvent = gui->rootWidget->updateTree();
    gui->lastEvent = lastEvent;
    // A transition end during runTransitions may have closed the window through finishHide, and
    // then the rest of the frame is skipped.
    if (closed) {
        return 0;
    }
    onUpdate();
    objects.update();
    secondCounter += QEL::gEngineCallbacks.frameTime;
    if (secondCounter >= 1.0f) {
        onSecond();
        // The counter resets to 0, so any time past the full second is dropped.
        secondCounter = 0.0f;
    }
    // 2 is the result of a frame that ran in full.
    return 2;
}

void JCWindow::draw() {
    // Drawn back to front: background, GUI tree, objects, then the subclass hook.
    if (background != nullptr) {
        background->draw();
    }
    gui->draw();
    objects.draw();
    onAfterDraw();
}

std::intptr_t JCWindow::onMouseDown(std::int32_t key) {
    // During a transition the press is stopped before it reaches the tree.
    if (inTransition) {
        return QEL::RESULT_STOP;
    }
    lastEvent = gui->rootWidget->onMouseDownTree();
    gui->lastEvent = lastEvent;
    QEL::JS_GUI_EVENT* event = lastEvent;
    objects.broadcast(QEL::MSG_BUTTON_PRESSED, 0.0f, 0.0f, 0.0f, key);
    // A click event on press calls onButtonClicked here, and one on release calls it again in
    // onMouseUp.
    if (event != nullptr && event->code == QEL::GUI_EVENT_CLICK) {
        onButtonClicked(event->id);
    }
    // The event pointer is returned as a word, and eventOf turns it back.
    return reinterpret_cast<std::intptr_t>(event);
}

QEL::JS_GUI_EVENT* JCWindow::onMouseUp(std::int32_t key) {
    if (inTransition) {
        return nullptr;
    }
    lastEvent = gui->rootWidget->onMouseUpTree();
    gui->lastEvent = lastEvent;
    QEL::JS_GUI_EVENT* event = lastEvent;
    objects.broadcast(QEL::MSG_BUTTON_RELEASED, 0.0f, 0.0f, 0.0f, key);
    if (event != nullptr && event->code == QEL::GUI_EVENT_CLICK) {
        const std::int32_t id = event->id;
        // The click sound gets the name stored for the widget id, or an empty string when none is
        // stored.
        if (closures.clickSound) {
            const auto sound = sounds.find(id);
            closures.clickSound(sound != sounds.end() ? sound->second : std::string());
        }
        onButtonClicked(id);
        callIfSet(closures.onClick, id);
    }
    return event;
}

QEL::JS_GUI_EVENT* JCWindow::onMouseMove() {
    if (inTransition) {
        return nullptr;
    }
    // Objects hear the move before the tree updates, the opposite order to the press and release
    // handlers.
    objects.broadcast(QEL::MSG_MOUSE_MOVED, 0.0f, 0.0f, 0.0f, 0);
    lastEvent = gui->rootWidget->onMouseMoveTree();
    gui->lastEvent = lastEvent;
    return lastEvent;
}
