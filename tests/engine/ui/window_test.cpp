// Windows: reading the description, the layout of the transitions, opening and closing through
// time, input during and after transitions, clicks, the described bots and activation.
#include "engine/ui/window.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/base_object.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/gui_bots.h"
#include "engine/ui/label.h"
#include "engine/ui/simple_slider.h"
#include "engine/ui/widget.h"
#include "window_fixture.h"

namespace {

using window_fixture::Button;
using window_fixture::Log;
using window_fixture::LogWindow;

// Screen size the layout expectations are written against; a window's default shown position is
// the centre, (0.5 W, 0.5 H) = (512, 384).
constexpr float W = 1024.0f;
constexpr float H = 768.0f;

// The frame rate comes from the base fixture: transitions below are counted in updates of 0.125 s
// each, so the default half-second open or close takes four updates.
class Window : public window_fixture::FrameFixture {
protected:
    // Each update advances the window by one fixture frame, so step(window, 4) covers a 0.5 s
    // transition.
    static void step(JCWindow& window, int frames) {
        for (int i = 0; i < frames; ++i) {
            window.update();
        }
    }
    // Checks the live placement, which moves during transitions, not shownAt, which holds the
    // resting position.
    static void expectAt(const JCWindow& window, float x, float y) {
        EXPECT_FLOAT_EQ(window.placement.transform.position.x, x);
        EXPECT_FLOAT_EQ(window.placement.transform.position.y, y);
    }
    // On the straight way from (x0, y0) to (x1, y1), neither at its start nor at its end.
    static void expectBetween(const JCWindow& window, float x0, float y0, float x1, float y1) {
        const QEL::JS_VECTOR3& at = window.placement.transform.position;
        // The fraction of the way is taken from x unless the path is vertical, so the start and
        // end must differ. For example, from (1452, 74) to (428, 74) with x at 940 gives t = (940
        // - 1452) / (428 - 1452) = 0.5, and y must then be 74.
        const float t = x0 != x1 ? (at.x - x0) / (x1 - x0) : (at.y - y0) / (y1 - y0);
        EXPECT_GT(t, 0.0f);
        EXPECT_LT(t, 1.0f);
        EXPECT_NEAR(at.x, x0 + (x1 - x0) * t, 1e-3f);
        EXPECT_NEAR(at.y, y0 + (y1 - y0) * t, 1e-3f);
    }
};

// Counts the messages the object list passes on.
class Listener : public QEL::JC_BASE {
public:
    explicit Listener(std::vector<std::intptr_t>* log) : log_(log) {}
    // Each message is packed as id * 1000 + p, so a message 48 with parameter 1 logs 48001. Tick
    // and draw messages arrive every frame and are left out, so only input and activation messages
    // show up.
    std::int32_t message(std::int32_t id, float, float, float, std::intptr_t p) override {
        if (id != QEL::MSG_TICK && id != QEL::MSG_DRAW) {
            log_->push_back(id * 1000 + p);
        }
        return 0;
    }

private:
    std::vector<std::intptr_t>* log_;
};

TEST_F(Window, ReadsItsDescription) {
    LogWindow window(&log);
    // Two sound items share id 4, so only the later one, "clack", is kept. An item with no id
    // lands under 0. The UNKNOWN element makes no widget, leaving the slider as the only child.
    describe(window,
             R"(<window _type="T" _name="Options" _typeOpen="SH_FADE" _typeClose="SH_MOVE_LEFT" _typePos="POS_IN_PIX"
                        _timeShow="0.25" _delayShow="0.5" _delayHide="0.75" _modal="yes" layer="3" _layer="9"
                        _position="100 200">
                  <GUI>
                    <SIMPLESLIDER ID="4" PROGRESS="bar.png" RUNNER="runner.png" POSITION="10 20"/>
                    <UNKNOWN ID="5"/>
                  </GUI>
                  <sounds><item id="4" sound="click"/><item id="4" sound="clack"/><item sound="nothing"/></sounds>
                  <bots><bot><param key="type" value="show"/><param key="gui" value="4"/></bot></bots>
                  <SETTINGS value="upper"/>
                </window>)");
    EXPECT_EQ(window.name, "Options");
    EXPECT_EQ(window.openType, SH_FADE);
    EXPECT_EQ(window.closeType, SH_MOVE_LEFT);
    EXPECT_EQ(window.positionType, POS_IN_PIX);
    EXPECT_FLOAT_EQ(window.showTime, 0.25f);
    EXPECT_FLOAT_EQ(window.hideTime, 0.25f);  // "_timeShow" alone sets both
    EXPECT_FLOAT_EQ(window.showDelay, 0.5f);
    EXPECT_FLOAT_EQ(window.hideDelay, 0.75f);
    EXPECT_TRUE(window.modal);
    EXPECT_EQ(window.layer, 9u);  // "_layer" wins over "layer"
    EXPECT_FLOAT_EQ(window.shownAt.transform.position.x, 100.0f);
    EXPECT_FLOAT_EQ(window.shownAt.transform.position.y, 200.0f);
    EXPECT_FLOAT_EQ(window.shownAt.fraction.x, 0.0f);
    EXPECT_EQ(window.sounds, (std::map<std::int32_t, std::string>{{0, "nothing"}, {4, "clack"}}));
    ASSERT_EQ(window.botDescriptions.size(), 1u);
    EXPECT_EQ(window.botDescriptions[0].find("type")->text(), "show");
    // The hooks run in this order: attributes first, then the GUI, then the settings element with
    // its value.
    EXPECT_EQ(log, (Log{"Options.attributes", "Options.gui", "Options.settings upper"}));

    // The widgets hang on the window's live placement.
    ASSERT_EQ(window.gui->rootWidget->children.size(), 1u);
    auto* slider = dynamic_cast<QEL::JC_GUI_SIMPLE_SLIDER*>(window.gui->rootWidget->findById(4));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(window.gui->rootWidget->transform->parent, &window.placement.transform);
    // Moving the placement moves the widgets with it: the slider's local offset (10, 20) gives a
    // world position of (310, 420).
    window.placement.transform.position = {300.0f, 400.0f, 0.0f};
    EXPECT_FLOAT_EQ(slider->transform->world().position.x, 310.0f);
    EXPECT_FLOAT_EQ(slider->transform->world().position.y, 420.0f);
}

TEST_F(Window, DefaultsAndTheRulesOfTheTimes) {
    struct Case {
        const char* attributes;
        float show;
        float hide;
    };
    // Half a second is the default for both times. A momental open ignores _timeShow. _timeShow
    // alone sets both times, _timeHide then overrides the close only, and a momental close ignores
    // _timeHide so the close keeps the show time.
    const Case cases[] = {
        {R"(_typeOpen="SH_MOMENTAL" _timeShow="2")", 0.5f, 0.5f},                  // ignored
        {R"(_timeShow="2")", 2.0f, 2.0f},                                          // both
        {R"(_timeShow="2" _timeHide="3")", 2.0f, 3.0f},                            // hide only
        {R"(_typeClose="SH_MOMENTAL" _timeShow="2" _timeHide="3")", 2.0f, 2.0f},  // hide ignored
    };
    for (const Case& c : cases) {
        LogWindow window;
        describe(window, std::string("<w ") + c.attributes + "/>");
        EXPECT_FLOAT_EQ(window.showTime, c.show) << c.attributes;
        EXPECT_FLOAT_EQ(window.hideTime, c.hide) << c.attributes;
    }

    LogWindow plain(&log);
    // Unknown enum names fall back to defaults: SH_SPIN becomes SH_OTHER and POS_ELSEWHERE becomes
    // fractions. The fractional position then gives 0.25 * 1024 = 256 and 0.5 * 768 = 384.
    describe(plain, R"(<w _typeOpen="SH_SPIN" _typePos="POS_ELSEWHERE" _position="0.25 0.5"/>)");
    EXPECT_EQ(plain.name, "gWidnow");
    EXPECT_EQ(plain.openType, SH_OTHER);
    EXPECT_EQ(plain.closeType, SH_MOVE_DOWN);
    EXPECT_EQ(plain.positionType, POS_IN_FRACTIONS);
    EXPECT_FLOAT_EQ(plain.shownAt.transform.position.x, 256.0f);
    EXPECT_FLOAT_EQ(plain.shownAt.transform.position.y, 384.0f);
    EXPECT_FALSE(plain.modal);
    EXPECT_EQ(plain.layer, 0u);
    EXPECT_EQ(log, (Log{"gWidnow.attributes"}));  // no GUI, no settings: their hooks stay uncalled

    LogWindow untouched(&log);
    // A null node leaves every default as it was.
    untouched.loadDescription(pugi::xml_node());
    EXPECT_EQ(untouched.name, "gWidnow");
}

TEST_F(Window, TheLayoutPlacesTheTransitionsAroundTheShownPosition) {
    struct Case {
        const char* open;
        const char* close;
        float startX, startY, endX, endY;
    };
    // Each move starts or ends one whole screen away from the centre. For example, SH_MOVE_UP
    // opens from 0.5 H + H = 1.5 H below and closes to 0.5 H - H = -0.5 H above. A fade or a
    // momental transition stays at the centre.
    const Case cases[] = {
        {"SH_MOVE_UP", "SH_MOVE_UP", 0.5f * W, 1.5f * H, 0.5f * W, -0.5f * H},
        {"SH_MOVE_DOWN", "SH_MOVE_DOWN", 0.5f * W, -0.5f * H, 0.5f * W, 1.5f * H},
        {"SH_MOVE_LEFT", "SH_MOVE_LEFT", 1.5f * W, 0.5f * H, -0.5f * W, 0.5f * H},
        {"SH_MOVE_RIGHT", "SH_MOVE_RIGHT", -0.5f * W, 0.5f * H, 1.5f * W, 0.5f * H},
        {"SH_FADE", "SH_MOMENTAL", 0.5f * W, 0.5f * H, 0.5f * W, 0.5f * H},
    };
    for (const Case& c : cases) {
        LogWindow window;
        describe(window, std::string("<w _typeOpen=\"") + c.open + "\" _typeClose=\"" + c.close + "\"/>");
        SCOPED_TRACE(c.open);
        EXPECT_FLOAT_EQ(window.openStart.transform.position.x, c.startX);
        EXPECT_FLOAT_EQ(window.openStart.transform.position.y, c.startY);
        EXPECT_FLOAT_EQ(window.closeEnd.transform.position.x, c.endX);
        EXPECT_FLOAT_EQ(window.closeEnd.transform.position.y, c.endY);
        // Before any show, the window already stands at its open start.
        expectAt(window, c.startX, c.startY);
    }

    // Fractions: a window at (0.25, 0.5) moving left comes in from 0.75 of the width.
    LogWindow fractions;
    describe(fractions, R"(<w _typePos="POS_FRACTIONS" _position="0.25 0.5" _typeOpen="SH_MOVE_LEFT"/>)");
    expectAt(fractions, 0.75f * W, 0.5f * H);
    // The placement keeps that start as a fraction as well: 768 / 1024 = 0.75.
    EXPECT_FLOAT_EQ(fractions.placement.fraction.x, 0.75f);

    // A window placed in pixels that fades in stands at its own position, not at the origin.
    LogWindow pixels;
    describe(pixels, R"(<w _typePos="POS_IN_PIX" _position="428 74" _typeOpen="SH_FADE" _typeClose="SH_FADE"/>)");
    expectAt(pixels, 428.0f, 74.0f);
    // A fade neither moves the window while it opens nor after it has closed.
    pixels.show(false);
    step(pixels, 6);
    expectAt(pixels, 428.0f, 74.0f);
    pixels.hide(false);
    step(pixels, 6);
    EXPECT_TRUE(pixels.closed);
    expectAt(pixels, 428.0f, 74.0f);
}

TEST_F(Window, APixelPlacedWindowSlidesFromItsOwnPosition) {
    struct Case {
        const char* type;
        float startX, startY, endX, endY;  // open start and close end
    };
    const float x = 428.0f;
    const float y = 74.0f;
    // A pixel-placed slide is offset by exactly one screen from (428, 74). For example,
    // SH_MOVE_LEFT opens from 428 + 1024 = 1452.
    const Case cases[] = {
        {"SH_MOVE_UP", x, y + H, x, y - H},
        {"SH_MOVE_DOWN", x, y - H, x, y + H},
        {"SH_MOVE_LEFT", x + W, y, x - W, y},
        {"SH_MOVE_RIGHT", x - W, y, x + W, y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LogWindow window;
        describe(window, std::string(R"(<w _typePos="POS_IN_PIX" _position="428 74" _typeOpen=")") + c.type +
                             "\" _typeClose=\"" + c.type + "\"/>");
        expectAt(window, c.startX, c.startY);
        window.show(false);
        // Two of the four open frames leave the window part way along its path.
        step(window, 2);
        expectBetween(window, c.startX, c.startY, x, y);
        // Six frames in all: the four frames of the open plus the two the movers need to settle.
        step(window, 4);
        expectAt(window, x, y);
        window.hide(false);
        step(window, 2);
        expectBetween(window, x, y, c.endX, c.endY);
        // Four frames after the hide, the close has ended.
        step(window, 2);
        EXPECT_TRUE(window.closed);
        expectAt(window, c.startX, c.startY);  // ready to slide in again
    }
}

TEST_F(Window, OpensAndClosesByMovingThroughTime) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W" _typeOpen="SH_MOVE_LEFT" _typeClose="SH_MOVE_UP"/>)");
    // A closure may carry a null context; this one does nothing and only has to be callable.
    window.closures.onShowBegin = {nullptr, [](void*) {}};
    int shownClosure = 0;
    window.closures.onShown = {&shownClosure, [](void* count) { ++*static_cast<int*>(count); }};

