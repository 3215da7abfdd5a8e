#pragma once
// Fixture of the tests of the quad-drawn widgets: the drawing fixture of the sprite tests (a
// temporary Resources group, a real repository, a real renderer on an offscreen window), an input
// state whose key table and mouse point the tests write, and a widget tree to run the passes on.

#include "../graphics/sprite_fixture.h"
#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/ui/widget.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quad_widget_fixture {

// A glyph page for the text widgets: "a", "b", "c" 6 wide advancing 8, "W" advancing 20, "|" 2 wide
// advancing 2 and "?" advancing 7, on a 64 x 16 page.
inline constexpr const char* kFont = R"(<font>
  <common lineHeight="12" base="10" scaleW="64" scaleH="16" pages="1"/>
  <chars>
    <char id="97" x="0" y="0" width="6" height="10" xoffset="0" yoffset="0" xadvance="8"/>
    <char id="98" x="8" y="0" width="6" height="10" xoffset="0" yoffset="0" xadvance="8"/>
    <char id="99" x="16" y="0" width="6" height="10" xoffset="0" yoffset="0" xadvance="8"/>
    <char id="87" x="24" y="0" width="18" height="10" xoffset="1" yoffset="0" xadvance="20"/>
    <char id="124" x="44" y="0" width="2" height="10" xoffset="0" yoffset="0" xadvance="2"/>
    <char id="63" x="48" y="0" width="6" height="10" xoffset="0" yoffset="0" xadvance="7"/>
  </chars>
</font>)";

// The code of a pass result; 0 for no event.
inline std::int32_t codeOf(const QEL::JS_GUI_EVENT* event) { return event != nullptr ? event->code : 0; }

class WidgetFixture : public sprite_fixture::DrawingFixture {
protected:
    static constexpr std::int32_t kLeftButton = 1;

    void SetUp() override {
        DrawingFixture::SetUp();
        savedFrameTime_ = QEL::gEngineCallbacks.frameTime;
    }
    void TearDown() override {
        QEL::gEngineCallbacks.frameTime = savedFrameTime_;
        DrawingFixture::TearDown();
    }

    // Adds a top-level widget (the tree owns it).
    template <class Widget>
    Widget* add(Widget* widget) {
        root.rootWidget->addChild(widget);
        return widget;
    }

    // The mouse-move pass with the pointer at the point.
    std::int32_t moveTo(int x, int y) {
        input.mousePoint = {x, y};
        return codeOf(root.rootWidget->onMouseMoveTree());
    }
    // A key or button press and its release, each with its pass (only the pressed entry is set).
    std::int32_t press(std::int32_t key = kLeftButton) {
        input.keys[key] = 1;
        const std::int32_t code = codeOf(root.rootWidget->onMouseDownTree());
        input.age();
        return code;
    }
    std::int32_t release(std::int32_t key = kLeftButton) {
        input.keys[key] = -1;
        const std::int32_t code = codeOf(root.rootWidget->onMouseUpTree());
        input.age();
        return code;
    }
    // Update passes of the frame time each.
    void tick(float seconds, int times = 1) {
        QEL::gEngineCallbacks.frameTime = seconds;
        for (int i = 0; i < times; ++i) {
            root.rootWidget->updateTree();
        }
    }

    // Draws the tree into a fresh frame (left open so that pixel() reads it).
    void drawFrame() {
        ASSERT_EQ(renderer_->beginFrame(), 1);  // cleared to black
        root.rebuildDrawLists();
        root.draw();
    }
    void endFrame() { renderer_->endFrame(); }

    QEL::JC_INPUT input;
    QEL::JC_GUI_ROOT root;

private:
    float savedFrameTime_ = 0.0f;
};

}  // namespace quad_widget_fixture
