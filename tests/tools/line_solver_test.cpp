#include "tools/levels/line_solver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tools::CellState;

std::vector<CellState> lineOf(const std::string& text) {
    std::vector<CellState> line;
    for (char c : text) line.push_back(c == '#' ? CellState::filled : c == '.' ? CellState::empty : CellState::unknown);
    return line;
}

std::string textOf(const std::vector<CellState>& line) {
    std::string text;
    for (CellState state : line) text += state == CellState::filled ? '#' : state == CellState::empty ? '.' : '?';
    return text;
}

tools::PictureGrid gridOf(const std::vector<std::string>& rows) {
    tools::PictureGrid grid;
    grid.width = static_cast<int>(rows.front().size());
    grid.height = static_cast<int>(rows.size());
    for (const std::string& row : rows) {
        for (char c : row) grid.cells.push_back(c == '#');
    }
    return grid;
}

tools::LineSolveResult solve(const std::vector<std::string>& rows) {
    const tools::PictureGrid grid = gridOf(rows);
    return tools::solveByLines(tools::rowClues(grid), tools::columnClues(grid));
}

TEST(LineSolver, CluesAreTheRunsOfFilledCells) {
    EXPECT_EQ(tools::cluesOfLine({true, true, false, true, true, true, false, false}), (tools::LineClue{2, 3}));
    EXPECT_TRUE(tools::cluesOfLine({false, false}).empty());
    EXPECT_EQ(tools::cluesOfLine({true}), (tools::LineClue{1}));
}

TEST(LineSolver, SolveLineSettlesExactlyWhatEveryPlacementAgreesOn) {
    struct Case {
        tools::LineClue clue;
        std::string before, after;
    };
    const Case cases[] = {
        {{3}, "?????", "??#??"},          // overlap of the leftmost and rightmost placement
        {{2, 2}, "?????", "##.##"},       // the clue fills the line exactly
        {{}, "???", "..."},               // an empty line
        {{0}, "???", "..."},              // the same written with a zero
        {{1}, "??#??", "..#.."},          // a known cell pins the only run
        {{1, 1}, "#????", "#.???"},       // the first run is placed, the cell after it is a gap
        {{2}, "?.???", "..?#?"},          // the run does not fit before the gap
        {{1, 3}, "????????", "????????"}, // nothing is certain
        {{3, 1}, "?????#", "?##?.#"},     // the 1 takes the known end, the 3 slides by one
    };
    for (const Case& c : cases) {
        std::vector<CellState> line = lineOf(c.before);
        ASSERT_TRUE(tools::solveLine(c.clue, line)) << c.before;
        EXPECT_EQ(textOf(line), c.after) << c.before;
    }
}

TEST(LineSolver, SolveLineReportsAContradictionAndKeepsTheLine) {
    for (const auto& [clue, text] : std::vector<std::pair<tools::LineClue, std::string>>{
             {{3}, "?.?.?"}, {{1}, "#?#"}, {{}, "?#?"}, {{4}, "???"}}) {
        std::vector<CellState> line = lineOf(text);
        EXPECT_FALSE(tools::solveLine(clue, line)) << text;
        EXPECT_EQ(textOf(line), text);
    }
}

TEST(LineSolver, SolvesAUniqueLineSolvableGrid) {
    const std::vector<std::string> rows = {
        "..###",
        ".####",
        "#####",
        "####.",
        "#.#..",
    };
    const tools::LineSolveResult result = solve(rows);
    ASSERT_TRUE(result.complete());
    const tools::PictureGrid grid = gridOf(rows);
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        EXPECT_EQ(result.cells[i] == CellState::filled, grid.cells[i]) << "cell " << i;
    }
}

TEST(LineSolver, StopsOnAGridWithTwoSolutions) {
    // The diagonal and the anti-diagonal have the same clues.
    const tools::LineSolveResult result = solve({"#.", ".#"});
    EXPECT_FALSE(result.contradiction);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.cells, std::vector<CellState>(4, CellState::unknown));
}

TEST(LineSolver, StopsOnAUniqueGridThatNeedsMoreThanLineLogic) {
    // This grid has exactly one solution, but no single row or column settles enough cells.
    const tools::LineSolveResult result = solve({
        "#....",
        "#...#",
        "...##",
        "..###",
        ".#...",
    });
    EXPECT_FALSE(result.contradiction);
    EXPECT_FALSE(result.complete());
}

TEST(LineSolver, ReportsCluesThatAdmitNoGrid) {
    // A full row of three needs every column to start with a filled cell.
    const tools::LineSolveResult result = tools::solveByLines({{3}, {}}, {{}, {1}, {1}});
    EXPECT_TRUE(result.contradiction);
    EXPECT_FALSE(result.complete());
}

}  // namespace