    log.clear();
    window.show(false);
    EXPECT_TRUE(window.shown);
    EXPECT_FALSE(window.closed);
    EXPECT_TRUE(window.inTransition);
    // show() runs the before-show hook, then the show-started hook, at once and before any frame
    // passes.
    EXPECT_EQ(log, (Log{"W.beforeShow", "W.showStarted"}));
    expectAt(window, 1.5f * W, 0.5f * H);

    // 0.5 s at 0.125 s a frame: the end callback comes with the fourth frame.
    step(window, 2);
    EXPECT_LT(window.placement.transform.position.x, 1.5f * W);
    EXPECT_GT(window.placement.transform.position.x, 0.5f * W);
    EXPECT_TRUE(window.inTransition);
    step(window, 2);
    EXPECT_FALSE(window.inTransition);
    EXPECT_EQ(shownClosure, 1);
    EXPECT_EQ(log.back(), "W.shown");
    // The position settles two frames after the transition ends.
    step(window, 2);
    expectAt(window, 0.5f * W, 0.5f * H);
    // While the window is shown and idle, update() answers 2; once it is closed it answers 0.
    EXPECT_EQ(window.update(), 2);

    log.clear();
    // With no on-hide closure set, hide() answers 7 here; compare the 42 that an on-hide closure
    // returns further down.
    EXPECT_EQ(window.hide(false), 7);
    EXPECT_EQ(log, (Log{"W.hideStarted", "W.hide"}));
    step(window, 3);
    // SH_MOVE_UP closes upward, so y falls below the centre.
    EXPECT_LT(window.placement.transform.position.y, 0.5f * H);
    EXPECT_EQ(window.update(), 0);  // the fourth frame ends the close transition
    EXPECT_TRUE(window.closed);
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(log.back(), "W.hidden");
    // Back at the open start, ready for the next show.
    expectAt(window, 1.5f * W, 0.5f * H);
    // A closed window keeps answering 0.
    EXPECT_EQ(window.update(), 0);
}

