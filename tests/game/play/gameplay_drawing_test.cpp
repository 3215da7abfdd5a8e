// The puzzle screen over the content the build ships, drawn by the real renderer in an offscreen
// window: a shipped level of the first pack loads through the gameplay map with its frame view
// and clue panels, a run is played through the input calls, a hint flies, and the frame is read back and written to the build tree
// (gameplay_frame.png) for a person to look at.

#include "gameplay_fixture.h"

#include "engine/graphics/font_library.h"
#include "engine/os/image.h"
#include "engine/os/window.h"
#include "engine/platform/renderer.h"
#include "game/play/ambient_frame.h"
#include "game/play/puzzle_screen.h"
#include "support/built_resources.h"
#include "support/offscreen_renderer.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using test::Rgb;

class ShippedGameplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's settings record clears the engine objects when it is first made: make it now.
        QEL::appSettings();
        ASSERT_TRUE(built_.enter("data/share/main/gameplay/gameplay.xml"));
        ASSERT_NO_FATAL_FAILURE(screen_.open("puzzle screen", 1024, 768));
        renderer_ = screen_.renderer();
        QEL::gEngineCallbacks.renderer = renderer_;
        QEL::gEngineObjects.repository = &repository_;
        QEL::gEngineCallbacks.frameTime = 1.0f / 60.0f;
        for (const char* group : {"pack01", "pack01/main", "data/share/image/board", "data/share/image/backgrounds",
                                  "data/share/main/gameplay", "data/share/font"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        // The gameplay map and the pack's properties, as the application context and the pack
        // list read them.
        gameplayMap_.loadXml(repository_.find("data/share/main/gameplay gameplay.xml")->getXml()->first_child());
        progress_.pack.loadXml(repository_.find("pack01/main pack.xml")->getXml()->first_child().child("property"));
        ASSERT_TRUE(fonts_.load("data/share/font fonts.xml"));

        gcGameplayLinks links;
        links.events = &events_;
        links.edition = &edition_;
        links.gameplay = &gameplayMap_;
        links.fonts = &fonts_;
        links.currentPlayer = [this]() -> gcGameplayPlayer* { return &player_; };
        links.progress = &progress_;
        links.screens = &screens_;
        gameplay_ = makePuzzleScreen(links);
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            gameplay_->releaseResources();
            gameplay_.reset();
            fonts_.releaseTextures();
        }
        QEL::gEngineObjects.repository = nullptr;
        QEL::gEngineCallbacks.renderer = nullptr;
        QEL::gEngineCallbacks.frameTime = 0.0f;
        screen_.close();
        built_.leave();
    }

    void pointAt(std::int32_t column, std::int32_t row) {
        const QEL::JS_VECTOR2 centre = gameplay_->settings().cellCentre(column, row);
        input_.mousePoint = {static_cast<std::int32_t>(centre.x), static_cast<std::int32_t>(centre.y)};
    }

    // A press and release of the button where the pointer is.
    void click(std::int32_t button) {
        input_.keys[button] = 1;
        gameplay_->onMouseDown(button);
        input_.keys[button] = -1;
        gameplay_->onMouseUp(button);
        input_.keys[button] = 0;
    }

    void tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            gameplay_->update();
            events_.dispatchQueued();
        }
    }

    // Draws one frame and reads it back.
    void drawFrame() {
        ASSERT_EQ(renderer_->beginFrame(), 1);
        gameplay_->draw();
        ASSERT_NO_FATAL_FAILURE(screen_.capture());
        renderer_->endFrame();
    }

    Rgb at(float x, float y) const { return screen_.at(static_cast<int>(x), static_cast<int>(y)); }

    test::BuiltResources built_;
    test::OffscreenRenderer screen_;
    QEL::JC_RENDERER* renderer_ = nullptr;
    QEL::JC_INPUT input_;
    QEL::JC_REPOSITORY repository_;
    QEL::gEventManager events_;
    JCPropertyMap edition_;
    JCPropertyMap gameplayMap_;
    JCFontLibrary fonts_;
    fixture::FakePlayer player_;
    fixture::FakeProgress progress_;
    fixture::FakeScreens screens_;
    std::unique_ptr<gcGameplay> gameplay_;
    bool ready_ = false;
};

