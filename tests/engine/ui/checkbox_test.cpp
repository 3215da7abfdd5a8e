// Check boxes and switches driven through the widget passes with a real input state, textures
// from a repository group written by the test, and frames read back from the offscreen renderer.

#include "engine/ui/checkbox.h"

#include "engine/graphics/mesh.h"
#include "quad_widget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QEL::JC_GUI_CHECKBOX5;
using QEL::JC_GUI_CHECKBOX_IOS;
using sprite_fixture::Picture;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGray = 0xFF808080u;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kBlack = 0xFF000000u;

class CheckBoxTest : public quad_widget_fixture::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Five 20 x 20 frames: box red, hovered green, pressed blue, a white mark on nothing, unused gray.
        Picture strip(100, 20);
        strip.fill(0, 0, 20, 20, kRed);
        strip.fill(20, 0, 20, 20, kGreen);
        strip.fill(40, 0, 20, 20, kBlue);
        strip.fill(66, 6, 8, 8, kWhite);
        strip.fill(80, 0, 20, 20, kGray);
        writePicture("box.png", strip);
        writePicture("panel.png", Picture(60, 20, kGray));
        writePicture("knob.png", Picture(20, 20, kYellow));
        registerGroup();
    }

    JC_GUI_CHECKBOX5* addBox(int x = 200, int y = 200) {
        auto* box = add(new JC_GUI_CHECKBOX5(5, resourceName("box.png")));
        box->setPosition(static_cast<float>(x), static_cast<float>(y), 0.0f);
        return box;
    }
    JC_GUI_CHECKBOX_IOS* addSwitch() {
        auto* toggle = add(new JC_GUI_CHECKBOX_IOS(6, resourceName("panel.png"), resourceName("knob.png")));
        toggle->setPosition(300.0f, 100.0f, 0.0f);
        return toggle;
    }
    // The switch's knob position relative to the panel's centre.
    static std::pair<float, float> knobAt(const JC_GUI_CHECKBOX_IOS& toggle) {
        return {toggle.knobQuad->transform->position.x, toggle.knobQuad->transform->position.y};
    }
};

TEST_F(CheckBoxTest, TogglesThroughPressAndRelease) {
    // Steps: 'o' pointer over the box, 'a' pointer away, 'd' button down, 'u' button up, 's' space
    // bar down, 'S' space bar up. One expected code per step.
    struct Case {
        const char* name;
        bool checkedBefore;
        std::string steps;
        std::vector<std::int32_t> codes;
        std::int32_t state;
    };
    const Case cases[] = {
        {"click checks", false, "oddu", {3, 7, 0, 8}, JC_GUI_CHECKBOX5::STATE_CHECKED},
        {"click unchecks", true, "odu", {3, 7, 8}, JC_GUI_CHECKBOX5::STATE_OVER},
        {"hover and leave", false, "oooa", {3, 0, 0, 4}, JC_GUI_CHECKBOX5::STATE_UNCHECKED},
        // Leaving a pressed unchecked box does not cancel it; leaving a pressed checked box does.
        {"leave pressed unchecked", false, "odau", {3, 7, 0, 8}, JC_GUI_CHECKBOX5::STATE_CHECKED},
        {"leave pressed checked", true, "odau", {3, 7, 0, 0}, JC_GUI_CHECKBOX5::STATE_CHECKED},
        // Every move over a checked box reports the pointer entering.
        {"moves over checked", true, "ooa", {3, 3, 0}, JC_GUI_CHECKBOX5::STATE_CHECKED},
        {"press away from it", false, "adu", {0, 0, 0}, JC_GUI_CHECKBOX5::STATE_UNCHECKED},
        // Any key runs the same passes: the space bar over the box checks it.
        {"space bar", false, "osS", {3, 7, 8}, JC_GUI_CHECKBOX5::STATE_CHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = addBox();
        root.loadResources();
        box->setChecked(c.checkedBefore, false);
        moveTo(500, 500);
        std::vector<std::int32_t> codes;
        for (const char step : c.steps) {
            switch (step) {
                case 'o': codes.push_back(moveTo(201, 199)); break;
                case 'a': codes.push_back(moveTo(230, 200)); break;
                case 'd': codes.push_back(press()); break;
                case 'u': codes.push_back(release()); break;
                case 's': codes.push_back(press(32)); break;
                case 'S': codes.push_back(release(32)); break;
                default: FAIL() << step;
            }
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(box->state, c.state);
        EXPECT_FALSE(box->pressed);
        root.rootWidget->children.clear();
        delete box;
    }
}

std::vector<std::string> hookCalls;

QEL::JS_CALLBACK* hook(QEL::JS_CALLBACK_FUNCTION function) {
    auto* callback = new QEL::JS_CALLBACK;
    callback->function = function;
    return callback;
}

std::string idOf(std::intptr_t widget) { return std::to_string(reinterpret_cast<QEL::JC_GUI_OBJECT*>(widget)->id()); }

TEST_F(CheckBoxTest, ReportsToItsHooksAndMovesTheFocus) {
    auto* box = addBox();
    root.loadResources();
    hookCalls.clear();
    box->onHoverIn = hook([](std::intptr_t w) { hookCalls.push_back("in " + idOf(w)); return 0; });
    box->onHoverOut = hook([](std::intptr_t w) { hookCalls.push_back("out " + idOf(w)); return 0; });
    box->onPress = hook([](std::intptr_t w) { hookCalls.push_back("press " + idOf(w)); return 0; });
    box->onRelease = hook([](std::intptr_t w) { hookCalls.push_back("release " + idOf(w)); return 0; });
    moveTo(200, 200);
    EXPECT_TRUE(box->focused);
    press();
    release();
    moveTo(0, 0);  // leaving the checked box calls nothing
    box->setChecked(false, false);
    moveTo(200, 200);
    moveTo(0, 0);
    EXPECT_FALSE(box->focused);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"in 5", "press 5", "release 5", "in 5", "out 5"}));
}

