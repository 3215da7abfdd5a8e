// The line slider with its 13-frame picture from a real repository: geometry, the parts' states,
// steps, dragging and drawing on an offscreen renderer.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>

#include "engine/graphics/mesh.h"
#include "engine/graphics/sprite_fixture.h"
#include "engine/platform/input.h"
#include "engine/ui/line_slider.h"
#include "engine/ui/widget_factory.h"

namespace {

using QEL::JC_GUI_SLIDER13;
using QEL::JS_GUI_EVENT;
using sprite_fixture::Picture;

constexpr int kFrameWidth = 26;
constexpr int kFrameHeight = 20;

// Frame k of the picture is painted 0xFF0000kk-ish: a colour per frame.
std::uint32_t frameColour(int frame) { return 0xFF000000u | static_cast<std::uint32_t>(frame * 18 + 10) << 8 | 0x40u; }

class LineSlider : public sprite_fixture::DrawingFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingFixture::SetUp());
        Picture strip(kFrameWidth * JC_GUI_SLIDER13::kFrames, kFrameHeight);
        for (int frame = 0; frame < JC_GUI_SLIDER13::kFrames; ++frame) {
            strip.fill(frame * kFrameWidth, 0, kFrameWidth, kFrameHeight, frameColour(frame));
        }
        ASSERT_NO_FATAL_FAILURE(writePicture("slider.png", strip));
        ASSERT_NO_FATAL_FAILURE(registerGroup());
    }

    // A horizontal slider from (100, 300) to (300, 300), loaded: with 26-pixel frames its buttons
    // stand at 113 and 287, its track runs from 152 to 248 (0.96 pixels per unit for 0..100).
    JC_GUI_SLIDER13* addSlider(float minimum = 0.0f, float maximum = 100.0f, float value = 0.0f) {
        auto* slider = new JC_GUI_SLIDER13(9, resourceName("slider.png"), 1.5f, minimum, maximum, 5.0f, value,
                                           100.0f, 300.0f, 300.0f, 300.0f, 20.0f);
        root_.rootWidget->addChild(slider);
        root_.rebuildDrawLists();
        root_.loadResources();
        return slider;
    }
    float knobX(JC_GUI_SLIDER13* slider) const { return slider->knobTransform->world().position.x; }

    JS_GUI_EVENT* moveTo(float x, float y) {
        input_.mousePoint = {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
        return root_.rootWidget->onMouseMoveTree();
    }
    JS_GUI_EVENT* press() {
        input_.keys[1] = 1;
        JS_GUI_EVENT* result = root_.rootWidget->onMouseDownTree();
        input_.keys[1] = 2;
        return result;
    }
    JS_GUI_EVENT* release() {
        input_.keys[1] = -1;
        JS_GUI_EVENT* result = root_.rootWidget->onMouseUpTree();
        input_.keys[1] = 0;
        return result;
    }
    static std::int32_t codeOf(const JS_GUI_EVENT* event) { return event != nullptr ? event->code : 0; }

    QEL::JC_INPUT input_;
    QEL::JC_GUI_ROOT root_;
};

TEST_F(LineSlider, TheFirstLoadLaysTheSliderOutForItsFrames) {
    JC_GUI_SLIDER13* slider = addSlider();
    ASSERT_TRUE(slider->created);
    EXPECT_FLOAT_EQ(slider->frameWidth, 26.0f);
    EXPECT_FLOAT_EQ(slider->transform->position.x, 200.0f);
    EXPECT_FLOAT_EQ(slider->transform->position.y, 300.0f);
    EXPECT_FLOAT_EQ(slider->decrementTransform->world().position.x, 113.0f);
    EXPECT_FLOAT_EQ(slider->incrementTransform->world().position.x, 287.0f);
    EXPECT_FLOAT_EQ(slider->offset, 39.0f);
    EXPECT_NEAR(slider->stepVector.x, 0.96f, 1e-5f);
    EXPECT_FLOAT_EQ(knobX(slider), 152.0f);
    EXPECT_FLOAT_EQ(slider->trackLength, 96.0f);
    root_.loadResources();  // a second load while loaded takes nothing more
    EXPECT_EQ(resource("slider.png")->useCount, 1);
    root_.releaseResources();
    EXPECT_EQ(resource("slider.png")->useCount, 0);
    EXPECT_EQ(slider->knobQuad->texture, renderer_->defaultTexture());
    root_.loadResources();
    EXPECT_EQ(resource("slider.png")->useCount, 1);
    EXPECT_NE(slider->knobQuad->texture, renderer_->defaultTexture());
}

TEST_F(LineSlider, ValuesAreClampedAndPutTheKnobBetweenTheTrackEnds) {
    JC_GUI_SLIDER13* slider = addSlider(10.0f, 20.0f, 10.0f);
    EXPECT_FLOAT_EQ(knobX(slider), 152.0f);
    slider->setValue(20.0f);
    EXPECT_FLOAT_EQ(knobX(slider), 248.0f);
    slider->setValue(35.0f);
    EXPECT_FLOAT_EQ(slider->value, 20.0f);
    slider->setValue(-4.0f);
    EXPECT_FLOAT_EQ(slider->value, 10.0f);
    EXPECT_FLOAT_EQ(knobX(slider), 152.0f);
}

