// The HUD over the content the build ships. The check-mode switch: its document passes the real
// loaders, the widget with ID 0 is the switch, its pictures exist, its label shows its key's text,
// and the drawn switch rings the filled square while the fill tool is on and the cross once it is
// off. The four buttons and the reset button's feedback window: below.

#include "shipped_fixture.h"

#include "engine/core/engine.h"
#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "engine/platform/input.h"
#include "engine/resources/repository.h"
#include "engine/resources/string_table.h"
#include "engine/ui/checkbox.h"
#include "engine/ui/label.h"
#include "engine/ui/button.h"
#include "engine/ui/window.h"
#include "engine/ui/window_manager.h"
#include "game/screens/window_factory.h"
#include "game/play/hud_buttons.h"
#include "game/play/hud_controls.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

using test::Rgb;

int sum(const Rgb& c) { return c.r + c.g + c.b; }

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

// ------------------------------------------------------------------------------- the HUD buttons

// The puzzle screen as the game sets it up over the shipped content, with the largest shipped
// board: every HUD control loads through the real loaders, stands in the HUD column clear of the
// board, its clues and each other, and the screen is written to the build tree
// (screens/puzzle_hud.png) for a person to look at. The reset button's feedback window loads from
// its shipped file.
class ShippedHud : public fixture::ShippedPuzzleTest {
protected:
    // A rectangle on the screen: left, top, right, bottom.
    struct Box {
        std::string name;
        float left, top, right, bottom;
        bool overlaps(const Box& other) const {
            return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
        }
    };

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("pack05")); }

    static Box around(const std::string& name, const QEL::JS_TRANSFORM& transform, float width, float height) {
        const QEL::JS_TRANSFORM placed = transform.world();
        const float x = placed.position.x;
        const float y = placed.position.y;
        return {name, x - width / 2.0f, y - height / 2.0f, x + width / 2.0f, y + height / 2.0f};
    }
};

TEST_F(ShippedHud, TheButtonsStandInTheHudColumnClearOfTheBoard) {
    ASSERT_TRUE(gameplay_->loadLevel("pack05 12_autumn_moon.xml"));
    gameplay_->loadResources();
    auto* set = dynamic_cast<gcControlSet*>(gameplay_->controls());
    ASSERT_NE(set, nullptr);
    auto* hint = dynamic_cast<gcControl_ButtonHint*>(set->control(1));
    auto* pause = dynamic_cast<gcControl_ButtonPause*>(set->control(2));
    auto* store = dynamic_cast<gcControl_ButtonStore*>(set->control(3));
    auto* reset = dynamic_cast<gcControl_ButtonResetSelection*>(set->control(4));
    ASSERT_TRUE(hint != nullptr && pause != nullptr && store != nullptr && reset != nullptr);
    ASSERT_NE(pause->button, nullptr);
    ASSERT_NE(store->button, nullptr);
    EXPECT_TRUE(reset->present);

    // Every picture is there: the counter is one 64 x 64 cell of a two-row sheet (0 to 9), the
    // buttons show one frame of 64 x 64.
    EXPECT_TRUE(hint->digit.hasTexture());
    EXPECT_TRUE(hint->hintImage.hasTexture());
    EXPECT_TRUE(reset->sprite.hasTexture());
    ASSERT_NE(reset->background, nullptr);
    EXPECT_TRUE(reset->background->hasTexture());
    EXPECT_EQ(hint->rows, 2);
    EXPECT_FLOAT_EQ(hint->digit.width(), 64.0f);
    EXPECT_FLOAT_EQ(hint->digit.height(), 64.0f);
    for (const QEL::JC_GUI_BUTTON5* button : {pause->button, store->button}) {
        ASSERT_NE(button->quad, nullptr);
        EXPECT_NE(button->quad->texture, screen_.renderer()->defaultTexture());
        EXPECT_FLOAT_EQ(button->quad->width(), 64.0f);
        EXPECT_FLOAT_EQ(button->quad->height(), 64.0f);
    }
    EXPECT_EQ(hint->count, 2);  // the profile's "hint_start"
    EXPECT_NE(reset->beginColor, reset->midColor);
    EXPECT_NE(reset->midColor, reset->endColor);

    // The board with its frame and its clue strips on the left and above (160 each).
    const gcBoardSettings& board = gameplay_->settings();
    const float frame = 16.0f;
    const Box boardBox{"board", board.originX - 160.0f - frame, board.originY - 160.0f - frame,
                       board.originX + static_cast<float>(board.boardWidth) + frame,
                       board.originY + static_cast<float>(board.boardHeight) + frame};
    QEL::JS_TRANSFORM hiddenDigit = *hint->digit.transform;
    hiddenDigit.position.y = hint->hidden.y;
    const auto* toggle = dynamic_cast<const QEL::JC_GUI_OBJECT*>(set->checkMode()->checkbox);
    ASSERT_NE(toggle, nullptr);
    const std::vector<Box> hud = {
        around("pause", *pause->button->transform, 64.0f, 64.0f),
        around("lamp", *hint->hintImage.transform, 40.0f, 40.0f),
        around("counter", *hint->digit.transform, 64.0f, 64.0f),
        around("dipped counter", hiddenDigit, 64.0f, 64.0f),
        around("reset", *reset->sprite.transform, 64.0f, 64.0f),
        around("switch", *toggle->transform, 96.0f, 44.0f),
    };
    for (const Box& box : hud) {
        EXPECT_FALSE(box.overlaps(boardBox)) << box.name;
        EXPECT_GE(box.left, 32.0f) << box.name;
        EXPECT_LE(box.right, 1024.0f - 32.0f) << box.name;
        EXPECT_GE(box.top, 32.0f) << box.name;
        EXPECT_LE(box.bottom, 768.0f - 32.0f) << box.name;
    }
    // Apart from the counter and its own dip, nothing stands on another; the store takes the
    // counter's place.
    for (std::size_t i = 0; i < hud.size(); ++i) {
        for (std::size_t j = i + 1; j < hud.size(); ++j) {
            if (hud[i].name.find("counter") == std::string::npos || hud[j].name.find("counter") == std::string::npos) {
                EXPECT_FALSE(hud[i].overlaps(hud[j])) << hud[i].name << " and " << hud[j].name;
            }
        }
    }
    const Box storeBox = around("store", *store->button->transform, 64.0f, 64.0f);
    EXPECT_FLOAT_EQ(storeBox.left, hud[2].left);

    // The screen with a selection running (the reset button armed), written for a person to look
    // at; then the same without hints, the store in the counter's place.
    tick(60);
    pointAt(2, 2);
    gameplay_->onMouseMove();
    input_.keys[1] = 1;
    gameplay_->onMouseDown(1);
    EXPECT_EQ(gameplay_->board().selection().size(), 1u);
    tick(30);
    EXPECT_EQ(reset->sprite.vertexArray()[0].color, reset->midColor);
    ASSERT_NO_FATAL_FAILURE(drawFrame());
    ASSERT_NO_FATAL_FAILURE(writeFrame("screens/puzzle_hud.png"));
    // The counter shows its digit in ink at its centre.
    const QEL::JS_TRANSFORM counter = hint->digit.transform->world();
    const test::Rgb digit = at(counter.position.x, counter.position.y);
    EXPECT_LT(sum(digit), 200) << digit;

    input_.keys[1] = 0;
    gameplay_->runCommand("control::reset_selection::reset");
    set->setHintCount(0);
    tick(60);
    EXPECT_FLOAT_EQ(store->button->transform->position.y, store->shown.y);
    ASSERT_NO_FATAL_FAILURE(drawFrame());
    ASSERT_NO_FATAL_FAILURE(writeFrame("screens/puzzle_hud_no_hints.png"));
}

