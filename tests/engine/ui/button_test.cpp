// Five-frame buttons driven through the input state: frames, the hover check, press and click,
// disabling, and the texture taken from and given back to a real repository.

#include "engine/ui/button.h"

#include "engine/graphics/mesh.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using QEL::JC_GUI_BUTTON5;
using QEL::JS_GUI_EVENT;

// The hooks' calls, as "name id".
std::vector<std::string>& hookLog() {
    // One log shared by every logHook instance; each test clears it before use.
    static std::vector<std::string> log;
    return log;
}

// Each name makes a separate plain function for JS_CALLBACK::create; the integer argument is cast
// back to the widget to log its id.
template <const char* Name>
std::int32_t logHook(std::intptr_t widget) {
    hookLog().push_back(std::string(Name) + " " + std::to_string(reinterpret_cast<QEL::JC_GUI_OBJECT*>(widget)->id()));
    return 0;
}
// Pointer template arguments need arrays with static storage, so the names are namespace-scope
// arrays rather than string literals.
constexpr char kIn[] = "in";
constexpr char kOut[] = "out";
constexpr char kPress[] = "press";
constexpr char kRelease[] = "release";

class ButtonTest : public ui_fixture::WidgetResources {
protected:
    // A 200 x 40 strip: five 40 x 40 frames side by side.
    void writeFiles() override { picture("button.png", 200, 40); }

    // A loaded button of 40 x 40 frames centred on (100, 100), inside the root widget.
    JC_GUI_BUTTON5* button(const std::string& texture = "button.png") {
        // Id 7 is the id that the events and hooks report.
        auto* widget = static_cast<JC_GUI_BUTTON5*>(root.rootWidget->addChild(new JC_GUI_BUTTON5(7, name(texture))));
        widget->setPosition(100.0f, 100.0f, 0.0f);
        widget->loadResources();
        return widget;
    }
    // The left edge of the frame shown, as a fraction of the strip.
    static float frameLeft(const JC_GUI_BUTTON5& widget) { return widget.quad->vertexArray()[0].u; }
    // Five frames per strip, so u times 5 is the frame index: u = 0.4 gives frame 2.
    static float frameOf(const JC_GUI_BUTTON5& widget) { return frameLeft(widget) * 5.0f; }


};

TEST_F(ButtonTest, TheQuadIsOneFrameOfTheStripCentredOnTheButton) {
    JC_GUI_BUTTON5* widget = button();
    EXPECT_EQ(widget->type, QEL::GUI_TYPE_BUTTON5);
    ASSERT_NE(widget->quad, nullptr);
    EXPECT_EQ(widget->quad->transform, widget->transform);
    EXPECT_FLOAT_EQ(widget->quad->width(), 40.0f);
    EXPECT_FLOAT_EQ(widget->quad->height(), 40.0f);
    // A pivot of half a frame centres the quad on the position.
    EXPECT_FLOAT_EQ(widget->transform->pivot.x, 20.0f);
    EXPECT_FLOAT_EQ(widget->transform->pivot.y, 20.0f);
    EXPECT_FLOAT_EQ(widget->quad->vertexArray()[0].u, 0.0f);
    // The first frame ends at u = 0.2, a fifth of the strip.
    EXPECT_FLOAT_EQ(widget->quad->vertexArray()[1].u, 0.2f);
    EXPECT_EQ(uses("button.png"), 1);

    // A missing picture: the default texture at a fifth of its size; the button still works.
    JC_GUI_BUTTON5* blank = button("missing.png");
    EXPECT_EQ(blank->quad->texture, defaultTexture());
    // The default texture is 16 pixels wide; a fifth of it is 3.2.
    EXPECT_FLOAT_EQ(blank->quad->width(), 16.0f * 0.2f);
}

