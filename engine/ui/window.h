#pragma once
// Windows: the base of every screen and dialog. A window reads its description element (name,
// transitions, placement, timings, modality, layer, widget tree, background, bots started at every
// show, click sounds and a settings element for the subclass), lays out where its open and close
// transitions start and end, shows and hides itself with a transition, loads and releases its
// resources, updates and draws its tree, and turns widget clicks into calls of its own
// onButtonClicked and of the closures that game code sets on it. The window manager owns the
// windows and drives them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/base_object.h"
#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/core/records.h"

namespace pugi {
class xml_node;
}

namespace QEL {
class G_SPRITE;
class JC_GUI_ROOT;
struct JS_GUI_EVENT;
}  // namespace QEL

class JCWindowManager;

// Transition codes of "_typeOpen" and "_typeClose".
enum JE_WINDOW_TRANSITION : std::int32_t {
    SH_MOMENTAL = 0,
    SH_FADE = 1,
    SH_MOVE_UP = 2,     // in from below, out upwards
    SH_MOVE_DOWN = 3,   // in from above, out downwards
    SH_MOVE_LEFT = 4,   // in from the right, out to the left
    SH_MOVE_RIGHT = 5,  // in from the left, out to the right
    SH_OTHER = 6,       // any other name: takes the time without visible motion
};

// Position codes of "_typePos".
enum JE_WINDOW_POSITION : std::int32_t {
    POS_MIDDLE_SCREEN = 0,
    POS_IN_PIX = 1,
    POS_IN_FRACTIONS = 2,  // any other name: "_position" holds screen fractions
};

std::int32_t transitionFromName(const std::string& name);
std::int32_t positionTypeFromName(const std::string& name);

// Where a window stands: a transform and the screen fractions its position was taken from.
struct JS_PLACEMENT {
    QEL::JS_TRANSFORM transform;
    QEL::JS_VECTOR2 fraction;

    // Copies the transform's values (not its parent) and the fractions.
    void assign(const JS_PLACEMENT& other);
    // Fractions (x, y) and the position at those fractions of the screen size, z 0.
    void setFractions(float x, float y);
};

// Hooks that game code sets on a window found by name; each one is skipped while its function is
// null. Game code usually clears them once they have run.
struct JS_WINDOW_CLOSURES {
    Closure<void(std::int32_t)> onClick;  // the clicked widget's id
    Closure<void()> onShowBegin;
    Closure<void()> onShow;
    Closure<void()> onShown;
    Closure<void()> onHideBegin;
    Closure<std::int32_t()> onHide;  // its result becomes the result of hide
    Closure<void()> onHidden;
    Closure<void()> onCovered;
    Closure<void()> onUncovered;
    Closure<void(const std::string&)> clickSound;  // the sound name; copied from the manager
};

class JCWindow {
public:
    JCWindow();
    virtual ~JCWindow();
    JCWindow(const JCWindow&) = delete;
    JCWindow& operator=(const JCWindow&) = delete;

    // The background, the widgets by depth, the object list, then onAfterDraw.
    virtual void draw();
    // -109 (RESULT_STOP) while in transition: the press is swallowed. Otherwise the widgets' press
    // pass, message 47 with the key to the object list and onButtonClicked on a click; the event
    // pointer as a word (0 for none).
    virtual std::intptr_t onMouseDown(std::int32_t key);
    // Null while in transition. Otherwise the widgets' release pass, message 48 to the object list
    // and, on a click, the click sound of the widget id, onButtonClicked and the on-click closure.
    virtual QEL::JS_GUI_EVENT* onMouseUp(std::int32_t key);
    // Null while in transition. Otherwise message 49 to the object list, then the widgets' pass.
    virtual QEL::JS_GUI_EVENT* onMouseMove();

    // Hooks; the base versions do nothing.
    virtual void onLoadAttributes(const pugi::xml_node& element);
    virtual void onGuiLoaded(const pugi::xml_node& gui);
    virtual void onLoadSettings(const pugi::xml_node& settings);
    virtual void onBeforeShow() {}
    virtual void onShowStarted() {}
    virtual void onShown() {}
    virtual void onHideStarted() {}
    virtual std::int32_t onHide() { return 0; }
    virtual void onHidden() {}
    virtual void onCovered() {}
    virtual void onUncovered() {}
    virtual void onRefresh() {}
    virtual void onActivated() {}
    virtual void onDeactivated() {}
    virtual void onAfterDraw() {}
    virtual void onUpdate() {}
    virtual void onSecond() {}
    virtual void onCustom(std::intptr_t, std::intptr_t) {}
    // A widget of the tree was clicked.
    virtual std::int32_t onButtonClicked(std::int32_t id) = 0;
    // 0 once closed, else 2. Runs the bots, the transition, the widgets' update pass, onUpdate, the
    // object list and onSecond once per accumulated second.
    virtual std::int32_t update();

