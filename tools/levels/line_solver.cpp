/*
 * Derives row and column clues from a solution grid and runs line-by-line deduction on clues.
 * solveLine settles one line with two dynamic programs over placements of its runs. solveByLines
 * keeps one row-by-row cell array, with index row * width + column, and sweeps every row and then
 * every column over it. It stops when a full pass changes nothing or when some line admits no
 * placement.
 */
#include "tools/levels/line_solver.h"

#include <cstddef>

namespace tools {

// Counts consecutive true cells and closes a run at each false cell. For example, {1,1,0,1,0,0}
// gives {2,1}, and an all-false or empty line gives an empty clue.
LineClue cluesOfLine(const std::vector<bool>& line) {
    LineClue clue;
    int run = 0;
    for (bool filled : line) {
        if (filled) {
            ++run;
        } else if (run > 0) {
            clue.push_back(run);
            run = 0;
        }
    }
    // A run that touches the end of the line has no false cell after it, so it is closed here.
    if (run > 0) clue.push_back(run);
    return clue;
}

// Reads each row left to right through grid.at, so clue order matches cell order.
std::vector<LineClue> rowClues(const PictureGrid& grid) {
    std::vector<LineClue> clues;
    for (int row = 0; row < grid.height; ++row) {
        std::vector<bool> line;
        for (int column = 0; column < grid.width; ++column) line.push_back(grid.at(column, row));
        clues.push_back(cluesOfLine(line));
    }
    return clues;
}

// Same as rowClues but reads each column top to bottom, giving one clue per column from left to
// right.
std::vector<LineClue> columnClues(const PictureGrid& grid) {
    std::vector<LineClue> clues;
    for (int column = 0; column < grid.width; ++column) {
        std::vector<bool> line;
        for (int row = 0; row < grid.height; ++row) line.push_back(grid.at(column, row));
        clues.push_back(cluesOfLine(line));
    }
    return clues;
}

// State (i, j) means cell i is next and j runs are already placed. The fits table answers whether
// the suffix from i can hold runs j onward. The forward walk keeps only states reachable from (0,
// 0), so every cell verdict comes from placements that fit the whole line.
bool solveLine(const LineClue& rawClue, std::vector<CellState>& line) {
    // Runs of length 0 (the way some sources write an empty line) place nothing.
    LineClue clue;
    for (int length : rawClue) {
        if (length > 0) clue.push_back(length);
    }
    const std::size_t n = line.size();
    const std::size_t k = clue.size();
    // Each cell index has k + 1 states, one for each count of runs already placed.
    const std::size_t stride = k + 1;

    // emptyBefore[i]: known empty cells in [0, i); a run may cover [i, end) when none lies there.
    std::vector<int> emptyBefore(n + 1, 0);
    // Example: cells unknown, empty, unknown give {0,0,1,1}. A run of 2 at cell 0 would end at 2,
    // and emptyBefore[2] differs from emptyBefore[0], so it does not fit.
    for (std::size_t i = 0; i < n; ++i) emptyBefore[i + 1] = emptyBefore[i] + (line[i] == CellState::empty);
    // Sets end to one past the run. The run fits when it stays inside the line and covers no known
    // empty cell.
    auto runFits = [&](std::size_t start, std::size_t j, std::size_t& end) {
        end = start + static_cast<std::size_t>(clue[j]);
        return end <= n && emptyBefore[end] == emptyBefore[start];
    };

    // fits[i][j]: cells [i, n) can hold the runs j.. of the clue.
    std::vector<char> fits((n + 1) * stride, 0);
    // Base case: past the last cell, only the state with all k runs placed succeeds.
    fits[n * stride + k] = 1;
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = 0; j <= k; ++j) {
            // Option one: cell i is left empty. This is allowed unless the cell is known filled,
            // and the same runs must still fit from i + 1.
            bool possible = line[i] != CellState::filled && fits[(i + 1) * stride + j];
            std::size_t end = 0;
            // Option two: run j starts at i. Unless it ends the line, the cell after it must be
            // able to be empty as a separator, and the remaining runs must fit after that cell.
            if (!possible && j < k && runFits(i, j, end)) {
                possible = end == n ? fits[n * stride + j + 1] != 0
                                    : line[end] != CellState::filled && fits[(end + 1) * stride + j + 1];
            }
            fits[i * stride + j] = possible;
        }
    }
    // State (0, 0) is the whole line with the whole clue. Returning before any write keeps the
    // line unchanged on a contradiction.
    if (!fits[0]) return false;

    // Walk every placement from the left, remembering which states each cell can take.
    std::vector<char> reach((n + 1) * stride, 0);
    std::vector<int> fillCover(n + 1, 0);  // difference array of cells some placement fills
    std::vector<char> canBeEmpty(n, 0);
    reach[0] = 1;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= k; ++j) {
            // Skipping states that cannot finish means no partial placement marks a cell.
            if (!reach[i * stride + j] || !fits[i * stride + j]) continue;
            if (line[i] != CellState::filled && fits[(i + 1) * stride + j]) {
                canBeEmpty[i] = 1;
                reach[(i + 1) * stride + j] = 1;
            }
            std::size_t end = 0;
            if (j < k && runFits(i, j, end)) {
                const bool restFits = end == n ? fits[n * stride + j + 1] != 0
                                               : line[end] != CellState::filled &&
                                                     fits[(end + 1) * stride + j + 1];
                if (restFits) {
                    // Example: a run placed at [2, 5) adds 1 at 2 and subtracts 1 at 5. The
                    // running sum below is then positive exactly on cells 2, 3 and 4.
                    ++fillCover[i];
                    --fillCover[end];
                    if (end < n) {
                        // The separator after a run is empty in that placement.
                        canBeEmpty[end] = 1;
                        reach[(end + 1) * stride + j + 1] = 1;
                    }
                }
            }
        }
    }

    // Worked case: clue {3} on four unknown cells allows starts at 0 or 1. Cells 1 and 2 are
    // filled in both, so they become filled. Cells 0 and 3 can be either and stay unknown.
    int cover = 0;
    for (std::size_t i = 0; i < n; ++i) {
        cover += fillCover[i];
        const bool canBeFilled = cover > 0;
        if (canBeFilled && !canBeEmpty[i]) line[i] = CellState::filled;
        if (!canBeFilled && canBeEmpty[i]) line[i] = CellState::empty;
    }
    return true;
}

