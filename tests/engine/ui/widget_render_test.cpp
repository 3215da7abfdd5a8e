// Widgets drawn through a widget tree on the real renderer (offscreen window), read back pixel by
// pixel: a button's frames, a nine-part frame around its centre, a label inside a panel.

#include "../graphics/sprite_fixture.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using sprite_fixture::Picture;

// Pixels read back as opaque 32-bit colours with alpha in the top byte; the background left by the
// renderer reads as black.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

class WidgetRenderTest : public sprite_fixture::DrawingFixture {
protected:
    // Writes every picture and the one-glyph font before registerGroup, and returns at once if the
    // base setup already failed.
    void SetUp() override {
        DrawingFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Five 10 x 10 frames, one colour each.
        Picture strip(50, 10);
        const std::uint32_t frames[5] = {kRed, kGreen, kBlue, kYellow, kMagenta};
        for (int k = 0; k < 5; ++k) {
            strip.fill(k * 10, 0, 10, 10, frames[k]);
        }
        writePicture("button.png", strip);
        writePicture("corner.png", Picture(8, 8, kRed));
        writePicture("edge.png", Picture(8, 8, kGreen));
        writePicture("centre.png", Picture(8, 8, kBlue));
        writePicture("panel.png", Picture(200, 100, kBlue));
        // A white 8 x 10 block where glyph A (char 65) lies, so the label's colour alone decides
        // what is drawn.
        Picture page(64, 32);
        page.fill(0, 0, 8, 10, 0xFFFFFFFFu);
        writePicture("font.png", page);
        writeText("font.xml",
                  "<font><common lineHeight='12' scaleW='64' scaleH='32'/><chars>"
                  "<char id='65' x='0' y='0' width='8' height='10' xoffset='0' yoffset='0' xadvance='10'/>"
                  "</chars></font>");
        registerGroup();
    }

    QEL::JC_GUI_ROOT root;
    QEL::JC_INPUT input;
};

// The button's 10 x 10 frame is centred at (100, 100) and covers 95..104, so 106 already reads as
// background.
TEST_F(WidgetRenderTest, AButtonShowsTheFrameOfItsState) {
    auto* button = static_cast<QEL::JC_GUI_BUTTON5*>(
        root.rootWidget->addChild(new QEL::JC_GUI_BUTTON5(1, resourceName("button.png"))));
    button->setPosition(100.0f, 100.0f, 0.0f);
    root.rebuildDrawLists();
    root.loadResources();

    ASSERT_EQ(renderer_->beginFrame(), 1);
    root.draw();
    EXPECT_EQ(pixel(96, 96), kRed);
    EXPECT_EQ(pixel(103, 103), kRed);
    EXPECT_EQ(pixel(106, 100), kBlack);  // one frame wide
    EXPECT_EQ(renderer_->endFrame(), 0);

    // A move pass with the mouse on the button switches it to the hover frame.
    input.mousePoint = {101, 101};
    root.rootWidget->onMouseMoveTree();
    ASSERT_EQ(renderer_->beginFrame(), 1);
    root.draw();
    EXPECT_EQ(pixel(100, 100), kGreen);
    EXPECT_EQ(renderer_->endFrame(), 0);

    button->setEnabled(false);
    ASSERT_EQ(renderer_->beginFrame(), 1);
    root.draw();
    EXPECT_EQ(pixel(100, 100), kMagenta);
    EXPECT_EQ(renderer_->endFrame(), 0);
    root.releaseResources();
}

TEST_F(WidgetRenderTest, ANinePartFrameSurroundsItsCentre) {
    const std::array<std::string, 9> names = {
        resourceName("corner.png"), resourceName("edge.png"),   resourceName("corner.png"),
        resourceName("edge.png"),   resourceName("centre.png"), resourceName("edge.png"),
        resourceName("corner.png"), resourceName("edge.png"),   resourceName("corner.png")};
    // Nine picture names in row order: corners, edges and the centre.
    auto* frame = static_cast<QEL::JC_GUI_PANEL9*>(root.rootWidget->addChild(new QEL::JC_GUI_PANEL9(1, names)));
    frame->setPosition(300.0f, 300.0f, 0.0f);
    // A 64 x 32 frame around (300, 300) covers x 300 - 32 .. 300 + 31 and y 300 - 16 .. 300 + 15.
    frame->setSize(64, 32);
    root.rebuildDrawLists();
    root.loadResources();

    ASSERT_EQ(renderer_->beginFrame(), 1);
    root.draw();
    // x 268..331, y 284..315; corners 8 x 8.
    EXPECT_EQ(pixel(270, 286), kRed);
    EXPECT_EQ(pixel(329, 313), kRed);
    EXPECT_EQ(pixel(300, 286), kGreen);
    EXPECT_EQ(pixel(270, 300), kGreen);
    EXPECT_EQ(pixel(300, 300), kBlue);
    // The point (323, 307) lies just inside the 8-pixel border at the bottom right, so it is still
    // in the centre part.
    EXPECT_EQ(pixel(323, 307), kBlue);
    EXPECT_EQ(pixel(266, 300), kBlack);
    EXPECT_EQ(pixel(300, 317), kBlack);
    EXPECT_EQ(renderer_->endFrame(), 0);
    root.releaseResources();
}

// The 200 x 100 panel centred at (500, 400) covers 400..599 and 350..449, so everything not under
// the glyph reads blue.
TEST_F(WidgetRenderTest, ALabelInAPanelIsDrawnOverItInItsColour) {
    auto* panel = static_cast<QEL::JC_GUI_PANEL*>(
        root.rootWidget->addChild(new QEL::JC_GUI_PANEL(1, resourceName("panel.png"))));
    panel->setPosition(500.0f, 400.0f, 0.0f);
    auto* label = static_cast<QEL::JC_GUI_WLABEL*>(
        panel->addChild(new QEL::JC_GUI_WLABEL(2, resourceName("font.xml"), resourceName("font.png"), L"A")));
    // The position is relative to the panel, so the label's world point is (450, 400), and HS_UL
    // anchors the glyph's upper left corner there.
    label->setPosition(-50.0f, 0.0f, 0.0f);
    label->font.setColor(kYellow);
    label->font.setAnchor(QEL::HS_UL);
    root.rebuildDrawLists();
    root.loadResources();

    ASSERT_EQ(renderer_->beginFrame(), 1);
    root.draw();
    // The glyph's 8 x 10 box from (450, 400), over the blue panel.
    EXPECT_EQ(pixel(451, 401), kYellow);
    EXPECT_EQ(pixel(455, 406), kYellow);
    // 459 is past the glyph's 8 columns, and 411 is past its 10 rows.
    EXPECT_EQ(pixel(459, 401), kBlue);
    EXPECT_EQ(pixel(451, 411), kBlue);
    EXPECT_EQ(renderer_->endFrame(), 0);

    // Moving the panel moves the label.
    panel->setPosition(520.0f, 420.0f, 0.0f);
    ASSERT_EQ(renderer_->beginFrame(), 1);
    root.draw();
    EXPECT_EQ(pixel(471, 421), kYellow);
    EXPECT_EQ(pixel(475, 426), kYellow);
    EXPECT_EQ(pixel(451, 401), kBlue);
    EXPECT_EQ(renderer_->endFrame(), 0);
    root.releaseResources();
}

}  // namespace
