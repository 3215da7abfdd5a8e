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
#include "game/app/window_factory.h"
#include "game/play/ambient_frame.h"
#include "game/play/clues.h"
#include "game/play/hud_buttons.h"
#include "game/play/hud_controls.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include "engine/os/files.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

using test::Rgb;

int sum(const Rgb& c) { return c.r + c.g + c.b; }

// A widget of the check-mode control's tree (the switch and the HUD's captions) by its ID.
template <typename Widget>
Widget* findWidget(gcControlSet& set, std::int32_t id) {
    gcControl_CheckMode* control = set.checkMode();
    return control != nullptr ? dynamic_cast<Widget*>(control->gui.rootWidget->findById(id)) : nullptr;
}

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

    // What the HUD column shows, each in the box it covers: the buttons, the counter (also dipped),
    // the switch, the coin and the score beside it, the error panel and its caption.
    std::vector<Box> hudBoxes(gcControlSet& set) {
        auto* hint = dynamic_cast<gcControl_ButtonHint*>(set.control(1));
        auto* pause = dynamic_cast<gcControl_ButtonPause*>(set.control(2));
        auto* reset = dynamic_cast<gcControl_ButtonResetSelection*>(set.control(4));
        const auto* toggle = dynamic_cast<const QEL::JC_GUI_OBJECT*>(set.checkMode()->checkbox);
        auto* coin = findWidget<QEL::JC_GUI_IMAGE>(set, 2);
        auto* caption = findWidget<QEL::JC_GUI_WLABEL>(set, 3);
        EXPECT_TRUE(hint != nullptr && pause != nullptr && reset != nullptr && toggle != nullptr && coin != nullptr &&
                    caption != nullptr);
        if (hint == nullptr || pause == nullptr || reset == nullptr || toggle == nullptr || coin == nullptr ||
            caption == nullptr) {
            return {};
        }
        QEL::JS_TRANSFORM hiddenDigit = *hint->digit.transform;
        hiddenDigit.position.y = hint->hidden.y;
        const gcAmbientView& view = static_cast<gcAmbientFrame*>(gameplay_->frame())->view;
        QEL::JS_TRANSFORM score;
        score.position = {static_cast<float>(view.score.pos.a), static_cast<float>(view.score.pos.b), 0.0f};
        QEL::JC_WFONT* scoreFont = view.score.style.font;
        const QEL::G_ANIMATION& slots = view.errorPanel.background;
        return {
            around("pause", *pause->button->transform, 64.0f, 64.0f),
            around("lamp", *hint->hintImage.transform, 40.0f, 40.0f),
            around("counter", *hint->digit.transform, 64.0f, 64.0f),
            around("dipped counter", hiddenDigit, 64.0f, 64.0f),
            around("reset", *reset->sprite.transform, 64.0f, 64.0f),
            around("switch", *toggle->transform, 96.0f, 44.0f),
            around("coin", *coin->transform, 32.0f, 32.0f),
            around("score", score, static_cast<float>(scoreFont->lineWidth(L"999")),
                   static_cast<float>(scoreFont->lineHeight())),
            around("error panel", *slots.transform, slots.width(), slots.height()),
            around("mistakes caption", *caption->transform, static_cast<float>(caption->font.lineWidth(L"Mistakes")),
                   static_cast<float>(caption->font.lineHeight())),
        };
    }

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

    const std::vector<Box> hud = hudBoxes(*set);
    for (const Box& box : hud) {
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
    // The captions read: the coin stands by the score, "Mistakes" over the error panel.
    auto* caption = findWidget<QEL::JC_GUI_WLABEL>(*set, 3);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, L"Mistakes");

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
    // A gold coin by the score.
    const QEL::JS_TRANSFORM coin = findWidget<QEL::JC_GUI_IMAGE>(*set, 2)->transform->world();
    const test::Rgb gold = at(coin.position.x, coin.position.y - 8.0f);
    EXPECT_GT(gold.r, gold.b + 60) << gold;
    // The pause button glows only under the pointer: paper just outside its disc, then vermilion.
    const QEL::JS_TRANSFORM pauseAt = pause->button->transform->world();
    const float haloY = pauseAt.position.y - 31.0f;
    const test::Rgb calm = at(pauseAt.position.x, haloY);
    EXPECT_LT(calm.r, calm.b + 30) << calm;
    input_.mousePoint = {static_cast<std::int32_t>(pauseAt.position.x), static_cast<std::int32_t>(pauseAt.position.y)};
    gameplay_->onMouseMove();
    tick(1);
    ASSERT_NO_FATAL_FAILURE(drawFrame());
    ASSERT_NO_FATAL_FAILURE(writeFrame("screens/puzzle_hud_pause_hover.png"));
    const test::Rgb glow = at(pauseAt.position.x, haloY);
    EXPECT_GT(glow.r, glow.b + 30) << glow;

    input_.keys[1] = 0;
    gameplay_->runCommand("control::reset_selection::reset");
    set->setHintCount(0);
    tick(60);
    EXPECT_FLOAT_EQ(store->button->transform->position.y, store->shown.y);
    ASSERT_NO_FATAL_FAILURE(drawFrame());
    ASSERT_NO_FATAL_FAILURE(writeFrame("screens/puzzle_hud_no_hints.png"));
}