TEST_F(ShippedHud, AClickOnTheCounterUsesAHintAndThePauseButtonAsksForThePauseMenu) {
    ASSERT_TRUE(gameplay_->loadLevel("pack05 12_autumn_moon.xml"));
    gameplay_->loadResources();
    auto* set = dynamic_cast<gcControlSet*>(gameplay_->controls());
    ASSERT_NE(set, nullptr);
    auto* hint = dynamic_cast<gcControl_ButtonHint*>(set->control(1));
    auto* pause = dynamic_cast<gcControl_ButtonPause*>(set->control(2));
    ASSERT_TRUE(hint != nullptr && pause != nullptr);
    auto clickAt = [&](const QEL::JS_TRANSFORM& transform) {
        const QEL::JS_TRANSFORM placed = transform.world();
        input_.mousePoint = {static_cast<std::int32_t>(placed.position.x), static_cast<std::int32_t>(placed.position.y)};
        gameplay_->onMouseMove();
        input_.keys[1] = 1;
        const std::int32_t down = gameplay_->onMouseDown(1);
        input_.keys[1] = -1;
        gameplay_->onMouseUp(1);
        input_.keys[1] = 0;
        return down;
    };
    tick(30);
    ASSERT_EQ(gameplay_->result().hints, 2);

    // The counter dips, the hint flies once it has arrived, and the counter comes back with 1.
    EXPECT_EQ(clickAt(*hint->digit.transform), QEL::RESULT_STOP);
    EXPECT_TRUE(gameplay_->board().selection().size() <= 1u);
    tick(30);
    EXPECT_EQ(gameplay_->result().hints, 1);
    EXPECT_EQ(gameplay_->result().hintsUsed, 1);
    EXPECT_EQ(gameplay_->effects().size(), 1u);
    EXPECT_EQ(hint->count, 1);
    tick(120);  // the hint lands
    EXPECT_EQ(gameplay_->board().cells(gcProcess::SOLVED).size(), 1u);

    EXPECT_EQ(clickAt(*pause->button->transform), QEL::RESULT_STOP);
    EXPECT_EQ(commands_, (std::vector<std::string>{"windows::open::GP_Menu"}));
}

TEST_F(ShippedHud, TheResetFeedbackWindowLoadsFromItsFile) {
    JCWindowManager windows(&strings_);
    windows.defaultCreator = &createWindowFromXml;
    JCWindow* feedback = windows.loadWindow("data/share/main/windows gp_feedback_reset.xml");
    ASSERT_NE(feedback, nullptr);
    EXPECT_FALSE(feedback->modal);
    EXPECT_EQ(feedback->layer, 60u);
    EXPECT_EQ(feedback->openType, SH_FADE);
    EXPECT_GT(feedback->hideDelay, 1.0f);  // readable before it fades away
    auto* label = dynamic_cast<QEL::JC_GUI_WLABEL*>(feedback->gui->rootWidget->findById(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, L"Start a selection\non the board first.");
    auto* card = dynamic_cast<QEL::JC_GUI_IMAGE*>(feedback->gui->rootWidget->findById(1));
    ASSERT_NE(card, nullptr);
    feedback->activate();
    EXPECT_TRUE(card->animation->hasTexture());

    // Drawn over the puzzle screen, shown in full, for a person to look at.
    ASSERT_TRUE(gameplay_->loadLevel("pack05 12_autumn_moon.xml"));
    gameplay_->loadResources();
    windows.show(feedback->name, true);
    windows.update();
    ASSERT_NO_FATAL_FAILURE(drawFrame([&] { windows.draw(); }));
    ASSERT_NO_FATAL_FAILURE(writeFrame("screens/puzzle_hud_feedback.png"));
    feedback->deactivate();
}

}  // namespace
