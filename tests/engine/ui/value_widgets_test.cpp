// The volume slider and the progress bar, with their pictures from a real repository, driven
// through the widget passes and drawn on an offscreen renderer.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>

#include "engine/graphics/sprite_fixture.h"
#include "engine/platform/input.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/simple_slider.h"

namespace {

using QEL::JC_GUI_PROGRESS_BAR;
using QEL::JC_GUI_SIMPLE_SLIDER;
using sprite_fixture::Picture;

// Opaque colours painted into the pictures and compared with read-back pixels, one per part, so
// each pixel tells which part of a widget drew it.
constexpr std::uint32_t kTrack = 0xFF808080u;
constexpr std::uint32_t kFill = 0xFFFF0000u;
constexpr std::uint32_t kRunner = 0xFF0000FFu;

class ValueWidgets : public sprite_fixture::DrawingFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingFixture::SetUp());
        // The slider treats this 200 x 10 picture as two 100-pixel halves, track and fill, which
        // is why halfBarWidth below comes out as 100.
        Picture bar(200, 10, kTrack);
        bar.fill(100, 0, 100, 10, kFill);  // the right half is the fill
        ASSERT_NO_FATAL_FAILURE(writePicture("bar.png", bar));
        ASSERT_NO_FATAL_FAILURE(writePicture("runner.png", Picture(20, 20, kRunner)));
        // Exactly as wide as one half of the bar, so a slider using it has no travel left.
        ASSERT_NO_FATAL_FAILURE(writePicture("wide_runner.png", Picture(100, 20, kRunner)));
        ASSERT_NO_FATAL_FAILURE(registerGroup());
    }

    // Adds a slider with id 4 under the root widget and centres it at (512, 384). It rebuilds the
    // draw lists so root_.draw() reaches it, then loads its pictures; the layout fields the tests
    // check are already set on return.
    JC_GUI_SIMPLE_SLIDER* addSlider(const std::string& runner = "runner.png") {
        auto* slider = new JC_GUI_SIMPLE_SLIDER(4, resourceName("bar.png"), resourceName(runner));
        root_.rootWidget->addChild(slider);
        slider->setPosition(512.0f, 384.0f, 0.0f);
        root_.rebuildDrawLists();
        root_.loadResources();
        return slider;
    }
    // Sets the mouse point in input_ and runs one move pass over the whole tree, returning
    // whatever event the pass produced or nullptr.
    QEL::JS_GUI_EVENT* moveTo(int x, int y) {
        input_.mousePoint = {x, y};
        return root_.rootWidget->onMouseMoveTree();
    }

    QEL::JC_INPUT input_;
    QEL::JC_GUI_ROOT root_;
};

TEST_F(ValueWidgets, TheSliderLaysItselfOutFromItsPictures) {
    JC_GUI_SIMPLE_SLIDER* slider = addSlider();
    // travel = halfBarWidth - runnerWidth = 100 - 20 = 80 pixels of run for the runner's centre.
    EXPECT_FLOAT_EQ(slider->halfBarWidth, 100.0f);
    EXPECT_FLOAT_EQ(slider->barHeight, 10.0f);
    EXPECT_FLOAT_EQ(slider->runnerWidth, 20.0f);
    EXPECT_FLOAT_EQ(slider->travel, 80.0f);
    root_.loadResources();  // a second load while loaded takes nothing more
    EXPECT_EQ(resource("bar.png")->useCount, 1);
    EXPECT_EQ(resource("runner.png")->useCount, 1);

    // The runner's centre sits at 512 - 40 + value * 80, so 0.5 puts it on the slider's own x and
    // 0.3 gives 472 + 24 = 496.
    slider->setValue(0.5f);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
    EXPECT_FLOAT_EQ(slider->runner->transform->world().position.x, 512.0f);

    // Whole-pixel steps, clamped at both ends.
    slider->setValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value, 0.3f);
    EXPECT_FLOAT_EQ(slider->runner->transform->world().position.x, 496.0f);
    slider->setValue(2.0f);
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    slider->setValue(-1.0f);
    EXPECT_FLOAT_EQ(slider->value, 0.0f);

    // Releasing drops each picture's use count to 0 and points the sprites at the renderer's
    // default texture; loading again takes the pictures back.
    root_.releaseResources();
    EXPECT_EQ(resource("bar.png")->useCount, 0);
    EXPECT_EQ(resource("runner.png")->useCount, 0);
    EXPECT_EQ(slider->bar->texture, renderer_->defaultTexture());
    root_.loadResources();
    EXPECT_EQ(resource("bar.png")->useCount, 1);
    EXPECT_NE(slider->runner->texture, renderer_->defaultTexture());
}