TEST_F(CheckBoxTest, DrawsTheBoxAndTheCheckMarkOverIt) {
    auto* box = addBox();
    root.loadResources();
    // One frame of the strip, centred on the widget's position.
    EXPECT_FLOAT_EQ(box->quad->width(), 20.0f);
    EXPECT_FLOAT_EQ(box->area->size1, 20.0f);
    EXPECT_FLOAT_EQ(box->area->size2, 20.0f);

    struct Look {
        const char* name;
        std::uint32_t centre;
        std::uint32_t corner;
    };
    const auto look = [&](const Look& expected) {
        SCOPED_TRACE(expected.name);
        drawFrame();
        EXPECT_EQ(pixel(200, 200), expected.centre);
        EXPECT_EQ(pixel(192, 192), expected.corner);
        EXPECT_EQ(pixel(188, 200), kBlack);  // one frame wide, not the strip
        EXPECT_EQ(pixel(212, 200), kBlack);
        endFrame();
    };
    look({"unchecked", kRed, kRed});
    moveTo(200, 200);
    look({"hovered", kGreen, kGreen});
    press();
    look({"pressed", kBlue, kBlue});
    release();
    look({"checked", kWhite, kRed});
    moveTo(201, 200);  // the pointer over the checked box
    look({"checked under the pointer", kWhite, kGreen});
    press();
    look({"checked and pressed", kWhite, kBlue});
    moveTo(0, 0);
    look({"checked, the press cancelled", kWhite, kRed});
    box->visible = false;
    look({"hidden", kBlack, kBlack});
}

TEST_F(CheckBoxTest, SetCheckedSetsTheStateAndKeepsThePress) {
    auto* box = addBox();
    box->setChecked(true, false);  // before loading: the state only
    EXPECT_TRUE(box->isChecked());
    root.loadResources();
    moveTo(200, 200);
    EXPECT_EQ(press(), 7);
    box->setChecked(false, true);
    EXPECT_EQ(box->state, JC_GUI_CHECKBOX5::STATE_UNCHECKED);
    EXPECT_TRUE(box->pressed);  // untouched
    EXPECT_EQ(release(), 0);    // an unchecked state that was not pressed ends nothing
    box->setChecked(true, false);
    EXPECT_EQ(box->state, JC_GUI_CHECKBOX5::STATE_CHECKED);
    EXPECT_EQ(release(), 8);  // the press still awaited its release
    EXPECT_FALSE(box->isChecked());
}

TEST_F(CheckBoxTest, SizeMovesTheEdgesAndTheArea) {
    auto* early = addBox(100, 100);
    early->setSize(40, 10);  // before the quad exists: applied when it is made
    auto* late = addBox(300, 100);
    root.loadResources();
    late->setSize(30, 30);
    for (auto* box : {early, late}) {
        EXPECT_FLOAT_EQ(box->quad->width(), box->area->size1);
        EXPECT_FLOAT_EQ(box->quad->height(), box->area->size2);
        EXPECT_FLOAT_EQ(box->transform->pivot.x, box->area->size1 / 2.0f);
        EXPECT_FLOAT_EQ(box->transform->pivot.y, box->area->size2 / 2.0f);
    }
    EXPECT_FLOAT_EQ(early->quad->width(), 40.0f);
    EXPECT_FLOAT_EQ(early->quad->height(), 10.0f);
    moveTo(118, 100);
    EXPECT_EQ(early->state, JC_GUI_CHECKBOX5::STATE_OVER);
    moveTo(100, 106);
    EXPECT_EQ(early->state, JC_GUI_CHECKBOX5::STATE_UNCHECKED);
    moveTo(313, 113);
    EXPECT_EQ(late->state, JC_GUI_CHECKBOX5::STATE_OVER);
}

TEST_F(CheckBoxTest, UntilLoadedItReactsToNothingAndDrawsNothing) {
    auto* box = addBox();
    EXPECT_EQ(moveTo(200, 200), 0);
    EXPECT_EQ(press(), 0);
    EXPECT_EQ(release(), 0);
    drawFrame();
    EXPECT_EQ(pixel(200, 200), kBlack);
    endFrame();
    EXPECT_EQ(box->quad, nullptr);
}