// Show, hide at some frame of the opening (or after it), try to show again while closing, and show
// once more after the close. A window hidden while it opens never reports itself shown, keeps
// swallowing presses until it has closed, closes once and opens cleanly afterwards.
TEST_F(Window, HidingAWindowWhileItOpensDropsTheOpening) {
    struct Case {
        const char* description;
        int hideAfter;   // frames between show and hide
        int openFrames;  // frames the open takes when left alone
    };
    // openFrames counts the frames an untouched open takes: 4 for the default 0.5 s, 2 more for
    // the 0.25 s show delay, and 1 for a momental open. The last case hides only after the open
    // has finished.
    const Case cases[] = {
        {R"(_typeOpen="SH_MOVE_LEFT" _typeClose="SH_MOVE_RIGHT")", 0, 4},
        {R"(_typeOpen="SH_MOVE_LEFT" _typeClose="SH_MOVE_RIGHT")", 2, 4},
        {R"(_typeOpen="SH_MOVE_DOWN" _typeClose="SH_MOVE_DOWN" _delayShow="0.25")", 1, 6},
        {R"(_typeOpen="SH_FADE" _typeClose="SH_FADE")", 2, 4},
        {R"(_typeOpen="SH_FADE" _typeClose="SH_MOVE_UP")", 3, 4},
        {R"(_typeOpen="SH_MOVE_UP" _typeClose="SH_FADE")", 3, 4},
        {R"(_typeOpen="SH_MOMENTAL" _typeClose="SH_FADE")", 0, 1},
        {R"(_typeOpen="SH_MOVE_UP" _typeClose="SH_FADE")", 4, 4},  // opened: shown, then hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " hidden after " + std::to_string(c.hideAfter));
        Log hooks;
        LogWindow window(&hooks);
        describe(window, std::string("<w _name=\"W\" ") + c.description + "/>");
        Button* button = window.addButton(3);
        // The button would report a press, so a swallowed press can be told apart from one that
        // reaches it.
        button->down = QEL::GUI_EVENT_PRESS;

        window.show(false);
        step(window, c.hideAfter);
        window.hide(false);
        const bool opened = c.hideAfter >= c.openFrames;
        float alpha = button->alpha;
        int frames = 0;
        // The cap of 10 frames makes a window that never closes fail the test instead of hanging
        // it.
        while (!window.closed && frames < 10) {
            // Every press is swallowed, at every frame, until the close ends.
            EXPECT_EQ(window.onMouseDown(1), QEL::RESULT_STOP) << "frame " << frames;
            if (frames == 1) {
                window.show(false);  // still closing: nothing happens
            }
            window.update();
            ++frames;
            // Alpha may only fall or hold from frame to frame during the close.
            EXPECT_LE(button->alpha, alpha) << "frame " << frames;  // never fades back in
            alpha = button->alpha;
        }
        // The default 0.5 s hide takes four frames whatever the open was doing, and runs only
        // once.
        EXPECT_EQ(frames, 4);  // the close takes its own time, once
        expectAt(window, window.openStart.transform.position.x, window.openStart.transform.position.y);
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "W.shown"), opened ? 1 : 0);
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "W.beforeShow"), 1);
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "W.hidden"), 1);
        EXPECT_EQ(hooks.back(), "W.hidden");
        // Eight spare frames give any end of the dropped opening time to show up late.
        step(window, 8);
        EXPECT_EQ(hooks.back(), "W.hidden");  // no late end of the dropped opening

        // Shown again after the close, it opens through its whole transition.
        hooks.clear();
        window.show(false);
        step(window, c.openFrames);
        EXPECT_FALSE(window.inTransition);
        // The frames since the close add up to more than a second, so the per-second hook may have
        // fired; it is removed before the hooks are compared.
        std::erase(hooks, "W.second");
        EXPECT_EQ(hooks, (Log{"W.beforeShow", "W.showStarted", "W.shown"}));
        step(window, 2);  // the movers' last step
        expectAt(window, 0.5f * W, 0.5f * H);
        EXPECT_FLOAT_EQ(button->alpha, 1.0f);
        // Once the open has finished, a press reaches the button again.
        EXPECT_EQ(JCWindow::eventOf(window.onMouseDown(1)), &button->event);
    }
}

