// The puzzle screen over the content the build ships, drawn by the real renderer in an offscreen
// window: a shipped level of the first pack loads through the gameplay map with its frame view
// and clue panels, a run is played through the input calls, a hint flies, and the frame is read back and written to the build tree
// (gameplay_frame.png) for a person to look at.

#include "shipped_fixture.h"

#include "game/play/ambient_frame.h"

namespace {

using test::Rgb;

class ShippedGameplay : public fixture::ShippedPuzzleTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open("pack01")); }

    // A press and release of the button where the pointer is.
    void click(std::int32_t button) {
        input_.keys[button] = 1;
        gameplay_->onMouseDown(button);
        input_.keys[button] = -1;
        gameplay_->onMouseUp(button);
        input_.keys[button] = 0;
    }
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
    writeFrame("gameplay_frame.png");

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
