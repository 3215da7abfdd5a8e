// Panels and nine-part panels: size from the texture or the minimum, the nine parts' layout and
// repetition, hover, press, drag and release through the widget passes, textures given back.

#include "engine/ui/panel.h"

#include "engine/graphics/mesh.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using QEL::JC_GUI_PANEL;
using QEL::JC_GUI_PANEL9;
using QEL::JS_GUI_EVENT;

// Counts calls to the grab callback; it is global because the callback is made from a plain
// function, and the test resets it before use.
std::int32_t grabs = 0;
std::int32_t countGrab(std::intptr_t) {
    ++grabs;
    return 0;
}

class PanelTest : public ui_fixture::WidgetResources {
protected:
    void writeFiles() override {
        picture("panel.png", 120, 60);
        picture("corner.png", 16, 16);
        picture("edge.png", 16, 16);
        picture("centre.png", 32, 32);
        picture("thin.png", 16, 4);
    }


    // Nine texture names in row-major order: corners at the four corners, the chosen side texture
    // on the edges, and the centre texture in the middle.
    std::array<std::string, 9> nineNames(const std::string& side = "edge.png") {
        return {name("corner.png"), name(side),         name("corner.png"), name(side),        name("centre.png"),
                name(side),         name("corner.png"), name(side),         name("corner.png")};
    }

};

TEST_F(PanelTest, APanelTakesItsTexturesSizeAtTheFirstLoad) {
    auto* panel = static_cast<JC_GUI_PANEL*>(root.rootWidget->addChild(new JC_GUI_PANEL(2, name("panel.png"))));
    EXPECT_EQ(panel->type, QEL::GUI_TYPE_PANEL);
    EXPECT_TRUE(panel->movable);
    panel->setSize(300, 200);  // as SIZE in XML does, before the load
    EXPECT_FLOAT_EQ(panel->getWidth(), 300.0f);
    // The first load replaces the earlier size with the texture's 120 by 60, gives the hit area
    // the same size and puts the pivot at the centre, 60 across.
    panel->loadResources();
    EXPECT_FLOAT_EQ(panel->getWidth(), 120.0f);
    EXPECT_FLOAT_EQ(panel->getHeight(), 60.0f);
    EXPECT_FLOAT_EQ(panel->area->size1, 120.0f);
    EXPECT_EQ(panel->area->transform, panel->transform);
    EXPECT_FLOAT_EQ(panel->transform->pivot.x, 60.0f);
    EXPECT_EQ(uses("panel.png"), 1);

    // Afterwards a size stretches the quad about its centre and the area follows.
    panel->setSize(200, 100);
    EXPECT_FLOAT_EQ(panel->quad->width(), 200.0f);
    EXPECT_FLOAT_EQ(panel->quad->height(), 100.0f);
    EXPECT_FLOAT_EQ(panel->transform->pivot.y, 50.0f);
    EXPECT_FLOAT_EQ(panel->area->size2, 100.0f);

    // Releasing gives the texture back and leaves the default texture on the quad.
    panel->releaseResources();
    EXPECT_EQ(uses("panel.png"), 0);
    EXPECT_EQ(panel->quad->texture, defaultTexture());
    panel->alpha = 0.5f;
    panel->loadResources();
    // Loading twice holds the texture only once, and the later size is kept rather than reset from
    // the texture.
    panel->loadResources();
    EXPECT_EQ(uses("panel.png"), 1);
    EXPECT_FLOAT_EQ(panel->getWidth(), 200.0f);  // the size stays
    // Alpha 0.5 appears in the vertices' top colour byte as 0x80, with white colour channels.
    EXPECT_EQ(panel->quad->vertexArray()[2].color, 0x80FFFFFFu);
}

TEST_F(PanelTest, AMissingTextureGivesThePanelTheDefaultTexturesSize) {
    auto* panel = static_cast<JC_GUI_PANEL*>(root.rootWidget->addChild(new JC_GUI_PANEL(2, name("none.png"))));
    panel->loadResources();
    EXPECT_EQ(panel->quad->texture, defaultTexture());
    // The width follows the default texture, 16 across.
    EXPECT_FLOAT_EQ(panel->getWidth(), 16.0f);
    panel->releaseResources();  // nothing to give back
}