    // Reads the description element; nothing for a null element. Follow it with layout.
    void loadDescription(const pugi::xml_node& element);
    // Computes the shown, open-start and close-end placements and puts the window at its
    // open-start placement.
    void layout();
    // Starts the open transition (at once with the flag or for "SH_MOMENTAL"); nothing when shown.
    void show(bool immediate);
    // Starts the close transition of a shown window; the on-hide closure's result when it is set,
    // else onHide's; 0 when the window is not shown. A window still opening stops opening (it is
    // never reported shown) and closes from where it stands.
    std::int32_t hide(bool immediate);
    // Loads the widgets' and the background's resources once; nothing when active.
    void activate();
    // Releases the resources now and collects what the repository no longer needs.
    void deactivate();

    // The show-end and hide-end callbacks (user word: the window).
    static std::int32_t finishShow(std::intptr_t window);
    static std::int32_t finishHide(std::intptr_t window);
    // The fade's value callback: the alpha of the whole tree.
    static void applyFadeAlpha(std::intptr_t window, const float* alpha);

    // The event a press result carries; null for none and for a swallowed press.
    static QEL::JS_GUI_EVENT* eventOf(std::intptr_t pressResult);

    JCWindowManager* manager = nullptr;
    QEL::JC_GUI_ROOT* gui;                    // owned; placed by the live placement
    QEL::JS_GUI_EVENT* lastEvent = nullptr;   // of the last pass over the widgets
    QEL::G_SPRITE* background = nullptr;      // owned
    std::string name = "gWidnow";
    JS_PLACEMENT placement;   // live: where the window is drawn
    JS_PLACEMENT openStart;
    JS_PLACEMENT shownAt;
    JS_PLACEMENT closeEnd;
    QEL::JC_BASE_LIST bots;     // made from the descriptions at every show
    QEL::JC_BASE_LIST objects;  // time-driven objects of the window (paged grids)
    std::int32_t openType = SH_MOVE_DOWN;
    std::int32_t closeType = SH_MOVE_DOWN;
    std::int32_t positionType = POS_MIDDLE_SCREEN;
    bool closed = false;
    bool modal = false;
    bool shown = false;
    bool active = false;
    bool inTransition = false;
    bool deactivationDeferred = false;
    std::uint32_t layer = 0;  // higher layers stand above lower ones
    float showTime = 0.5f;
    float hideTime = 0.5f;
    float showDelay = 0.0f;
    float hideDelay = 0.0f;
    std::uint32_t backgroundStartColor = 0xFFFFFFFFu;
    std::uint32_t backgroundEndColor = 0xFFFFFFFFu;
    std::vector<JCPropertyMap> botDescriptions;
    QEL::JC_BASE_LIST transitions;  // the running open or close transition
    QEL::JS_CALLBACK hideEndCallback;
    QEL::JS_CALLBACK showEndCallback;
    std::map<std::int32_t, std::string> sounds;  // click sound per widget id
    float secondCounter = 0.0f;
    JS_WINDOW_CLOSURES closures;

private:
    void loadBackground(const pugi::xml_node& element);
    // The open-start (opening) or close-end placement of a slide for a window placed in pixels:
    // one screen width or height away from the shown position; the shown placement for the other
    // transitions.
    void slideFromPixels(JS_PLACEMENT& end, std::int32_t type, bool opening) const;
    void startDescribedBots();
    // Deletes the transition's objects; inside the transition's own pass (a show from a hook that
    // the hide's end called) they go when that pass ends.
    void clearTransitions();
    // One pass over the transition; true when a new transition replaced it meanwhile.
    bool runTransitions();

    bool transitionsRunning_ = false;
    bool transitionsReplaced_ = false;
    bool fadedOut_ = false;  // the last close faded the tree to alpha 0
    bool opening_ = false;   // the open transition runs (from show to its end callback)
};