// A contradiction counts as incomplete even if every cell was set.
bool LineSolveResult::complete() const {
    if (contradiction) return false;
    for (CellState state : cells) {
        if (state == CellState::unknown) return false;
    }
    return true;
}

LineSolveResult solveByLines(const std::vector<LineClue>& rows, const std::vector<LineClue>& columns) {
    const std::size_t width = columns.size();
    const std::size_t height = rows.size();
    LineSolveResult result;
    result.cells.assign(width * height, CellState::unknown);

    // Copies one line out of the shared cells through indexOf, solves it, writes it back and
    // reports any change. On a contradiction it returns before writing, so that line keeps its
    // previous cells.
    auto sweep = [&](std::size_t lines, std::size_t length, const std::vector<LineClue>& clues,
                     auto indexOf) {
        bool changed = false;
        std::vector<CellState> line(length);
        for (std::size_t a = 0; a < lines; ++a) {
            for (std::size_t b = 0; b < length; ++b) line[b] = result.cells[indexOf(a, b)];
            if (!solveLine(clues[a], line)) {
                result.contradiction = true;
                return false;
            }
            for (std::size_t b = 0; b < length; ++b) {
                CellState& cell = result.cells[indexOf(a, b)];
                if (cell != line[b]) {
                    cell = line[b];
                    changed = true;
                }
            }
        }
        return changed;
    };

    // One pass is a row sweep followed by a column sweep. The column sweep is written first in the
    // OR so it always runs, and the pass counts as a change if either sweep changed a cell.
    bool changed = true;
    while (changed && !result.contradiction) {
        ++result.passes;
        changed = sweep(height, width, rows, [&](std::size_t r, std::size_t c) { return r * width + c; });
        // A contradiction in the rows skips the column sweep. That pass is still counted in
        // passes.
        if (result.contradiction) break;
        changed = sweep(width, height, columns, [&](std::size_t c, std::size_t r) { return r * width + c; }) ||
                  changed;
    }
    return result;
}

}  // namespace tools