TEST_F(PanelTest, PressingAMovablePanelDragsItUntilTheRelease) {
    auto* panel = static_cast<JC_GUI_PANEL*>(root.rootWidget->addChild(new JC_GUI_PANEL(2, name("panel.png"))));
    auto* other = static_cast<JC_GUI_PANEL*>(root.rootWidget->addChild(new JC_GUI_PANEL(3, name("panel.png"))));
    panel->setPosition(200.0f, 200.0f, 0.0f);
    other->setPosition(600.0f, 600.0f, 0.0f);
    root.loadResources();
    grabs = 0;
    panel->grabCallback = QEL::JS_CALLBACK::create(&countGrab);

    // The panel spans 140 to 260 across and 170 to 230 down about its centre, so 210, 205 is
    // inside.
    EXPECT_EQ(code(move(210, 205)), QEL::GUI_EVENT_ENTER);
    EXPECT_TRUE(panel->over);
    EXPECT_EQ(code(press()), QEL::GUI_EVENT_PRESS);
    EXPECT_TRUE(panel->focused);
    EXPECT_TRUE(panel->dragging);
    // The drag offset is the pointer minus the panel's position at the press: 210 - 200 and 205 -
    // 200.
    EXPECT_EQ(panel->dragOffsetX, 10);
    EXPECT_EQ(panel->dragOffsetY, 5);

    EXPECT_EQ(code(move(240, 195)), QEL::GUI_EVENT_DRAG);
    // Each drag move sets the position to the pointer minus the offset, 240 - 10 = 230 and 195 - 5
    // = 190, and calls the grab callback once.
    EXPECT_FLOAT_EQ(panel->transform->position.x, 230.0f);
    EXPECT_FLOAT_EQ(panel->transform->position.y, 190.0f);
    EXPECT_EQ(code(move(250, 195)), QEL::GUI_EVENT_DRAG);
    EXPECT_FLOAT_EQ(panel->transform->position.x, 240.0f);
    EXPECT_EQ(grabs, 2);

    EXPECT_EQ(code(release()), QEL::GUI_EVENT_CLICK);
    EXPECT_FALSE(panel->dragging);
    // After the release, a move over the panel brings no event and no movement.
    EXPECT_EQ(move(251, 195), nullptr);  // no longer dragged
    EXPECT_FLOAT_EQ(panel->transform->position.x, 240.0f);

    // A press elsewhere takes the focus away.
    EXPECT_EQ(code(move(700, 700)), QEL::GUI_EVENT_LEAVE);
    calm();
    buttonDown();
    EXPECT_EQ(panel->onMouseDown(), nullptr);
    EXPECT_FALSE(panel->focused);
}

TEST_F(PanelTest, APanelThatIsNotMovableStaysButReportsThePress) {
    auto* panel = static_cast<JC_GUI_PANEL*>(root.rootWidget->addChild(new JC_GUI_PANEL(2, name("panel.png"))));
    panel->movable = false;
    panel->setPosition(200.0f, 200.0f, 0.0f);
    root.loadResources();
    move(200, 200);
    // The press is reported and dragging is flagged, but a panel that is not movable ignores the
    // following move.
    EXPECT_EQ(code(press()), QEL::GUI_EVENT_PRESS);
    EXPECT_TRUE(panel->dragging);
    EXPECT_EQ(move(220, 200), nullptr);
    EXPECT_FLOAT_EQ(panel->transform->position.x, 200.0f);
    // A key press runs the pass but does not touch the left button.
    calm();
    keyDown(' ');
    EXPECT_EQ(root.rootWidget->onMouseDownTree(), nullptr);
}