// Every level that ships, as the puzzle screen lays it out. The board takes the largest cell size
// its clues allow: the largest there is (64), or four fifths of the play area (the screen left of
// the HUD column, 820 x 720) across or down. Board and strips stay on the screen, the board 32
// pixels clear of its edges, and clear of the HUD column; every clue number lies inside its strip,
// and the dash under a satisfied column clue keeps 4 pixels clear of the number below it and of
// the board's edge.
TEST_F(ShippedHud, EveryShippedBoardFillsThePlayAreaClearOfTheHud) {
    const char* source = std::getenv("QUELMAR_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "QUELMAR_SOURCE_DIR is not set (ctest sets it)";
    const std::filesystem::path packs = std::filesystem::path(source) / "assets" / "levels" / "packs";
    auto* set = dynamic_cast<gcControlSet*>(gameplay_->controls());
    ASSERT_NE(set, nullptr);
    std::vector<Box> hud;
    std::set<std::int32_t> cellSizes;
    int levels = 0;
    for (const std::string& pack : os::listFolders(packs.string())) {
        repository_.load(pack.c_str());
        for (const std::string& file : os::listFiles((packs / pack).string())) {
            if (file == "pack.txt" || std::filesystem::path(file).extension() != ".txt") {
                continue;
            }
            const std::string level = pack + " " + std::filesystem::path(file).stem().string() + ".xml";
            SCOPED_TRACE(level);
            gameplay_->releaseResources();
            ASSERT_TRUE(gameplay_->loadLevel(level));
            gameplay_->loadResources();
            if (hud.empty()) {
                hud = hudBoxes(*set);
                ASSERT_FALSE(hud.empty());
            }
            ++levels;
            const gcBoardSettings& board = gameplay_->settings();
            const gcAmbientView& view = static_cast<gcAmbientFrame*>(gameplay_->frame())->view;
            cellSizes.insert(board.cellWidth);
            const float left = board.frameLeft;
            const float top = board.frameTop;
            const float right = left + static_cast<float>(board.boardWidth);
            const float bottom = top + static_cast<float>(board.boardHeight);
            const float leftStrip = view.leftEar.background.height();
            const float upStrip = view.upEar.background.height();
            const float across = (leftStrip + static_cast<float>(board.boardWidth)) / 820.0f;
            const float down = (upStrip + static_cast<float>(board.boardHeight)) / 720.0f;
            EXPECT_TRUE(board.cellWidth == 64 || std::max(across, down) >= 0.8f)
                << board.cellWidth << " px cells fill " << across << " across, " << down << " down";

            EXPECT_GE(left, 32.0f);
            EXPECT_GE(top, 32.0f);
            EXPECT_LE(bottom, 768.0f - 32.0f);
            EXPECT_GE(left - leftStrip, 0.0f);
            EXPECT_GE(top - upStrip, 0.0f);
            const std::vector<Box> drawn = {{"board and frame", left - 12.0f, top - 12.0f, right + 12.0f, bottom + 12.0f},
                                            {"row clues", left - leftStrip, top, left, bottom},
                                            {"column clues", left, top - upStrip, right, top}};
            for (const Box& box : hud) {
                for (const Box& part : drawn) {
                    EXPECT_FALSE(box.overlaps(part)) << box.name << " and " << part.name;
                }
            }

            // The clue panels as the board reads them for this level.
            QEL::gEventManager events;
            gcClues clues(events, &gameplayMap_, &fonts_);
            ASSERT_TRUE(clues.loadNumbers(board));
            clues.computeRuns(gameplay_->board().cells(gcProcess::ALL), board.columns, board.rows);
            clues.layout();
            clues.loadResources();
            for (gcNumbersPanel* panel : {&clues.leftPanel(), &clues.upPanel()}) {
                const bool rows = panel == &clues.leftPanel();
                const Box& strip = drawn[rows ? 1 : 2];
                const QEL::JC_WFONT* font = panel->font();
                ASSERT_NE(font, nullptr) << panel->fontName();
                // The digits' ink above and below the centre a number is printed at.
                float inkTop = 1e9f;
                float inkBottom = -1e9f;
                for (wchar_t digit = L'0'; digit <= L'9'; ++digit) {
                    const QEL::JS_WGLYPH* glyph = font->glyph(digit);
                    ASSERT_NE(glyph, nullptr);
                    const float lineTop = -static_cast<float>(font->lineHeight() / 2);
                    inkTop = std::min(inkTop, lineTop + static_cast<float>(glyph->yOffset));
                    inkBottom = std::max(inkBottom, lineTop + static_cast<float>(glyph->yOffset + glyph->height));
                }
                // The dash's stroke is the middle third of its picture.
                const float dashHalf = panel->markTemplate().height() / 6.0f + 0.5f;
                float belowTop = 0.0f;  // the ink top of the number below in the same column
                std::int32_t line = -1;
                panel->forEachPlace([&](const gcClueNumber& clue, float x, float y) {
                    const float width = static_cast<float>(font->lineWidth(std::to_wstring(clue.length).c_str()));
                    const Box number{"number", x - width / 2.0f, y + inkTop, x + width / 2.0f, y + inkBottom};
                    EXPECT_TRUE(number.left >= strip.left && number.right <= strip.right && number.top >= strip.top &&
                                number.bottom <= strip.bottom)
                        << (rows ? "row" : "column") << " clue " << clue.length << " at " << x << " " << y;
                    if (rows) {
                        return;
                    }
                    const float dashBottom = clue.mark.transform->position.y + dashHalf;
                    const std::int32_t column = clue.segment.start.column;
                    const float clear = column == line ? belowTop - dashBottom : top - dashBottom;
                    EXPECT_GE(clear, 4.0f) << "the dash under the column clue " << clue.length << " at " << x << " "
                                           << y;
                    line = column;
                    belowTop = number.top;
                });
            }
            clues.releaseResources();
            clues.clear();
        }
    }
    EXPECT_GE(levels, 63);
    // Small boards take large cells, the largest take 32.
    EXPECT_EQ(*cellSizes.rbegin(), 64);
    EXPECT_EQ(*cellSizes.begin(), 32);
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
    // The card stands between the hint counter and the reset button, clear of both and of the switch.
    auto* set = dynamic_cast<gcControlSet*>(gameplay_->controls());
    ASSERT_NE(set, nullptr);
    const Box cardBox = around("card", *card->transform, card->getWidth(), card->getHeight());
    for (const Box& box : hudBoxes(*set)) {
        if (box.name == "counter" || box.name == "lamp" || box.name == "switch") {
            EXPECT_FALSE(cardBox.overlaps(box)) << box.name;
        }
    }
    windows.show(feedback->name, true);
    windows.update();
    ASSERT_NO_FATAL_FAILURE(drawFrame([&] { windows.draw(); }));
    ASSERT_NO_FATAL_FAILURE(writeFrame("screens/puzzle_hud_feedback.png"));
    feedback->deactivate();
}

}  // namespace