TEST_F(Window, AMoveWithoutTimeArrivesAtOnce) {
    LogWindow window;
    // _timeShow of 0 sets both times to zero, so each transition finishes within two frames.
    describe(window, R"(<w _typeOpen="SH_MOVE_UP" _typeClose="SH_MOVE_UP" _timeShow="0"/>)");
    window.show(false);
    step(window, 2);
    EXPECT_FALSE(window.inTransition);
    expectAt(window, 0.5f * W, 0.5f * H);
    window.hide(false);
    step(window, 2);
    EXPECT_TRUE(window.closed);
}

TEST_F(Window, ShowAndHideOnlyActInTheirState) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W"/>)");
    log.clear();
    // hide() on a window that was never shown does nothing, runs no hook and answers 0.
    EXPECT_EQ(window.hide(false), 0);
    EXPECT_TRUE(log.empty());

    // With true, the window jumps straight to its shown position without waiting for frames.
    window.show(true);
    expectAt(window, 0.5f * W, 0.5f * H);  // at once
    log.clear();
    // A second show on a window that is already shown runs no hook.
    window.show(false);
    EXPECT_TRUE(log.empty());

    // The on-hide closure's answer wins; the hook still runs.
    window.closures.onHide = {nullptr, [](void*) -> std::int32_t { return 42; }};
    EXPECT_EQ(window.hide(true), 42);
    EXPECT_EQ(log, (Log{"W.hideStarted", "W.hide"}));
    // The default close is SH_MOVE_DOWN, so the window jumps to 0.5 H + H = 1.5 H.
    expectAt(window, 0.5f * W, 1.5f * H);  // at once at the close end
    // The closed state is only reached on the next update.
    EXPECT_EQ(window.update(), 0);
    EXPECT_TRUE(window.closed);
}