TEST_F(PanelTest, ANinePartPanelIsNeverSmallerThanItsParts) {
    JC_GUI_PANEL9 given(4, nineNames());
    // Asked for 10 by 10, it grows to 32, two 16-pixel corners, leaving the centre 0 wide.
    given.setSize(10, 10);
    given.loadResources();
    EXPECT_EQ(given.type, QEL::GUI_TYPE_PANEL9);
    EXPECT_FALSE(given.movable);
    EXPECT_FLOAT_EQ(given.minimumWidth, 32.0f);
    EXPECT_FLOAT_EQ(given.getWidth(), 32.0f);
    EXPECT_FLOAT_EQ(given.getHeight(), 32.0f);
    EXPECT_FLOAT_EQ(given.parts[JC_GUI_PANEL9::TX_2_2]->width(), 0.0f);
    // Each axis is clamped on its own: the width goes back to 32 and the height of 500 is kept.
    given.setSize(5, 500);
    EXPECT_FLOAT_EQ(given.getWidth(), 32.0f);
    EXPECT_FLOAT_EQ(given.getHeight(), 500.0f);

    // With no size at all, the minimum still applies.
    JC_GUI_PANEL9 unsized(5, nineNames());
    unsized.loadResources();
    EXPECT_FLOAT_EQ(unsized.getWidth(), 32.0f);
    EXPECT_FLOAT_EQ(unsized.getHeight(), 32.0f);

    // Side edges lower than the corners: the corners still fit, the centre is never negative.
    JC_GUI_PANEL9 thin(6, nineNames("thin.png"));
    thin.setSize(10, 10);
    thin.loadResources();
    // The height comes from the 16-pixel corners, not the 4-pixel sides.
    EXPECT_FLOAT_EQ(thin.getHeight(), 32.0f);
    EXPECT_FLOAT_EQ(thin.parts[JC_GUI_PANEL9::TX_2_2]->height(), 0.0f);
}

TEST_F(PanelTest, TheNinePartsSurroundTheCentreAndRepeatTheirTextures) {
    JC_GUI_PANEL9 frame(4, nineNames());
    frame.setPosition(500.0f, 300.0f, 0.0f);
    frame.setSize(200, 100);
    frame.loadResources();
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(frame.parts[i]->transform->parent, frame.transform) << i;
    }
    // Each of the nine parts holds its own texture use: four corners, four edges, one centre.
    EXPECT_EQ(uses("corner.png"), 4);
    EXPECT_EQ(uses("edge.png"), 4);
    EXPECT_EQ(uses("centre.png"), 1);

    struct Expected {
        JC_GUI_PANEL9::Part part;
        float left, top, right, bottom;  // on screen
        std::uint32_t repeat;
        float uRight, vBottom;  // texture repeats: one texture pixel per pixel
    };
    // The 200 by 100 frame centred at 500, 300 spans 400 to 600 and 250 to 350; the edges take 200
    // - 32 = 168 across and 100 - 32 = 68 down, so the top edge repeats its 16-pixel texture 168 /
    // 16 = 10.5 times and the centre 168 / 32 = 5.25 times.
    const Expected table[] = {
        {JC_GUI_PANEL9::TX_1_1, 400, 250, 416, 266, 0, 1, 1},
        {JC_GUI_PANEL9::TX_1_2, 416, 250, 584, 266, 0x8000, 168.0f / 16, 1},
        {JC_GUI_PANEL9::TX_1_3, 584, 250, 600, 266, 0, 1, 1},
        {JC_GUI_PANEL9::TX_2_1, 400, 266, 416, 334, 0x10000, 1, 68.0f / 16},
        {JC_GUI_PANEL9::TX_2_2, 416, 266, 584, 334, 0x18000, 168.0f / 32, 68.0f / 32},
        {JC_GUI_PANEL9::TX_2_3, 584, 266, 600, 334, 0x10000, 1, 68.0f / 16},
        {JC_GUI_PANEL9::TX_3_1, 400, 334, 416, 350, 0, 1, 1},
        {JC_GUI_PANEL9::TX_3_2, 416, 334, 584, 350, 0x8000, 168.0f / 16, 1},
        {JC_GUI_PANEL9::TX_3_3, 584, 334, 600, 350, 0, 1, 1},
    };
    for (const Expected& e : table) {
        const QEL::JC_QUAD& part = *frame.parts[e.part];
        const QEL::JS_TRANSFORM world = part.transform->world();
        const float left = world.position.x - part.transform->pivot.x;
        const float top = world.position.y - part.transform->pivot.y;
        EXPECT_FLOAT_EQ(left, e.left) << e.part;
        EXPECT_FLOAT_EQ(top, e.top) << e.part;
        EXPECT_FLOAT_EQ(left + part.width(), e.right) << e.part;
        EXPECT_FLOAT_EQ(top + part.height(), e.bottom) << e.part;
        // Only these bits are compared: the corners have neither set, the top and bottom edges
        // one, the sides the other, and the centre both.
        EXPECT_EQ(part.renderState & 0x18000u, e.repeat) << e.part;
        EXPECT_FLOAT_EQ(part.vertexArray()[2].u, e.uRight) << e.part;
        EXPECT_FLOAT_EQ(part.vertexArray()[2].v, e.vBottom) << e.part;
    }

    frame.releaseResources();
    EXPECT_EQ(uses("corner.png"), 0);
    EXPECT_EQ(uses("centre.png"), 0);
    // Reloading computes the repeats again, so the centre's u returns to 168 / 32.
    frame.loadResources();
    EXPECT_EQ(uses("corner.png"), 4);
    EXPECT_FLOAT_EQ(frame.parts[JC_GUI_PANEL9::TX_2_2]->vertexArray()[2].u, 168.0f / 32);
}