TEST_F(LineSlider, ButtonClicksStepTheValue) {
    JC_GUI_SLIDER13* slider = addSlider();
    EXPECT_EQ(codeOf(moveTo(287, 300)), QEL::GUI_EVENT_ENTER);
    EXPECT_EQ(slider->incrementState, JC_GUI_SLIDER13::PART_OVER);
    EXPECT_EQ(codeOf(press()), QEL::GUI_EVENT_PRESS);
    EXPECT_EQ(slider->incrementState, JC_GUI_SLIDER13::PART_PRESSED);
    EXPECT_EQ(codeOf(release()), QEL::GUI_EVENT_CHANGE);
    EXPECT_FLOAT_EQ(slider->value, 5.0f);
    EXPECT_EQ(slider->incrementState, JC_GUI_SLIDER13::PART_OVER);

    // At the minimum the decrement button keeps the minimum and still reports the change.
    slider->setValue(0.0f);
    // One change per move, the decrement button first: entering it, then leaving the other.
    EXPECT_EQ(codeOf(moveTo(113, 300)), QEL::GUI_EVENT_ENTER);
    EXPECT_EQ(codeOf(moveTo(113, 301)), QEL::GUI_EVENT_LEAVE);
    EXPECT_EQ(slider->incrementState, JC_GUI_SLIDER13::PART_IDLE);
    EXPECT_EQ(codeOf(press()), QEL::GUI_EVENT_PRESS);
    EXPECT_EQ(codeOf(release()), QEL::GUI_EVENT_CHANGE);
    EXPECT_FLOAT_EQ(slider->value, 0.0f);

    // Without the left button going down nothing is pressed.
    input_.keys[1] = 0;
    EXPECT_EQ(root_.rootWidget->onMouseDownTree(), nullptr);
}

TEST_F(LineSlider, TheKnobIsDraggedInWholeStepsUntilThePointerLeavesTheLine) {
    JC_GUI_SLIDER13* slider = addSlider();
    EXPECT_EQ(codeOf(moveTo(152, 300)), QEL::GUI_EVENT_ENTER);
    EXPECT_EQ(codeOf(press()), QEL::GUI_EVENT_PRESS);
    ASSERT_TRUE(slider->dragging);

    // 43 % of the track gives 40.
    EXPECT_EQ(codeOf(moveTo(152.0f + 0.43f * 96.0f, 300)), QEL::GUI_EVENT_CHANGE);
    EXPECT_FLOAT_EQ(slider->value, 40.0f);
    // The knob follows the pointer; the value takes whole steps.
    EXPECT_EQ(codeOf(moveTo(246, 301)), QEL::GUI_EVENT_CHANGE);
    EXPECT_FLOAT_EQ(slider->value, 95.0f);
    EXPECT_FLOAT_EQ(knobX(slider), 246.0f);
    // Within a step of the end it snaps to the maximum.
    EXPECT_EQ(codeOf(moveTo(250, 301)), QEL::GUI_EVENT_CHANGE);
    EXPECT_FLOAT_EQ(slider->value, 100.0f);
    EXPECT_FLOAT_EQ(knobX(slider), 248.0f);
    moveTo(190, 300);

    // Leaving the ellipse around the line ends the drag with a change.
    EXPECT_EQ(codeOf(moveTo(200, 360)), QEL::GUI_EVENT_CHANGE);
    EXPECT_FALSE(slider->dragging);
    EXPECT_EQ(slider->knobState, JC_GUI_SLIDER13::PART_OVER);
    EXPECT_FALSE(slider->focused);
}

TEST_F(LineSlider, TheSliderDrawsCapsTrackFillButtonsAndKnob) {
    JC_GUI_SLIDER13* slider = addSlider();
    slider->setValue(50.0f);  // knob at 200
    ASSERT_EQ(renderer_->beginFrame(), 1);
    renderer_->clear();
    root_.draw();
    EXPECT_EQ(pixel(113, 300), frameColour(0));  // decrement button, idle
    EXPECT_EQ(pixel(287, 300), frameColour(3));  // increment button, idle
    EXPECT_EQ(pixel(200, 300), frameColour(6));  // knob, idle
    EXPECT_EQ(pixel(170, 300), frameColour(12));  // fill up to the knob
    EXPECT_EQ(pixel(230, 300), frameColour(10));  // track beyond it
    EXPECT_EQ(pixel(200, 340), 0xFF000000u);
    renderer_->endFrame();
}

TEST_F(LineSlider, TheFactoryBuildsItFromItsElement) {
    pugi::xml_document document;
    const std::string xml = "<GUI><slider13 ID=\"4\" TEXTURE=\"" + resourceName("slider.png") +
                            "\" START=\"100 300\" END=\"300 300\" MAX=\"50\" STEP=\"10\" VALUE=\"20\">"
                            "<SCRIPTS><S EVENT=\"VALUE_CHANGED\">first</S><S EVENT=\"VALUE_CHANGED\">volume</S></SCRIPTS>"
                            "</slider13><SLIDER13 ID=\"5\" TEXTURE=\"x\" START=\"0 0\"/></GUI>";
    ASSERT_TRUE(document.load_string(xml.c_str()));
    QEL::loadGuiRoot(&root_, document.child("GUI"));
    ASSERT_EQ(root_.rootWidget->children.size(), 1u);  // the second has no END
    auto* slider = dynamic_cast<JC_GUI_SLIDER13*>(root_.rootWidget->children[0]);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->id(), 4);
    EXPECT_FLOAT_EQ(slider->maximum, 50.0f);
    EXPECT_FLOAT_EQ(slider->step, 10.0f);
    EXPECT_FLOAT_EQ(slider->value, 20.0f);
    ASSERT_NE(slider->onValueChanged, nullptr);
    EXPECT_EQ(slider->onValueChanged->name, "volume");
    EXPECT_EQ(slider->onValueChanged->userWord, reinterpret_cast<std::intptr_t>(slider));
    EXPECT_EQ(slider->onValueChanged->function, nullptr);
}

}  // namespace
