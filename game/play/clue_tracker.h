#pragma once
// The clues of the running level: the lengths of the runs of filled cells of every row and every
// column, computed from the solution, and which of them the player has satisfied. A number is
// marked only when the opened cells tell which run it belongs to: its whole line is done, or its
// own run is open and it is the line's unique longest, or it cannot be confused with another run
// of its length (an edge run, or one beside a solved or shorter neighbour). Undoing a run clears
// the marks of the clues it touched. Everything runs on the main thread.

#include "engine/core/events.h"
#include "engine/graphics/sprite.h"
#include "game/play/board_events.h"
#include "game/play/element.h"

#include <cstdint>
#include <memory>
#include <vector>

// A straight run of cells along a row or a column, from start to end (both included).
struct gcGridSegment {
    gcCellPos start;
    gcCellPos end;

    // Whether the walk from start to end passes the point.
    bool contains(gcCellPos point) const;
};

// The unit step from start toward end along the axis of the larger distance (ties go along the
// row); (0, 0) when both are the same cell.
gcCellPos lineStep(gcCellPos start, gcCellPos end);

// One clue number.
struct gcClueNumber {
    gcGridSegment segment;    // the cells of the run (the whole line for the clue 0)
    std::int32_t length = 0;  // 0 for the clue of a line without filled cells
    QEL::G_ANIMATION mark;    // the satisfied mark, placed by its panel
    bool solved = false;

    // Satisfied from now on: the mark plays from its start. Nothing when already satisfied.
    void markSolved();
    // Not satisfied any more: the mark stops.
    void markUnsolved();
};

// The clues of every line, in order along it (left to right, top to bottom).
using gcClueLine = std::vector<std::unique_ptr<gcClueNumber>>;
using gcClueLines = std::vector<gcClueLine>;

class gcClueTracker : public QEL::gListener {
public:
    // Hears claims (18, 19) and undone runs (22) of the dispatcher from now on; made before the
    // board registers, it hears them before the board.
    explicit gcClueTracker(QEL::gEventManager& events);
    gcClueTracker(const gcClueTracker&) = delete;
    gcClueTracker& operator=(const gcClueTracker&) = delete;

    // The clues of the cells (row by row, not owned, kept until the next computeRuns or clear).
    // A line gets one clue per run of filled cells, or the single clue 0 spanning the line. A cell
    // list that does not hold exactly columns x rows cells gives no lines at all.
    void computeRuns(const std::vector<gcElement*>& cells, std::int32_t columns, std::int32_t rows);
    // Forgets the clues and the cells (level unload).
    void clear();

    // Marks what the cell at (column, row) newly makes certain in its row and its column, again
    // and again while a pass marks a clue by its neighbours or its edge. Nothing outside the grid.
    void onCellOpened(std::int32_t row, std::int32_t column);
    // Every satisfied clue of a row or column that contains a cell of the run is cleared.
    void onRunUndone(const gcCellList* cells);

    // Over the cells from index `from` to `to` of the line: when one of them is filled, whether
    // every filled one is opened; otherwise whether all of them are opened.
    bool rowDone(std::int32_t row, std::int32_t from, std::int32_t to) const;
    bool columnDone(std::int32_t column, std::int32_t from, std::int32_t to) const;
    // The longest run that could still be placed in the closed cells of the segment while keeping
    // one cell away from every opened filled cell.
    std::int32_t longestFreeStretch(const gcGridSegment& segment) const;
    // False only when both sides of the clue's run, beyond one gap cell, still have room for
    // another run of the same length.
    bool isRowRunIsolated(const gcClueNumber& clue) const;
    bool isColumnRunIsolated(const gcClueNumber& clue) const;
    // The first clue of the line with the greatest length; null when another clue is as long.
    const gcClueNumber* longestRowRun(std::int32_t row) const;
    const gcClueNumber* longestColumnRun(std::int32_t column) const;

    gcClueLines& rowClues() { return rows_; }
    gcClueLines& columnClues() { return columns_; }
    const gcClueLines& rowClues() const { return rows_; }
    const gcClueLines& columnClues() const { return columns_; }
    std::int32_t columns() const { return columnCount_; }
    std::int32_t rows() const { return rowCount_; }

private:
    // A row (along the columns) or a column (along the rows).
    enum Axis { ROW, COLUMN };

    void onCellClaimed(gcElement* cell);

    gcElement* cellAt(std::int32_t column, std::int32_t row) const;
    // The cell at index `along` of the line.
    gcElement* lineCell(Axis axis, std::int32_t line, std::int32_t along) const;
    std::int32_t lineLength(Axis axis) const { return axis == ROW ? columnCount_ : rowCount_; }
    gcClueLines& lines(Axis axis) { return axis == ROW ? rows_ : columns_; }
    const gcClueLines& lines(Axis axis) const { return axis == ROW ? rows_ : columns_; }
    // The cells from index `from` to `to` of the line as a segment.
    gcGridSegment lineSegment(Axis axis, std::int32_t line, std::int32_t from, std::int32_t to) const;

    bool lineDone(Axis axis, std::int32_t line, std::int32_t from, std::int32_t to) const;
    bool isRunIsolated(Axis axis, const gcClueNumber& clue) const;
    const gcClueNumber* longestRun(Axis axis, std::int32_t line) const;
    // One pass over the line: true when a clue was marked by the rules (not by the whole line).
    bool markLine(Axis axis, std::int32_t line);

    gcClueLines rows_;
    gcClueLines columns_;
    std::int32_t columnCount_ = 0;
    std::int32_t rowCount_ = 0;
    const std::vector<gcElement*>* cells_ = nullptr;  // the board's list, not owned
};
