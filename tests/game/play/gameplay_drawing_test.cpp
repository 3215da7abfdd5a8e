// The puzzle screen over the content the build ships, drawn by the real renderer in an offscreen
// window: a shipped level of the first pack loads through the gameplay map with its frame view
// and clue panels, a run is played through the input calls, a hint flies, and the frame is read back and written to the build tree
// (gameplay_frame.png) for a person to look at.

#include "shipped_fixture.h"

#include "game/play/ambient_frame.h"

#include <algorithm>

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
    // Each opened cell pays its coin; a bonus cell among them pays its bonus on top.
    std::int32_t bonuses = 0;
    for (std::int32_t column = from.column; column <= to.column; ++column) {
        bonuses += board.cellAt(column, from.row)->bonus ? 1 : 0;
    }
    EXPECT_EQ(gameplay_->result().levelMoney, length + bonuses * gameplay_->defaults().sunimeBonus);
    EXPECT_EQ(gameplay_->result().errors, 0);

    // A cross on the first empty cell below the run, claimed with the right button, then a
    // selection left open over the last row.
    gcCellPos empty{-1, -1};
    for (std::int32_t row = from.row + 1; row < settings.rows && empty.row < 0; ++row) {
        for (std::int32_t column = 0; column < settings.columns && empty.row < 0; ++column) {
            if (board.cellAt(column, row)->type != GEElement::FILLED) {
                empty = {column, row};
            }
        }
    }
    ASSERT_GE(empty.row, 0);
    const std::int32_t emptyColumn = empty.column;
    pointAt(emptyColumn, empty.row);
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
    const QEL::JS_VECTOR2 crossed = settings.cellCentre(emptyColumn, empty.row);
    const Rgb cross = at(crossed.x, crossed.y);
    EXPECT_LT(cross.r + cross.g + cross.b, 400) << "an ink cross";
    EXPECT_LT(cross.r, cross.b + 30) << "not vermilion";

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

// A small, a middle and the largest board of the first pack, each drawn in the look of its size
// with a filled run, a cross the player set, one mistake (a fill claimed on an empty cell) and a
// drag held over three cells of another row: the ink fills the cell it opens, the player's cross
// is ink and the mistake vermilion, and the drag's count stands in each cell in ink digits that
// grow with the cell as the clue digits do. Written as screens/board_<columns>x<rows>.png.
TEST_F(ShippedGameplay, EveryBoardSizeShowsFillsCrossesAndAMistakeApart) {
    for (const char* level : {"pack01 01_leaf.xml", "pack01 04_lantern.xml", "pack01 12_fuji.xml"}) {
        SCOPED_TRACE(level);
        gameplay_->releaseResources();
        ASSERT_TRUE(gameplay_->loadLevel(level));
        gameplay_->loadResources();
        const gcBoardSettings& settings = gameplay_->settings();
        gcProcess& board = gameplay_->board();
        // The first row with a filled cell and two empty ones: a filled cell opened, the first
        // empty cell crossed (right button) and the last claimed filled (left button): a mistake.
        std::vector<std::int32_t> filled;
        std::vector<std::int32_t> empty;
        std::int32_t row = -1;
        while ((filled.empty() || empty.size() < 2) && ++row < settings.rows) {
            filled.clear();
            empty.clear();
            for (std::int32_t column = 0; column < settings.columns; ++column) {
                (board.cellAt(column, row)->type == GEElement::FILLED ? filled : empty).push_back(column);
            }
        }
        ASSERT_LT(row, settings.rows) << "no row with a filled and two empty cells";
        pointAt(filled.front(), row);
        click(1);
        pointAt(empty.front(), row);
        click(2);
        pointAt(empty.back(), row);
        click(1);
        tick(60);
        ASSERT_EQ(gameplay_->result().errors, 1);
        // The drag, held: along the last row (or the one above when the marks are there).
        const std::int32_t dragRow = row != settings.rows - 1 ? settings.rows - 1 : row - 1;
        pointAt(0, dragRow);
        input_.keys[1] = 1;
        gameplay_->onMouseDown(1);
        pointAt(2, dragRow);
        input_.keys[1] = 2;
        gameplay_->onMouseMove();
        ASSERT_EQ(board.selection().size(), 3u);

        drawFrame();
        writeFrame("screens/board_" + std::to_string(settings.columns) + "x" + std::to_string(settings.rows) + ".png");
        // The square is drawn for the cell: ink a sixth of a cell in from its corner.
        const QEL::JS_VECTOR2 ink = settings.cellCentre(filled.front(), row);
        const float inset = static_cast<float>(settings.cellWidth) * (0.5f - 1.0f / 6.0f);
        const Rgb corner = at(ink.x - inset, ink.y - inset);
        EXPECT_LT(corner.r + corner.g + corner.b, 200) << corner.r << " " << corner.g << " " << corner.b;
        // The player's cross in ink, the mistake in vermilion (both strokes cross at the centre).
        const QEL::JS_VECTOR2 crossed = settings.cellCentre(empty.front(), row);
        const Rgb cross = at(crossed.x, crossed.y);
        EXPECT_LT(cross.r + cross.g + cross.b, 400) << cross.r << " " << cross.g << " " << cross.b;
        EXPECT_LT(cross.r, cross.b + 30);
        const QEL::JS_VECTOR2 wrong = settings.cellCentre(empty.back(), row);
        const Rgb mistake = at(wrong.x, wrong.y);
        EXPECT_GT(mistake.r, mistake.b + 60) << mistake.r << " " << mistake.g << " " << mistake.b;

        // The "2" of the drag in the second cell: the rows of dark pixels inside the cell (clear of
        // the selection's edge) span about a third of the cell, and the darkest is ink.
        const QEL::JS_VECTOR2 counted = settings.cellCentre(1, dragRow);
        const float half = static_cast<float>(settings.cellWidth) * 0.5f - 4.0f;
        float top = 1e9f, bottom = -1e9f;
        Rgb darkest{255, 255, 255};
        for (float y = counted.y - half; y <= counted.y + half; y += 1.0f) {
            for (float x = counted.x - half; x <= counted.x + half; x += 1.0f) {
                const Rgb pixel = at(x, y);
                if (pixel.r + pixel.g + pixel.b < 250) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
                if (pixel.r + pixel.g + pixel.b < darkest.r + darkest.g + darkest.b) {
                    darkest = pixel;
                }
            }
        }
        const float digitHeight = bottom - top + 1.0f;
        EXPECT_GE(digitHeight, 0.3f * static_cast<float>(settings.cellHeight)) << "a digit of " << digitHeight << " px";
        EXPECT_LE(digitHeight, 0.6f * static_cast<float>(settings.cellHeight)) << "a digit of " << digitHeight << " px";
        EXPECT_LT(darkest.r + darkest.g + darkest.b, 200) << darkest.r << " " << darkest.g << " " << darkest.b;
        EXPECT_LT(darkest.r, darkest.b + 30) << "ink, not vermilion";
        input_.keys[1] = -1;
        gameplay_->onMouseUp(1);
        input_.keys[1] = 0;
    }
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