TEST_F(ShippedGameplay, ALevelLoadsPlaysARunAndDraws) {
    ASSERT_TRUE(gameplay_->loadLevel("pack01 01_leaf.xml"));
    gameplay_->loadResources();
    ASSERT_TRUE(gameplay_->background().hasTexture());
    EXPECT_EQ(gameplay_->defaults().sunimeOne, 1);  // the shipped rules
    EXPECT_EQ(gameplay_->defaults().maxHints, 4);

    // The first filled run of the picture: along the first row that has a filled cell.
    gcProcess& board = gameplay_->board();
    const gcBoardSettings& settings = gameplay_->settings();
    gcCellPos from{-1, -1};
    gcCellPos to{-1, -1};
    for (std::int32_t row = 0; row < settings.rows && from.row < 0; ++row) {
        for (std::int32_t column = 0; column < settings.columns; ++column) {
            if (board.cellAt(column, row)->type == GEElement::FILLED) {
                if (from.row < 0) {
                    from = {column, row};
                }
                to = {column, row};
            } else if (from.row >= 0) {
                break;
            }
        }
    }
    ASSERT_GE(from.row, 0);
    pointAt(from.column, from.row);
    input_.keys[1] = 1;
    gameplay_->onMouseDown(1);
    pointAt(to.column, to.row);
    input_.keys[1] = 2;
    gameplay_->onMouseMove();
    input_.keys[1] = -1;
    gameplay_->onMouseUp(1);
    input_.keys[1] = 0;
    tick(120);  // the whole run opens and its animations end
    const std::int32_t length = to.column - from.column + 1;
    EXPECT_EQ(board.cells(gcProcess::SOLVED).size(), static_cast<std::size_t>(length));
    EXPECT_EQ(gameplay_->result().levelMoney, length);
    EXPECT_EQ(gameplay_->result().errors, 0);

    // A cross on a cell of the row below, claimed with the right button, then a selection left
    // open over the last row.
    std::int32_t emptyColumn = 0;
    while (board.cellAt(emptyColumn, from.row + 1)->type == GEElement::FILLED) {
        ++emptyColumn;
    }
    pointAt(emptyColumn, from.row + 1);
    click(2);
    tick(60);
    pointAt(0, settings.rows - 1);
    input_.keys[1] = 1;
    gameplay_->onMouseDown(1);
    pointAt(3, settings.rows - 1);
    input_.keys[1] = 2;
    gameplay_->onMouseMove();
    ASSERT_EQ(board.selection().size(), 4u);
    // A hint on its way to its cell.
    gameplay_->useHint();
    ASSERT_EQ(gameplay_->effects().size(), 1u);
    tick(12);

    drawFrame();
    const fs::path picture = built_.folder() / "gameplay_frame.png";
    ASSERT_TRUE(os::writePng(picture.string(), screen_.image())) << picture;

    // The paper shows outside the board; an opened filled cell is dark ink at its centre; a closed
    // cell shows the paper.
    const Rgb paper = at(40, 40);
    EXPECT_GT(paper.r, 200);
    EXPECT_GT(paper.g, 190);
    const QEL::JS_VECTOR2 inked = settings.cellCentre(from.column, from.row);
    const Rgb ink = at(inked.x, inked.y);
    EXPECT_LT(ink.r + ink.g + ink.b, 200) << ink.r << " " << ink.g << " " << ink.b;
    const QEL::JS_VECTOR2 crossed = settings.cellCentre(emptyColumn, from.row + 1);
    const Rgb cross = at(crossed.x, crossed.y);
    EXPECT_GT(cross.r, cross.b + 60) << "a vermilion cross";

    // The screen's own textures go back with its resources: the background and the hint.
    const QEL::JS_RESOURCE* background = repository_.find("data/share/image/backgrounds paper_01.png");
    const QEL::JS_RESOURCE* hint = repository_.find(gameplay_->hintAnimation().textureName());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(background->useCount, 1);
    EXPECT_EQ(hint->useCount, 1);
    gameplay_->releaseResources();
    EXPECT_EQ(background->useCount, 0);
    EXPECT_EQ(hint->useCount, 0);
    EXPECT_FALSE(gameplay_->background().hasTexture());
}

TEST_F(ShippedGameplay, TheFrameViewHearsTheBoardBeforeTheController) {
    ASSERT_TRUE(gameplay_->loadLevel("pack01 01_leaf.xml"));
    gameplay_->loadResources();
    const gcErrorPanel& panel = static_cast<gcAmbientFrame*>(gameplay_->frame())->view.errorPanel;
    std::vector<std::int32_t> marked;  // the panel's count whenever the controller handles a claim
    progress_.onTutorialAsked = [&] { marked.push_back(panel.count); };

    // A filled cell claimed empty (right button): a wrong claim, then its run, then its undo.
    gcProcess& board = gameplay_->board();
    const gcElement* filled = board.cells(gcProcess::SOLUTION).front();
    pointAt(filled->column, filled->row);
    click(2);
    tick(60);
    ASSERT_EQ(gameplay_->result().errors, 1);
    gameplay_->runCommand("process::undo");
    EXPECT_EQ(gameplay_->result().errors, 0);
    // 19 and 21 find the error marked already; 22 finds it taken back already.
    EXPECT_EQ(marked, (std::vector<std::int32_t>{1, 1, 0}));
}

}  // namespace
