// The check-mode switch over the content the build ships: its document passes the real loaders,
// the widget with ID 0 is the switch, its pictures exist, its label shows its key's text, and the
// drawn switch rings the filled square while the fill tool is on and the cross once it is off.

#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "game/play/hud_controls.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

using test::Rgb;

class ShippedCheckMode : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::appSettings();  // made on first use, which clears the engine objects: before they are set
        ASSERT_TRUE(built_.enter("data/share/main/gameplay/check_mode.xml"));
        ASSERT_NO_FATAL_FAILURE(screen_.open("check mode", 1024, 768));
        QEL::gEngineCallbacks.renderer = screen_.renderer();
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        for (const char* group : {"data/share/main/gameplay", "data/share/image/board", "data/share/font", "data/en"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        gameplayMap_.loadXml(repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        pugi::xml_document* strings = repository_.find("data/en strings.xml")->getXml();
        ASSERT_NE(strings, nullptr);
        strings_.load(strings->document_element().child("Worksheet").child("Table").child("Row"));
        links_.events = &events_;
        links_.gameplay = &gameplayMap_;
        links_.strings = &strings_;
        ready_ = true;
    }

    void TearDown() override {
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        screen_.close();
        built_.leave();
    }

    // Draws the control into a fresh frame and reads it back.
    void drawFrame(gcControl_Base& control) {
        ASSERT_EQ(screen_.renderer()->beginFrame(), 1);
        control.draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        screen_.renderer()->endFrame();
    }

    static int sum(const Rgb& c) { return c.r + c.g + c.b; }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_REPOSITORY repository_;
    QEL::JC_INPUT input_;
    QEL::gEventManager events_;
    JCPropertyMap gameplayMap_;
    JCStringTable strings_;
    gcGameplayLinks links_;
    bool ready_ = false;
};

TEST_F(ShippedCheckMode, TheSwitchLoadsAndShowsTheTool) {
    gcControl_CheckMode control(links_);
    ASSERT_TRUE(control.load());
    // The label over the switch shows its key's text.
    auto* label = dynamic_cast<QEL::JC_GUI_WLABEL*>(control.gui.rootWidget->findById(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, L"Left button");
    auto* toggle = dynamic_cast<QEL::JC_GUI_CHECKBOX_IOS*>(control.checkbox);
    ASSERT_NE(toggle, nullptr);
    control.loadResources();
    ASSERT_NE(toggle->panelQuad, nullptr);
    EXPECT_NE(toggle->panelQuad->texture, screen_.renderer()->defaultTexture());
    EXPECT_NE(toggle->knobQuad->texture, screen_.renderer()->defaultTexture());

    // The switch stands in the HUD column, right of the largest board's frame and clear of the
    // error panel above it.
    const QEL::JS_VECTOR3 centre = toggle->transform->position;
    EXPECT_GT(centre.x - 48.0f, 860.0f);
    EXPECT_LT(centre.x + 48.0f, 1024.0f);
    EXPECT_GT(centre.y - 22.0f, 400.0f);

    // The filled square on the left of the track, the cross on the right; the ring follows.
    const float squareX = centre.x - 26.0f;
    const float crossX = centre.x + 26.0f;
    drawFrame(control);
    EXPECT_LT(sum(screen_.at(static_cast<int>(squareX), static_cast<int>(centre.y))), 150) << "ink square";
    const Rgb ringLeft = screen_.at(static_cast<int>(squareX), static_cast<int>(centre.y - 19.0f));
    EXPECT_GT(ringLeft.r, ringLeft.b + 40) << "the ring around the square";

    control.setTool(false, false);
    drawFrame(control);
    const Rgb ringRight = screen_.at(static_cast<int>(crossX), static_cast<int>(centre.y - 19.0f));
    EXPECT_GT(ringRight.r, ringRight.b + 40) << "the ring around the cross";
    control.releaseResources();
}

}  // namespace