TEST_F(ButtonTest, AClickIsAPressAndAReleaseOnTheButton) {
    JC_GUI_BUTTON5* widget = button();
    hookLog().clear();
    widget->onHoverIn = QEL::JS_CALLBACK::create(&logHook<kIn>);
    widget->onHoverOut = QEL::JS_CALLBACK::create(&logHook<kOut>);
    widget->onPress = QEL::JS_CALLBACK::create(&logHook<kPress>);
    widget->onRelease = QEL::JS_CALLBACK::create(&logHook<kRelease>);

    // The button covers 80 to 120 on each axis, so (50, 50) is outside and (110, 115) inside.
    EXPECT_EQ(move(50, 50), nullptr);
    EXPECT_EQ(code(move(110, 115)), QEL::GUI_EVENT_ENTER);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::OVER);
    EXPECT_FLOAT_EQ(frameOf(*widget), 1.0f);
    EXPECT_TRUE(widget->focused);
    EXPECT_EQ(move(112, 115), nullptr);  // still over: nothing new

    JS_GUI_EVENT* pressed = press();
    // The returned event is the widget's own member, so its pointer is compared.
    ASSERT_EQ(pressed, &widget->event);
    EXPECT_EQ(pressed->id, 7);
    EXPECT_EQ(pressed->code, QEL::GUI_EVENT_PRESS);
    EXPECT_FLOAT_EQ(frameOf(*widget), 2.0f);
    EXPECT_EQ(press(), nullptr);  // held: not pressed again

    // The release over the pressed button clicks and brings back the hover frame.
    EXPECT_EQ(code(release()), QEL::GUI_EVENT_CLICK);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::OVER);
    EXPECT_FLOAT_EQ(frameOf(*widget), 1.0f);
    EXPECT_EQ(release(), nullptr);

    EXPECT_EQ(code(move(10, 10)), QEL::GUI_EVENT_LEAVE);
    EXPECT_FALSE(widget->focused);
    // One "in" only: the second move over the button did not call onHoverIn again.
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"in 7", "press 7", "release 7", "out 7"}));
}

TEST_F(ButtonTest, LeavingAfterThePressCancelsTheClick) {
    JC_GUI_BUTTON5* widget = button();
    move(100, 100);
    EXPECT_EQ(code(press()), QEL::GUI_EVENT_PRESS);
    // Leaving while pressed drops the press, so the next release reports nothing.
    EXPECT_EQ(code(move(200, 100)), QEL::GUI_EVENT_LEAVE);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(release(), nullptr);
    EXPECT_EQ(code(move(100, 100)), QEL::GUI_EVENT_ENTER);
    EXPECT_EQ(release(), nullptr);  // no press pending
}

TEST_F(ButtonTest, AReleaseBeforeTheLeavingIsNoticedStillClicks) {
    JC_GUI_BUTTON5* widget = button();
    move(100, 100);
    press();
    mouseAt(300, 300);  // moved without a move pass
    // The release clicks on the press alone, even with the pointer away; then the state becomes
    // NORMAL and frame 0 shows.
    EXPECT_EQ(code(release()), QEL::GUI_EVENT_CLICK);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_FLOAT_EQ(frameOf(*widget), 0.0f);
}

TEST_F(ButtonTest, TheUpdatePassNoticesARestingPointerWithinATenthOfASecond) {
    JC_GUI_BUTTON5* widget = button();
    mouseAt(100, 100);
    // One pass of 0.06 s is under the tenth of a second the check waits for; two passes, 0.12 s,
    // run it, and the timer starts again from zero.
    QEL::gEngineCallbacks.frameTime = 0.06f;
    EXPECT_EQ(root.rootWidget->updateTree(), nullptr);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(root.rootWidget->updateTree(), nullptr);  // the check ran, but reports nothing
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::OVER);
    EXPECT_FLOAT_EQ(frameOf(*widget), 1.0f);
    EXPECT_FLOAT_EQ(widget->hoverTimer, 0.0f);
    // Focused by the check, so a press works without a move pass.
    EXPECT_EQ(code(press()), QEL::GUI_EVENT_PRESS);
}

TEST_F(ButtonTest, KeysDoNotPressButtons) {
    JC_GUI_BUTTON5* widget = button();
    move(100, 100);
    calm();
    keyDown(' ');
    // With a space key held down, the mouse-down pass leaves the button alone.
    EXPECT_EQ(root.rootWidget->onMouseDownTree(), nullptr);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::OVER);
}