TEST_F(ValueWidgets, TheRunnerIsDraggedFromAPressOnItToTheRelease) {
    JC_GUI_SIMPLE_SLIDER* slider = addSlider();
    slider->setValue(0.5f);

    // A press on the bar beside the runner starts nothing.
    moveTo(470, 384);
    // At value 0.5 the runner spans x 502..522, so 470 misses it; with no drag under way the
    // following move returns nothing.
    EXPECT_EQ(root_.rootWidget->onMouseDownTree(), nullptr);
    EXPECT_FALSE(slider->dragging);
    EXPECT_EQ(moveTo(480, 384), nullptr);

    // Inside the runner's 20 x 20 box around (512, 384), so the press starts a drag and returns
    // the slider's own event.
    moveTo(515, 386);
    QEL::JS_GUI_EVENT* press = root_.rootWidget->onMouseDownTree();
    ASSERT_EQ(press, &slider->event);
    EXPECT_EQ(press->code, QEL::GUI_EVENT_PRESS);
    EXPECT_TRUE(slider->dragging);

    // While dragging, the value follows the mouse x wherever it is, clamped to 1 here.
    QEL::JS_GUI_EVENT* drag = moveTo(2000, 300);  // far to the right, off the slider
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->code, QEL::GUI_EVENT_DRAG);
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    // The centre follows the mouse x itself, without the 3-pixel offset of the press: (482 - 472)
    // / 80 = 0.125.
    moveTo(482, 300);
    EXPECT_FLOAT_EQ(slider->value, 10.0f / 80.0f);

    // The release ends the drag with a click, after which moves no longer change the value.
    QEL::JS_GUI_EVENT* release = root_.rootWidget->onMouseUpTree();
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->code, QEL::GUI_EVENT_CLICK);
    EXPECT_FALSE(slider->dragging);
    EXPECT_EQ(moveTo(600, 384), nullptr);
    EXPECT_FLOAT_EQ(slider->value, 10.0f / 80.0f);
}

TEST_F(ValueWidgets, TheSliderDrawsTrackFillAndRunner) {
    JC_GUI_SIMPLE_SLIDER* slider = addSlider();
    slider->setValue(0.5f);
    ASSERT_EQ(renderer_->beginFrame(), 1);
    renderer_->clear();
    root_.draw();
    // The bar spans 462..562; the fill runs from its left end to the runner's centre.
    EXPECT_EQ(pixel(466, 384), kFill);
    EXPECT_EQ(pixel(498, 384), kFill);
    EXPECT_EQ(pixel(512, 384), kRunner);
    EXPECT_EQ(pixel(530, 384), kTrack);
    EXPECT_EQ(pixel(558, 384), kTrack);
    EXPECT_EQ(pixel(566, 384), 0xFF000000u);
    renderer_->endFrame();
}

TEST_F(ValueWidgets, ARunnerAsWideAsTheTrackStaysAtTheStart) {
    JC_GUI_SIMPLE_SLIDER* slider = addSlider("wide_runner.png");
    // travel = 100 - 100 = 0, so every value maps to the start and setValue stores 0 instead of
    // 0.7.
    EXPECT_FLOAT_EQ(slider->travel, 0.0f);
    slider->setValue(0.7f);
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
    moveTo(512, 384);
    ASSERT_NE(root_.rootWidget->onMouseDownTree(), nullptr);
    // A drag over zero travel must still leave a number, 0, and not NaN.
    moveTo(700, 384);
    EXPECT_FALSE(std::isnan(slider->value));
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
}

// Reads the word it is given as the progress bar's address and bumps completion, so each call
// shows up as one more.
std::int32_t countCompletion(std::intptr_t widget) {
    ++static_cast<JC_GUI_PROGRESS_BAR*>(reinterpret_cast<QEL::JC_GUI_OBJECT*>(widget))->completion;
    return 0;
}

TEST_F(ValueWidgets, TheProgressBarFillsFromTheLeftEdgeAndFiresItsCompletionOnce) {
    pugi::xml_document document;
    const std::string xml = "<PROGRESS_BAR ID=\"3\" TEXTURE=\"" + resourceName("bar.png") + "\"><POS>512 384</POS></PROGRESS_BAR>";
    ASSERT_TRUE(document.load_string(xml.c_str()));
    auto* bar = new JC_GUI_PROGRESS_BAR;
    ASSERT_TRUE(bar->load(document.first_child()));
    EXPECT_EQ(bar->id(), 3);
    root_.rootWidget->addChild(bar);
    root_.rebuildDrawLists();
    // Set before the load; after the load width is half the picture, so fillWidth = 0.25 * 100 =
    // 25.
    bar->fraction = 0.25f;
    root_.loadResources();
    EXPECT_EQ(resource("bar.png")->useCount, 2);  // read twice from the element
    EXPECT_FLOAT_EQ(bar->width, 100.0f);
    EXPECT_FLOAT_EQ(bar->height, 10.0f);
    EXPECT_FLOAT_EQ(bar->fillWidth, 25.0f);

    ASSERT_EQ(renderer_->beginFrame(), 1);
    renderer_->clear();
    root_.draw();
    // The bar spans 462..562 and its fill runs 25 pixels from the left edge to 487, so 485 is fill
    // and 490 track.
    EXPECT_EQ(pixel(464, 384), kFill);
    EXPECT_EQ(pixel(485, 384), kFill);
    EXPECT_EQ(pixel(490, 384), kTrack);
    EXPECT_EQ(pixel(560, 384), kTrack);
    EXPECT_EQ(pixel(564, 384), 0xFF000000u);
    renderer_->endFrame();

    // Armed while the completion word is 0; the callback runs once when it is set.
    bar->onComplete = QEL::JS_CALLBACK::create(&countCompletion);
    // 5 is nonzero, so the next refresh calls countCompletion once and makes it 6; the second
    // refresh finds the bar disarmed and leaves it at 6.
    bar->completion = 5;
    bar->refresh();
    EXPECT_EQ(bar->completion, 6);
    bar->refresh();
    EXPECT_EQ(bar->completion, 6);

    root_.releaseResources();
    EXPECT_EQ(resource("bar.png")->useCount, 0);

    pugi::xml_document noId;
    ASSERT_TRUE(noId.load_string("<PROGRESS_BAR TEXTURE=\"x\"/>"));
    // Without an ID attribute the load fails, and this bar never joins the tree.
    JC_GUI_PROGRESS_BAR stray;
    EXPECT_FALSE(stray.load(noId.first_child()));
}

}  // namespace