TEST_F(Window, FadesTheWholeTree) {
    LogWindow window(&log);
    describe(window, R"(<w _name="F" _typeOpen="SH_FADE" _typeClose="SH_FADE" _delayShow="0.25"/>)");
    Button* button = window.addButton(3);
    // A nested child shows that the fade reaches the whole subtree, not just the top widgets.
    Button* inner = static_cast<Button*>(button->addChild(new Button(4)));

    window.show(false);
    EXPECT_FLOAT_EQ(inner->alpha, 0.0f);
    // The 0.25 s delay takes two frames, so after four steps the 4-frame fade is only half done.
    step(window, 4);  // the delay and the first part of the fade
    EXPECT_GT(inner->alpha, 0.0f);
    EXPECT_LT(inner->alpha, 1.0f);
    step(window, 4);
    EXPECT_FLOAT_EQ(button->alpha, 1.0f);
    EXPECT_FLOAT_EQ(inner->alpha, 1.0f);
    EXPECT_FALSE(window.inTransition);

    window.hide(false);
    step(window, 3);
    EXPECT_LT(inner->alpha, 1.0f);
    step(window, 3);
    EXPECT_TRUE(window.closed);

    // At once: full alpha straight away, the shown hook only after the show delay.
    log.clear();
    // Alpha jumps to full at once, but the window stays in transition for the two frames of the
    // show delay.
    window.show(true);
    EXPECT_FLOAT_EQ(inner->alpha, 1.0f);
    EXPECT_TRUE(window.inTransition);
    window.update();
    EXPECT_TRUE(window.inTransition);
    window.update();
    EXPECT_FALSE(window.inTransition);
    EXPECT_EQ(log.back(), "F.shown");
}

TEST_F(Window, APressDuringATransitionIsSwallowedAndReleasesPassOn) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W"/>)");
    Button* button = window.addButton(3);
    button->down = QEL::GUI_EVENT_PRESS;
    button->up = QEL::GUI_EVENT_CLICK;
    button->move = QEL::GUI_EVENT_ENTER;

    window.show(false);
    // A press during the open answers RESULT_STOP, and eventOf finds no widget event in that
    // answer.
    EXPECT_EQ(window.onMouseDown(1), QEL::RESULT_STOP);
    EXPECT_EQ(JCWindow::eventOf(window.onMouseDown(1)), nullptr);
    // Releases and moves during the open report no event at all.
    EXPECT_EQ(window.onMouseUp(1), nullptr);
    EXPECT_EQ(window.onMouseMove(), nullptr);
    step(window, 4);
    ASSERT_FALSE(window.inTransition);

    // Once the open is over, a press reaches the button and is also kept as the window's last
    // event.
    EXPECT_EQ(JCWindow::eventOf(window.onMouseDown(1)), &button->event);
    EXPECT_EQ(window.lastEvent, &button->event);
    EXPECT_EQ(window.onMouseMove(), &button->event);
}

