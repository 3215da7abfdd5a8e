// The page indicator built from its element, driven through the widget passes with a real input
// state and five-frame buttons, and drawn on the offscreen renderer.

#include "engine/ui/page_number.h"

#include "engine/graphics/mesh.h"
#include "engine/graphics/sprite.h"
#include "engine/ui/button.h"
#include "quad_widget_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace {

using QEL::JC_GUI_BUTTON5;
using QEL::JCGUI_PageNumber;
using sprite_fixture::Picture;

constexpr std::uint32_t kCurrent = 0xFFFFFFFFu;
constexpr std::uint32_t kOther = 0xFF808080u;
constexpr std::uint32_t kBlack = 0xFF000000u;
// Frames of the button strips: normal, hovered, pressed, unused, disabled.
constexpr std::uint32_t kFrames[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};

// Buttons 100 pixels left and right of the indicator; dots 16 x 16.
constexpr const char* kElement = R"(<PAGE_NUMBER ID="9" FILE="fixture dots.png">
  <BUTTONS>
    <BUTTON ID="1" TEXTURE="fixture previous.png"><TRANSFORM>-100 0 0 0 0 0 0 0 0 1 1 1</TRANSFORM></BUTTON>
    <BUTTON ID="2" TEXTURE="fixture next.png"><TRANSFORM>100 0 0 0 0 0 0 0 0 1 1 1</TRANSFORM></BUTTON>
  </BUTTONS>
</PAGE_NUMBER>)";

class PageNumberTest : public quad_widget_fixture::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Picture dots(32, 16, kOther);
        dots.fill(0, 0, 16, 16, kCurrent);
        writePicture("dots.png", dots);
        Picture strip(100, 20);
        for (int k = 0; k < 5; ++k) {
            strip.fill(k * 20, 0, 20, 20, kFrames[k]);
        }
        writePicture("previous.png", strip);
        writePicture("next.png", strip);
        registerGroup();
    }

    // The indicator from the element, at (512, 400), loaded, with the pages.
    JCGUI_PageNumber* addIndicator(std::uint32_t pages, std::int32_t current, const char* xml = kElement) {
        EXPECT_TRUE(document_.load_string(xml));
        auto* indicator = add(new JCGUI_PageNumber(document_.first_child()));
        indicator->setPosition(512.0f, 400.0f, 0.0f);
        root.loadResources();
        indicator->page->pageCount = pages;
        indicator->page->currentPage = current;
        indicator->refreshButtons();
        return indicator;
    }
    // A left click at the point: a move there, the press and the release.
    QEL::JS_GUI_EVENT* clickAt(int x, int y) {
        moveTo(x, y);
        press();
        input.keys[kLeftButton] = -1;
        QEL::JS_GUI_EVENT* result = root.rootWidget->onMouseUpTree();
        input.age();
        return result;
    }

    static int changes;
    static void countChange(void*) { ++changes; }

private:
    pugi::xml_document document_;
};

int PageNumberTest::changes = 0;

TEST_F(PageNumberTest, IsBuiltFromItsElement) {
    auto* indicator = addIndicator(0, 0);
    EXPECT_EQ(indicator->id(), 9);
    EXPECT_EQ(indicator->type, QEL::GUI_TYPE_OBJECT);
    EXPECT_EQ(indicator->page->dot->textureName(), "fixture dots.png");
    EXPECT_EQ(indicator->page->previous->id(), 1);
    EXPECT_EQ(indicator->page->next->textureName, "fixture next.png");
    EXPECT_TRUE(indicator->children.empty());  // the buttons are not children
    // Each button is placed under the indicator by its own TRANSFORM.
    EXPECT_EQ(indicator->page->next->transform->parent, indicator->transform);
    EXPECT_FLOAT_EQ(indicator->page->next->transform->world().position.x, 612.0f);
    EXPECT_EQ(indicator->page->transform.parent, indicator->transform);

    // A BUTTONS element with one child: the next button has no picture and id 0.
    auto* lone = addIndicator(2, 0,
                              R"(<PAGE_NUMBER><BUTTONS><B ID="4" TEXTURE="fixture previous.png"/></BUTTONS></PAGE_NUMBER>)");
    EXPECT_EQ(lone->id(), 0);
    EXPECT_EQ(lone->page->previous->id(), 4);
    EXPECT_EQ(lone->page->next->id(), 0);
    EXPECT_EQ(lone->page->next->textureName, "");
    ASSERT_NE(lone->page->next->quad, nullptr);
    EXPECT_EQ(lone->page->next->quad->texture, renderer_->defaultTexture());
}