TEST_F(CheckBoxTest, ResourcesAreTakenOnceAndGivenBack) {
    auto* box = addBox();
    auto* toggle = addSwitch();
    root.rootWidget->setAlphaTree(0.5f);
    root.loadResources();
    root.loadResources();  // a second load while loaded takes nothing more
    EXPECT_EQ(resource("box.png")->useCount, 1);
    EXPECT_EQ(resource("panel.png")->useCount, 1);
    EXPECT_EQ(resource("knob.png")->useCount, 1);
    // The alpha given before the first load is applied when the quads are made.
    for (const QEL::JC_QUAD* quad : {box->quad, toggle->panelQuad, toggle->knobQuad}) {
        for (const QEL::JS_VERTEX& vertex : quad->vertexArray()) {
            EXPECT_EQ(vertex.color, 0x80FFFFFFu);
        }
    }

    root.releaseResources();
    EXPECT_EQ(resource("box.png")->useCount, 0);
    EXPECT_EQ(resource("panel.png")->useCount, 0);
    EXPECT_EQ(resource("knob.png")->useCount, 0);
    EXPECT_EQ(box->quad->texture, renderer_->defaultTexture());
    EXPECT_EQ(toggle->knobQuad->texture, renderer_->defaultTexture());
    EXPECT_GE(repository_.collect(), 3);

    root.loadResources();
    EXPECT_EQ(resource("box.png")->useCount, 1);
    EXPECT_NE(box->quad->texture, renderer_->defaultTexture());
    EXPECT_FLOAT_EQ(box->quad->width(), 20.0f);  // the quad was kept

    root.rootWidget->setAlphaTree(0.0f);
    EXPECT_EQ(box->quad->vertexArray()[2].color, 0x00FFFFFFu);
    EXPECT_EQ(toggle->knobQuad->vertexArray()[0].color, 0x00FFFFFFu);
}

TEST_F(CheckBoxTest, AMissingTextureStillMakesAWorkingBox) {
    auto* box = add(new JC_GUI_CHECKBOX5(1, resourceName("missing.png")));
    box->setPosition(50.0f, 50.0f, 0.0f);
    root.loadResources();
    EXPECT_EQ(box->quad->texture, renderer_->defaultTexture());
    // A fifth of the 16-pixel default texture.
    EXPECT_NEAR(box->quad->width(), 3.2f, 1e-5f);
    EXPECT_EQ(moveTo(50, 50), 3);
    root.releaseResources();  // the default texture is never given back
    EXPECT_EQ(box->quad->texture, renderer_->defaultTexture());
}

TEST_F(CheckBoxTest, ASwitchSlidesItsKnobToTheOtherSide) {
    auto* toggle = addSwitch();
    EXPECT_TRUE(toggle->isChecked());
    toggle->setChecked(false, true);  // nothing to move yet
    EXPECT_TRUE(toggle->isChecked());
    root.loadResources();
    // a = 60 / 2 - 20 / 2: checked on the left, unchecked on the right.
    EXPECT_EQ(knobAt(*toggle), std::make_pair(-20.0f, 0.0f));
    EXPECT_FLOAT_EQ(toggle->uncheckedPosition.x, 20.0f);

    toggle->setChecked(false, true);
    EXPECT_EQ(knobAt(*toggle), std::make_pair(20.0f, 0.0f));
    EXPECT_TRUE(toggle->ready);
    toggle->setChecked(true, true);

    // A press of any key with the pointer on the panel toggles it at once and reports a click.
    input.mousePoint = {325, 95};
    EXPECT_EQ(press(), 8);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggle->ready);
    EXPECT_EQ(release(), 0);
    // A second click while the knob slides is reported but changes nothing.
    EXPECT_EQ(press(32), 8);
    EXPECT_FALSE(toggle->isChecked());
    toggle->setChecked(true, true);  // refused too
    EXPECT_FALSE(toggle->isChecked());

    tick(0.05f, 3);
    EXPECT_GT(knobAt(*toggle).first, -20.0f);
    EXPECT_LT(knobAt(*toggle).first, 20.0f);
    tick(0.05f, 8);
    EXPECT_EQ(knobAt(*toggle), std::make_pair(20.0f, 0.0f));
    EXPECT_TRUE(toggle->ready);
    EXPECT_TRUE(toggle->bots.empty());

    // The knob is drawn over the panel, on its side, with no visibility test.
    toggle->visible = false;
    drawFrame();
    EXPECT_EQ(pixel(320, 100), kYellow);
    EXPECT_EQ(pixel(280, 100), kGray);
    EXPECT_EQ(pixel(300, 112), kBlack);
    endFrame();

    // Outside the panel nothing happens.
    input.mousePoint = {331, 100};
    EXPECT_EQ(press(), 0);
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(CheckBoxTest, ASwitchDeletedWhileSlidingStopsTheSlide) {
    auto* toggle = addSwitch();
    root.loadResources();
    toggle->setChecked(false, false);
    tick(0.05f);
    EXPECT_EQ(toggle->bots.size(), 1u);
    // The root's end deletes the switch with its running slide (checked by the sanitizers).
}

}  // namespace