TEST_F(Window, AClickPlaysItsSoundThenReachesTheWindowAndItsClosure) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W" _typeOpen="SH_MOMENTAL"><sounds><item id="3" sound="tick"/></sounds></w>)");
    Button* withSound = window.addButton(3);
    Button* silent = window.addButton(5);
    // The click-sound closure runs for every click, and gets an empty name for a widget with no
    // sound item.
    window.closures.clickSound = {&log, [](void* l, const std::string& sound) {
                                      static_cast<Log*>(l)->push_back("sound '" + sound + "'");
                                  }};
    window.closures.onClick = {&log, [](void* l, std::int32_t id) {
                                   static_cast<Log*>(l)->push_back("closure " + std::to_string(id));
                               }};
    std::vector<std::intptr_t> messages;
    window.objects.add(new Listener(&messages));
    window.show(false);
    window.update();
    ASSERT_FALSE(window.inTransition);

    log.clear();
    withSound->up = QEL::GUI_EVENT_CLICK;
    EXPECT_EQ(window.onMouseUp(1), &withSound->event);
    withSound->up = 0;
    silent->up = QEL::GUI_EVENT_CLICK;
    EXPECT_EQ(window.onMouseUp(2), &silent->event);
    // Each release click runs its sound first, then the window's clicked hook, then the on-click
    // closure.
    EXPECT_EQ(log, (Log{"sound 'tick'", "W.clicked 3", "closure 3", "sound ''", "W.clicked 5", "closure 5"}));

    // A click reported by the press pass reaches only the window's own hook.
    log.clear();
    silent->up = 0;
    silent->down = QEL::GUI_EVENT_CLICK;
    // A click reported by a press skips both the sound and the on-click closure.
    window.onMouseDown(1);
    EXPECT_EQ(log, (Log{"W.clicked 5"}));

    // Nothing reported: no hook; the object list hears every press, release and move.
    log.clear();
    silent->down = 0;
    EXPECT_EQ(window.onMouseUp(4), nullptr);
    window.onMouseMove();
    EXPECT_TRUE(log.empty());
    // The object list hears a release as 48 plus the button, a press as 47 and a move as 49 with
    // 0. So the calls above give 48001 and 48002, then 47001, then onMouseUp(4) = 48004, then
    // 49000.
    EXPECT_EQ(messages, (std::vector<std::intptr_t>{48001, 48002, 47001, 48004, 49000}));
}

TEST_F(Window, TheSecondHookDropsTheExcess) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W" _typeOpen="SH_MOMENTAL"/>)");
    window.show(false);
    // At 0.75 s a frame, the per-second counter reaches 1.5 on the second update.
    QEL::gEngineCallbacks.frameTime = 0.75f;
    window.update();  // 0.75
    EXPECT_TRUE(std::find(log.begin(), log.end(), "W.second") == log.end());
    window.update();  // 1.5: fires, counter back to 0
    EXPECT_EQ(std::count(log.begin(), log.end(), "W.second"), 1);
    // The counter resets to 0 instead of keeping the 0.5 s excess, so the next firing needs two
    // more updates.
    EXPECT_FLOAT_EQ(window.secondCounter, 0.0f);
    window.update();  // 0.75 again, not 0.5 + 0.75
    EXPECT_EQ(std::count(log.begin(), log.end(), "W.second"), 1);
    window.update();
    EXPECT_EQ(std::count(log.begin(), log.end(), "W.second"), 2);
}

TEST_F(Window, TheBackgroundFadesBetweenItsColours) {
    LogWindow window;
    describe(window,
             R"(<w _typeOpen="SH_MOMENTAL" _typeClose="SH_FADE" _timeHide="0.5">
                  <background START_COLOR="0 0 0 0" END_COLOR="128 0 0 0" SIZE="1024 768">dim.png</background>
                </w>)");
    // The background sprite is only created when the description has a background element.
    ASSERT_NE(window.background, nullptr);
    QEL::G_SPRITE& background = *window.background;
    EXPECT_EQ(background.textureName(), "dim.png");
    EXPECT_FLOAT_EQ(background.width(), 1024.0f);
    // The sprite is centred: its position and its pivot are both half its size, 1024 / 2 = 512 and
    // 768 / 2 = 384.
    EXPECT_FLOAT_EQ(background.transform->position.x, 512.0f);
    EXPECT_FLOAT_EQ(background.transform->position.y, 384.0f);
    EXPECT_FLOAT_EQ(background.transform->pivot.x, 512.0f);  // centred
    EXPECT_EQ(background.vertexArray()[0].color, 0x00000000u);

    // Shown at once: the colour jumps to the end colour on the first frame.
    window.show(false);
    window.update();
    // The end colour "128 0 0 0" puts its first value in the top byte, giving 0x80000000.
    EXPECT_EQ(background.vertexArray()[2].color, 0x80000000u);

    window.hide(false);
    EXPECT_EQ(background.vertexArray()[2].color, 0x80000000u);
    step(window, 2);
    // The 0.5 s close takes four frames, so after two the top byte lies strictly between 0 and
    // 0x80.
    const std::uint32_t halfway = background.vertexArray()[2].color >> 24;
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, 0x80u);
    step(window, 1);
    EXPECT_LT(background.vertexArray()[2].color >> 24, halfway);
}