TEST_F(PageNumberTest, ButtonClicksTurnThePagesWithinTheRange) {
    auto* indicator = addIndicator(4, 0);
    changes = 0;
    indicator->page->pageChanged = Closure<void()>(nullptr, &PageNumberTest::countChange);
    EXPECT_EQ(indicator->page->previous->state, JC_GUI_BUTTON5::DISABLED);
    EXPECT_EQ(indicator->page->next->state, JC_GUI_BUTTON5::NORMAL);

    // A click on next: page 1, the previous button is enabled again, the closure called once.
    EXPECT_EQ(clickAt(612, 400), &indicator->event);
    EXPECT_EQ(indicator->page->currentPage, 1);
    EXPECT_EQ(indicator->page->previous->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(indicator->page->next->state, JC_GUI_BUTTON5::OVER);  // still under the pointer
    EXPECT_EQ(changes, 1);

    clickAt(612, 400);
    clickAt(612, 400);
    EXPECT_EQ(indicator->page->currentPage, 3);
    EXPECT_EQ(indicator->page->next->state, JC_GUI_BUTTON5::DISABLED);
    EXPECT_EQ(clickAt(612, 400), nullptr);  // a disabled button does not click
    EXPECT_EQ(changes, 3);

    clickAt(412, 400);
    EXPECT_EQ(indicator->page->currentPage, 2);
    EXPECT_EQ(indicator->page->next->state, JC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(clickAt(512, 300), nullptr);  // on neither button
    EXPECT_EQ(changes, 4);

    // A click that would leave the range keeps the page, refreshes and still calls the closure.
    indicator->page->currentPage = 3;  // set by a host that did not refresh
    clickAt(612, 400);
    EXPECT_EQ(indicator->page->currentPage, 3);
    EXPECT_EQ(indicator->page->next->state, JC_GUI_BUTTON5::DISABLED);
    EXPECT_EQ(changes, 5);
}

TEST_F(PageNumberTest, ThePassesReachTheButtonsAndAnswerWithTheIndicator) {
    auto* indicator = addIndicator(3, 1);
    input.mousePoint = {412, 400};
    EXPECT_EQ(root.rootWidget->onMouseMoveTree(), &indicator->event);
    EXPECT_EQ(indicator->page->previous->state, JC_GUI_BUTTON5::OVER);
    input.keys[kLeftButton] = 1;
    EXPECT_EQ(root.rootWidget->onMouseDownTree(), &indicator->event);
    EXPECT_EQ(indicator->page->previous->state, JC_GUI_BUTTON5::PRESSED);
    input.age();
    input.mousePoint = {700, 700};
    EXPECT_EQ(root.rootWidget->onMouseMoveTree(), &indicator->event);  // the pointer left it
    EXPECT_EQ(root.rootWidget->onMouseMoveTree(), nullptr);

    // The update pass runs the buttons' hover checks: a resting pointer is noticed.
    input.mousePoint = {612, 400};
    tick(0.1f);
    EXPECT_EQ(indicator->page->next->state, JC_GUI_BUTTON5::OVER);
}

TEST_F(PageNumberTest, DrawsOneDotPerPageAndTheButtons) {
    auto* indicator = addIndicator(3, 1);
    // Dots 16 wide from 512 - 16: left edges 496, 512 and 528, centred on y 400.
    drawFrame();
    EXPECT_EQ(pixel(494, 400), kBlack);
    EXPECT_EQ(pixel(500, 400), kOther);
    EXPECT_EQ(pixel(520, 400), kCurrent);
    EXPECT_EQ(pixel(536, 400), kOther);
    EXPECT_EQ(pixel(545, 400), kBlack);
    EXPECT_EQ(pixel(520, 409), kBlack);
    EXPECT_EQ(pixel(412, 400), kFrames[0]);
    EXPECT_EQ(pixel(612, 400), kFrames[0]);
    endFrame();

    // Four pages from 512 - 32; the first is current and its button is greyed out.
    indicator->page->pageCount = 4;
    indicator->page->currentPage = 0;
    indicator->refreshButtons();
    drawFrame();
    EXPECT_EQ(pixel(478, 400), kBlack);
    EXPECT_EQ(pixel(482, 400), kCurrent);
    EXPECT_EQ(pixel(498, 400), kOther);
    EXPECT_EQ(pixel(542, 400), kOther);
    EXPECT_EQ(pixel(412, 400), kFrames[4]);
    endFrame();

    // One page: no dots. Hidden: nothing at all.
    indicator->page->pageCount = 1;
    drawFrame();
    EXPECT_EQ(pixel(490, 400), kBlack);
    EXPECT_EQ(pixel(520, 400), kBlack);
    EXPECT_EQ(pixel(412, 400), kFrames[4]);
    endFrame();
    indicator->visible = false;
    drawFrame();
    EXPECT_EQ(pixel(612, 400), kBlack);
    endFrame();
}

TEST_F(PageNumberTest, ResourcesAndAlphaGoToTheDotsAndBothButtons) {
    auto* indicator = addIndicator(2, 0);
    EXPECT_FLOAT_EQ(indicator->page->dot->width(), 16.0f);
    EXPECT_EQ(resource("dots.png")->useCount, 1);
    EXPECT_EQ(resource("previous.png")->useCount, 1);
    EXPECT_EQ(resource("next.png")->useCount, 1);

    root.rootWidget->setAlphaTree(0.5f);
    EXPECT_EQ(indicator->page->previous->quad->vertexArray()[0].color >> 24, 0x80u);
    EXPECT_EQ(indicator->page->next->quad->vertexArray()[2].color >> 24, 0x80u);
    EXPECT_EQ(indicator->page->dot->vertexArray()[0].color >> 24, 0xFFu);  // the dots keep theirs

    root.releaseResources();
    EXPECT_EQ(resource("dots.png")->useCount, 0);
    EXPECT_EQ(resource("previous.png")->useCount, 0);
    EXPECT_EQ(resource("next.png")->useCount, 0);
    root.loadResources();
    EXPECT_EQ(resource("dots.png")->useCount, 1);
    EXPECT_FLOAT_EQ(indicator->page->dot->width(), 16.0f);
}

}  // namespace