TEST_F(PanelTest, ANinePartPanelAnswersOverTheWholeFrame) {
    // Movable is set by hand, since nine-part panels start fixed.
    auto* frame = static_cast<JC_GUI_PANEL9*>(root.rootWidget->addChild(new JC_GUI_PANEL9(4, nineNames())));
    frame->setPosition(500.0f, 300.0f, 0.0f);
    frame->setSize(200, 100);
    frame->movable = true;
    root.loadResources();

    // Hover covers the whole frame, and 595, 345 lies in the lower-right corner part.
    EXPECT_EQ(code(move(595, 345)), QEL::GUI_EVENT_ENTER);  // lower-right corner
    // Still inside, so no new event.
    EXPECT_EQ(move(596, 345), nullptr);
    EXPECT_EQ(code(move(605, 345)), QEL::GUI_EVENT_LEAVE);
    EXPECT_EQ(code(move(405, 255)), QEL::GUI_EVENT_ENTER);  // upper-left corner
    EXPECT_EQ(code(press()), QEL::GUI_EVENT_PRESS);
    // Pressed at 405, 255 with the panel at 500, 300, a move of 30 across and 10 down carries it
    // to 530, 310.
    EXPECT_EQ(code(move(435, 265)), QEL::GUI_EVENT_DRAG);
    EXPECT_FLOAT_EQ(frame->transform->position.x, 530.0f);
    EXPECT_FLOAT_EQ(frame->transform->position.y, 310.0f);
    EXPECT_EQ(code(release()), QEL::GUI_EVENT_CLICK);

    // A pointer that outruns the panel (off it before the panel follows) still drags it, and a
    // release there ends the drag without a click.
    EXPECT_EQ(code(press()), QEL::GUI_EVENT_PRESS);
    EXPECT_EQ(code(move(435, 200)), QEL::GUI_EVENT_DRAG);
    EXPECT_FALSE(frame->over);
    // The offset taken at this press, 265 - 310 = -45, puts the panel at 200 + 45 = 245.
    EXPECT_FLOAT_EQ(frame->transform->position.y, 245.0f);
    EXPECT_EQ(release(), nullptr);
    EXPECT_FALSE(frame->dragging);
    EXPECT_EQ(code(move(440, 200)), QEL::GUI_EVENT_ENTER);  // over the moved panel, not dragging it
    EXPECT_FLOAT_EQ(frame->transform->position.x, 530.0f);

    // Drawn whole even when hidden, top left first.
    frame->visible = false;
    ASSERT_EQ(renderer.beginFrame(), 1);
    frame->draw();
    // One draw call for each of the nine parts.
    EXPECT_EQ(renderer.drawCalls(), 9);
}

}  // namespace