TEST_F(Window, StartsItsDescribedBotsAtEveryShow) {
    LogWindow window;
    describe(window,
             R"(<w _typeOpen="SH_MOMENTAL" _typeClose="SH_MOMENTAL">
                  <bots>
                    <bot><param key="type" value="hide"/><param key="gui" value="1|2|99"/><param key="time" value="0"/></bot>
                    <bot><param key="type" value="show"/><param key="gui" value="3"/><param key="time" value="0.25"/>
                         <param key="delay" value="0.25"/></bot>
                    <bot><param key="type" value="move"/><param key="gui" value="4"/><param key="time" value="0.5"/>
                         <param key="position_begin" value="0 0 0"/><param key="position_end" value="100 50 0"/></bot>
                    <bot><param key="type" value="move"/><param key="gui" value="77"/></bot>
                    <bot><param key="type" value="spin"/><param key="gui" value="4"/></bot>
                  </bots>
                </w>)");
    // The buttons are added after the description has been read; the bots look up their widgets at
    // show time.
    Button* first = window.addButton(1);
    Button* second = window.addButton(2);
    Button* fading = window.addButton(3);
    Button* moving = window.addButton(4);

    // Each show builds its bots from the stored descriptions.
    window.show(false);
    // Two hides (the missing widget 99 is skipped), one show, one move; widget 77 and "spin" make
    // nothing.
    EXPECT_EQ(window.bots.size(), 4u);
    // A show bot hides its widget as soon as it is made, well before its delay ends.
    EXPECT_FALSE(fading->visible);  // hidden until its fade starts
    // Ten frames (1.25 s) cover the 0.25 s delay plus the 0.25 s fade, and the 0.5 s move.
    step(window, 10);
    EXPECT_FALSE(first->visible);
    EXPECT_FALSE(second->visible);
    EXPECT_TRUE(fading->visible);
    EXPECT_FLOAT_EQ(fading->alpha, 1.0f);
    EXPECT_FLOAT_EQ(moving->transform->position.x, 100.0f);
    EXPECT_FLOAT_EQ(moving->transform->position.y, 50.0f);
    // Bots that have finished are removed from the list.
    EXPECT_TRUE(window.bots.empty());

    // The next show starts them again.
    window.hide(false);
    window.update();
    // Making the first button visible again lets the test see the hide bot act a second time.
    first->setVisibleTree(true);
    window.show(false);
    EXPECT_EQ(window.bots.size(), 4u);
    // A restarted move bot puts its widget back at position_begin.
    EXPECT_FLOAT_EQ(moving->transform->position.x, 0.0f);
    step(window, 2);
    EXPECT_FALSE(first->visible);
}

TEST_F(Window, AnAnimationBotPlaysTheImageOnceThrough) {
    LogWindow window;
    describe(window,
             R"(<w _typeOpen="SH_MOMENTAL">
                  <GUI><IMAGE ID="7"><ANIMATION loop="0" reverese="1" frames="4" grid="4 1" fps="16"/></IMAGE></GUI>
                  <bots>
                    <bot><param key="type" value="animation"/><param key="gui" value="7"/></bot>
                    <bot><param key="type" value="animation"/><param key="gui" value="3"/></bot>
                  </bots>
                </w>)");
    auto* image = dynamic_cast<QEL::JC_GUI_IMAGE*>(window.gui->rootWidget->findById(7));
    ASSERT_NE(image, nullptr);
    // Button 3 is added after the description has been read; since it is not an image, the second
    // animation bot is never made.
    window.addButton(3);  // not an image: its description makes no bot

    window.show(false);
    ASSERT_EQ(window.bots.size(), 1u);
    // The animation only starts playing on the first update after the show.
    window.update();  // started at frame 0
    EXPECT_TRUE(image->animation->playing);
    // Twelve frames give the non-looping animation time to run through and stop; its bot then
    // leaves the list.
    step(window, 12);
    EXPECT_FALSE(image->animation->playing);
    EXPECT_TRUE(window.bots.empty());
}

