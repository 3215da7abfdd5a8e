#pragma once
// Row-and-column logic for nonogram grids: the deductions a player can make by looking at one
// line at a time. A grid that this logic fills completely has exactly one solution, and a
// player can reach it without guessing.

#include <cstdint>
#include <vector>

namespace tools {

enum class CellState : std::uint8_t { unknown, filled, empty };

// The clue of one line: the lengths of its runs of filled cells, in order.
using LineClue = std::vector<int>;

// A solution grid, row by row; true is a filled cell.
struct PictureGrid {
    int width = 0;
    int height = 0;
    std::vector<bool> cells;

    bool at(int column, int row) const { return cells[static_cast<std::size_t>(row * width + column)]; }
};

// The run lengths of a line of filled (true) and empty (false) cells.
LineClue cluesOfLine(const std::vector<bool>& line);
std::vector<LineClue> rowClues(const PictureGrid& grid);
std::vector<LineClue> columnClues(const PictureGrid& grid);

// Settles every cell of the line that has the same state in all placements of the clue that
// agree with the cells already known. Returns false when no placement agrees (a contradiction);
// the line is then left unchanged.
bool solveLine(const LineClue& clue, std::vector<CellState>& line);

struct LineSolveResult {
    std::vector<CellState> cells;  // row by row
    bool contradiction = false;    // the clues admit no grid at all
    int passes = 0;                // sweeps over all rows and columns until nothing changed

    bool complete() const;
};

// Applies solveLine to every row and column until nothing changes.
LineSolveResult solveByLines(const std::vector<LineClue>& rows, const std::vector<LineClue>& columns);

}  // namespace tools