TEST_F(ButtonTest, ADisabledButtonShowsFrameFourAndReportsNothing) {
    JC_GUI_BUTTON5* widget = button();
    widget->setEnabled(false);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::DISABLED);
    // Frame 4 is the disabled look.
    EXPECT_FLOAT_EQ(frameOf(*widget), 4.0f);
    EXPECT_EQ(move(100, 100), nullptr);
    EXPECT_EQ(press(), nullptr);
    // Even its own passes leave it alone.
    mouseAt(100, 100);
    // The widget's own move pass, called directly, also changes nothing.
    EXPECT_EQ(widget->onMouseMove(), nullptr);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::DISABLED);

    widget->setEnabled(true);
    EXPECT_EQ(widget->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_FLOAT_EQ(frameOf(*widget), 0.0f);
    EXPECT_EQ(code(move(101, 100)), QEL::GUI_EVENT_ENTER);
    // resetState drops the hover back to frame 0.
    widget->resetState();
    EXPECT_FLOAT_EQ(frameOf(*widget), 0.0f);
}

TEST_F(ButtonTest, DisabledBeforeItsFirstLoadItShowsFrameFourFromTheStart) {
    auto* widget = static_cast<JC_GUI_BUTTON5*>(root.rootWidget->addChild(new JC_GUI_BUTTON5(3, name("button.png"))));
    QEL::JC_GUI_OBJECT* child = widget->addChild(new QEL::JC_GUI_OBJECT(4));
    widget->setEnabled(false);
    // Disabling the button also disables its child.
    EXPECT_FALSE(child->enabled);
    // No quad yet; the disabled state is kept and shown when the quad is made at load.
    EXPECT_EQ(widget->quad, nullptr);
    widget->loadResources();
    EXPECT_FLOAT_EQ(frameOf(*widget), 4.0f);
}

TEST_F(ButtonTest, BeforeItsFirstLoadAButtonReactsToNothingAndDrawsNothing) {
    auto* widget = static_cast<JC_GUI_BUTTON5*>(root.rootWidget->addChild(new JC_GUI_BUTTON5(3, name("button.png"))));
    // Focus and hover are forced, so any silence below comes from nothing being loaded, not from
    // the state.
    widget->focused = true;
    widget->state = JC_GUI_BUTTON5::OVER;
    EXPECT_EQ(move(0, 0), nullptr);
    EXPECT_EQ(press(), nullptr);
    // A whole second is well past the hover delay, so a loaded button would run the check here.
    QEL::gEngineCallbacks.frameTime = 1.0f;
    EXPECT_EQ(widget->update(), nullptr);
    ASSERT_EQ(renderer.beginFrame(), 1);
    widget->draw();
    EXPECT_EQ(renderer.drawCalls(), 0);
}

TEST_F(ButtonTest, TexturesGoBackAndComeAgainWithTheAlpha) {
    JC_GUI_BUTTON5* widget = button();
    ASSERT_EQ(renderer.beginFrame(), 1);
    widget->draw();
    EXPECT_EQ(renderer.drawCalls(), 1);
    // A hidden button adds no draw call, so the count stays at 1.
    widget->visible = false;
    widget->draw();
    EXPECT_EQ(renderer.drawCalls(), 1);

    widget->releaseResources();
    EXPECT_EQ(uses("button.png"), 0);
    // The quad survives the release and shows the default texture.
    EXPECT_EQ(widget->quad->texture, defaultTexture());
    // A second release gives nothing more back, so the count stays at zero.
    widget->releaseResources();
    EXPECT_EQ(uses("button.png"), 0);

    widget->alpha = 0.25f;
    widget->loadResources();
    EXPECT_EQ(uses("button.png"), 1);
    EXPECT_NE(widget->quad->texture, defaultTexture());
    EXPECT_NE(widget->quad->renderState & 0x400u, 0u);
    for (const QEL::JS_VERTEX& vertex : widget->quad->vertexArray()) {
        // Alpha 0.25 times 255 is 63.75, rounded to 64 = 0x40 in the top byte of each vertex
        // colour.
        EXPECT_EQ(vertex.color, 0x40FFFFFFu);
    }
    widget->loadResources();  // loaded already: nothing taken twice
    EXPECT_EQ(uses("button.png"), 1);
}

}  // namespace