TEST_F(Window, LoadsItsResourcesOnceAndReleasesThem) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W"/>)");
    Button* button = window.addButton(1);
    std::vector<std::intptr_t> messages;
    window.objects.add(new Listener(&messages));

    log.clear();
    window.activate();
    // A second activation does nothing: the resources load once and the hook runs once.
    window.activate();
    EXPECT_TRUE(window.active);
    EXPECT_EQ(button->loads, 1);
    EXPECT_EQ(log, (Log{"W.activated"}));
    window.deactivate();
    EXPECT_FALSE(window.active);
    EXPECT_EQ(button->releases, 1);
    // Activation sends 50000 and deactivation sends 51000 to the object list.
    EXPECT_EQ(messages, (std::vector<std::intptr_t>{50000, 51000}));
    EXPECT_EQ(log.back(), "W.deactivated");

    // A deactivation deferred during a transition happens when the hide ends, unless a new
    // transition has started by then.
    window.activate();
    window.show(true);
    window.update();
    window.hide(false);
    // The flag is set by hand so that the deactivation is left for the end of the hide.
    window.deactivationDeferred = true;
    step(window, 4);
    EXPECT_TRUE(window.closed);
    EXPECT_FALSE(window.active);
    EXPECT_FALSE(window.deactivationDeferred);

    window.activate();
    window.show(true);
    window.update();
    window.hide(true);
    window.deactivationDeferred = true;
    // The hidden closure starts a new show, which keeps the window active and leaves the deferral
    // pending.
    window.closures.onHidden = {&window, [](void* w) { static_cast<JCWindow*>(w)->show(false); }};
    window.update();
    EXPECT_TRUE(window.active);
    EXPECT_TRUE(window.deactivationDeferred);
}

TEST_F(Window, AWindowThatHidesItselfOnceShownFlashes) {
    LogWindow window(&log);
    // With _timeShow at 0.25, both the open and the close take two frames.
    describe(window, R"(<w _name="W" _typeOpen="SH_FADE" _typeClose="SH_FADE" _timeShow="0.25"/>)");
    window.closures.onShown = {&window, [](void* w) { static_cast<JCWindow*>(w)->hide(false); }};
    window.show(false);
    // Open and close take two frames each; the close starts in the frame the open ends.
    EXPECT_EQ(window.update(), 2);
    EXPECT_EQ(window.update(), 2);
    EXPECT_EQ(log.back(), "W.hide");
    // The third update ends the close.
    EXPECT_EQ(window.update(), 0);
    EXPECT_EQ(log.back(), "W.hidden");
}

TEST_F(Window, AWindowShownAgainFromItsOwnHiddenClosureRunsTheNewTransition) {
    LogWindow window(&log);
    describe(window, R"(<w _name="W" _typeOpen="SH_MOVE_UP" _typeClose="SH_FADE"/>)");
    window.show(false);
    step(window, 6);
    window.hide(false);
    int reopened = 0;
    struct Context {
        JCWindow* window;
        int* count;
    } context{&window, &reopened};
    window.closures.onHidden = {&context, [](void* c) {
                                    auto* ctx = static_cast<Context*>(c);
                                    ++*ctx->count;
                                    // The closure removes itself, so the reopening does not start
                                    // again when some later close ends.
                                    ctx->window->closures.onHidden = {};
                                    ctx->window->show(false);
                                }};
    // The fade close takes four frames; the reopening happens in the last of them.
    step(window, 4);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.inTransition);
    // Only the new open transition runs: the window rises from below into the centre, faded in again.
    step(window, 6);
    EXPECT_FALSE(window.inTransition);
    expectAt(window, 0.5f * W, 0.5f * H);
    EXPECT_EQ(window.update(), 2);
}

TEST(GuiBots, ShowAndHideFadeAWidgetWithItsSubtree) {
    // The frame time is a process-wide setting, so it is saved here and restored at the end of the
    // test.
    const float saved = QEL::gEngineCallbacks.frameTime;
    QEL::gEngineCallbacks.frameTime = 0.125f;
    Button widget(1);
    auto* child = static_cast<Button*>(widget.addChild(new Button(2)));
    QEL::JC_BASE_LIST list;

    // Duration 0: fully shown on the tick after the start.
    list.add(new JCBot_GuiShow(0.0f, 0.0f, &widget));
    // Adding the show bot already hides the whole subtree at alpha 0.
    EXPECT_FALSE(child->visible);
    EXPECT_FLOAT_EQ(child->alpha, 0.0f);
    // The first update only starts the bot: the subtree becomes visible but stays at alpha 0.
    list.update();  // start
    EXPECT_TRUE(child->visible);
    EXPECT_FLOAT_EQ(child->alpha, 0.0f);
    list.update();
    EXPECT_FLOAT_EQ(child->alpha, 1.0f);
    EXPECT_TRUE(list.empty());

    JCPropertyMap description;
    description.setFloat("time", 0.5f);
    // A time of 0.5 s makes the hide run over four updates after the one that starts it.
    list.add(JCBot_GuiHide::create(description, &widget));
    list.update();  // start
    list.update();
    list.update();
    EXPECT_TRUE(child->visible);
    EXPECT_GT(child->alpha, 0.0f);
    EXPECT_LT(child->alpha, 1.0f);
    for (int i = 0; i < 5; ++i) {
        list.update();
    }
    EXPECT_TRUE(list.empty());
    // Once the hide has finished, the whole subtree is invisible at alpha 0 and the bot has left
    // the list.
    EXPECT_FALSE(widget.visible);
    EXPECT_FALSE(child->visible);
    EXPECT_FLOAT_EQ(child->alpha, 0.0f);
    QEL::gEngineCallbacks.frameTime = saved;
}

}  // namespace
