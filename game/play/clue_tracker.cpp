/*
 * Derives the run clues of every row and column from the board's cell list and marks them solved
 * as cells open. computeRuns builds one list per line of runs of FILLED cells and keeps a pointer
 * to the cell list. Claim events reach onCellOpened, which repeats markLine on the cell's row and
 * column until a pass marks nothing. markLine decides a run is certain from the longest-run, edge,
 * neighbour and isolation rules. RunUndone events unmark the solved clues that contain any listed
 * cell.
 */
#include "game/play/clue_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Calls visit(point) for every cell of the walk from start toward end, end included. A segment
// that is not straight is walked along its longer axis only, so the walk always ends.
template <typename Visit>
void walkSegment(const gcGridSegment& segment, Visit&& visit) {
    // Steps are the larger of the two distances, so (2,3) to (5,3) steps by (1,0) three times and
    // visits columns 2 to 5.
    const gcCellPos step = lineStep(segment.start, segment.end);
    const std::int64_t steps = std::max(std::abs(std::int64_t{segment.end.column} - segment.start.column),
                                        std::abs(std::int64_t{segment.end.row} - segment.start.row));
    gcCellPos at = segment.start;
    for (std::int64_t i = 0; i <= steps; ++i) {
        visit(at);
        at.column += step.column;
        at.row += step.row;
    }
}

}  // namespace

// A unit step along the longer axis; equal distances go along the columns, and a one-cell segment
// gives (0, 0). The differences are taken in 64 bits so extreme ends cannot overflow.
gcCellPos lineStep(gcCellPos start, gcCellPos end) {
    const std::int64_t dx = std::int64_t{end.column} - start.column;
    const std::int64_t dy = std::int64_t{end.row} - start.row;
    if (dx == 0 && dy == 0) {
        return {0, 0};
    }
    if (std::abs(dx) >= std::abs(dy)) {
        return {dx > 0 ? 1 : -1, 0};
    }
    return {0, dy > 0 ? 1 : -1};
}

bool gcGridSegment::contains(gcCellPos point) const {
    if (start == end) {
        return point == start;
    }
    bool found = false;
    walkSegment(*this, [&](gcCellPos at) { found = found || at == point; });
    return found;
}

void gcClueNumber::markSolved() {
    // Repeated calls do nothing, so an already playing mark is not restarted.
    if (solved) {
        return;
    }
    solved = true;
    playFromStart(mark);
}

void gcClueNumber::markUnsolved() {
    solved = false;
    mark.playing = false;
}

// ------------------------------------------------------------------------------------ tracker

gcClueTracker::gcClueTracker(QEL::gEventManager& events) {
    // Right and wrong claims alike count as the cell being opened for the clues.
    listenEvent<gcEvent::ClaimWrong, &gcClueTracker::onCellClaimed>(this);
    listenEvent<gcEvent::ClaimRight, &gcClueTracker::onCellClaimed>(this);
    listenEvent<gcEvent::RunUndone, &gcClueTracker::onRunUndone>(this);
    events.addListener(this);
}

void gcClueTracker::onCellClaimed(gcElement* cell) {
    if (cell != nullptr) {
        onCellOpened(cell->row, cell->column);
    }
}

void gcClueTracker::computeRuns(const std::vector<gcElement*>& cells, std::int32_t columns, std::int32_t rows) {
    // Emptied first, so a rejected list leaves the tracker with no lines and no cell list.
    clear();
    // Cells are found at column + columns x row: a list of another size has no lines to read.
    if (columns < 0 || rows < 0 || static_cast<std::int64_t>(cells.size()) != std::int64_t{columns} * rows) {
        return;
    }
    // Only a pointer is kept: the board's list must stay alive until the next computeRuns or
    // clear.
    cells_ = &cells;
    columnCount_ = columns;
    rowCount_ = rows;
    rows_.resize(static_cast<std::size_t>(rows));
    columns_.resize(static_cast<std::size_t>(columns));
    for (const Axis axis : {ROW, COLUMN}) {
        gcClueLines& all = lines(axis);
        const std::int32_t length = lineLength(axis);
        for (std::int32_t line = 0; line < static_cast<std::int32_t>(all.size()); ++line) {
            gcClueLine& clues = all[static_cast<std::size_t>(line)];
            bool previousFilled = false;
            for (std::int32_t i = 0; i < length; ++i) {
                const bool filled = lineCell(axis, line, i)->type == GEElement::FILLED;
                // A filled cell after a gap starts a clue of length 1, and each further filled
                // cell stretches its end; a row filled, filled, filled, empty, filled gives clues
                // of 3 (columns 0 to 2) and 1 (column 4).
                if (filled && !previousFilled) {
                    auto clue = std::make_unique<gcClueNumber>();
                    clue->segment = lineSegment(axis, line, i, i);
                    clue->length = 1;
                    clues.push_back(std::move(clue));
                } else if (filled) {
                    gcClueNumber& last = *clues.back();
                    (axis == ROW ? last.segment.end.column : last.segment.end.row) += 1;
                    last.length += 1;
                }
                previousFilled = filled;
            }
            // A line with no filled cell still gets one clue, spanning the whole line, with its
            // length left as constructed.
            if (clues.empty()) {
                auto empty = std::make_unique<gcClueNumber>();
                empty->segment = lineSegment(axis, line, 0, length - 1);
                clues.push_back(std::move(empty));
            }
        }
    }
}

void gcClueTracker::clear() {
    rows_.clear();
    columns_.clear();
    columnCount_ = 0;
    rowCount_ = 0;
    cells_ = nullptr;
}

// ------------------------------------------------------------------------------------- cells

gcElement* gcClueTracker::cellAt(std::int32_t column, std::int32_t row) const {
    if (cells_ == nullptr || column < 0 || row < 0 || column >= columnCount_ || row >= rowCount_) {
        return nullptr;
    }
    // Row-major: with 10 columns the cell (3, 2) is at 23.
    const std::size_t index =
        static_cast<std::size_t>(column) + static_cast<std::size_t>(columnCount_) * static_cast<std::size_t>(row);
    // The board may have emptied its list before it tells the tracker.
    return index < cells_->size() ? (*cells_)[index] : nullptr;
}

gcElement* gcClueTracker::lineCell(Axis axis, std::int32_t line, std::int32_t along) const {
    return axis == ROW ? cellAt(along, line) : cellAt(line, along);
}

gcGridSegment gcClueTracker::lineSegment(Axis axis, std::int32_t line, std::int32_t from, std::int32_t to) const {
    if (axis == ROW) {
        return {{from, line}, {to, line}};
    }
    return {{line, from}, {line, to}};
}

// ------------------------------------------------------------------------------------- rules

bool gcClueTracker::lineDone(Axis axis, std::int32_t line, std::int32_t from, std::int32_t to) const {
    bool anyFilled = false;
    bool filledOpened = true;
    bool allOpened = true;
    // The range is clamped to the line and missing cells are skipped.
    for (std::int32_t i = std::max(from, 0); i <= std::min(to, lineLength(axis) - 1); ++i) {
        const gcElement* cell = lineCell(axis, line, i);
        if (cell == nullptr) {
            continue;
        }
        if (cell->type == GEElement::FILLED) {
            anyFilled = true;
            filledOpened = filledOpened && cell->opened;
        }
        allOpened = allOpened && cell->opened;
    }
    // With filled cells only those must be open; without any, every cell must be, so an empty
    // range counts as done.
    return anyFilled ? filledOpened : allOpened;
}

bool gcClueTracker::rowDone(std::int32_t row, std::int32_t from, std::int32_t to) const {
    return lineDone(ROW, row, from, to);
}

bool gcClueTracker::columnDone(std::int32_t column, std::int32_t from, std::int32_t to) const {
    return lineDone(COLUMN, column, from, to);
}

std::int32_t gcClueTracker::longestFreeStretch(const gcGridSegment& segment) const {
    // Counts stretches of unopened cells. An opened empty cell ends a stretch, while an opened
    // filled cell ends it one short and starts the next at -1, so a run keeps a gap on both sides.
    // Unopened 4, opened filled, unopened 3 gives max(3, 2) = 3. Missing cells neither count nor
    // break a stretch.
    std::int32_t current = 0;
    std::int32_t best = 0;
    walkSegment(segment, [&](gcCellPos at) {
        const gcElement* cell = cellAt(at.column, at.row);
        if (cell == nullptr) {
            return;
        }
        if (!cell->opened) {
            current += 1;
        } else if (cell->type == GEElement::FILLED) {
            // A run placed here must keep one cell away from the opened filled cell.
            best = std::max(best, current - 1);
            current = -1;
        } else {
            best = std::max(best, current);
            current = 0;
        }
    });
    return std::max(best, current);
}

bool gcClueTracker::isRunIsolated(Axis axis, const gcClueNumber& clue) const {
    // The parts searched start two cells past the run's ends (end + 2 and start - 2, as end is
    // start + length - 1). The result is true when the part after has no room or too short a
    // stretch, otherwise when the part before does.
    const std::int32_t length = clue.length;
    const std::int32_t line = axis == ROW ? clue.segment.start.row : clue.segment.start.column;
    const std::int32_t start = axis == ROW ? clue.segment.start.column : clue.segment.start.row;
    const std::int32_t end = axis == ROW ? clue.segment.end.column : clue.segment.end.row;
    const std::int32_t last = lineLength(axis) - 1;
    // After the run, beyond one gap cell.
    if (start + length + 1 > last) {
        return true;
    }
    if (longestFreeStretch(lineSegment(axis, line, start + length + 1, last)) < length) {
        return true;
    }
    // Before the run, beyond one gap cell.
    if (end - length - 1 < 0) {
        return true;
    }
    return longestFreeStretch(lineSegment(axis, line, 0, end - length - 1)) < length;
}

bool gcClueTracker::isRowRunIsolated(const gcClueNumber& clue) const { return isRunIsolated(ROW, clue); }

bool gcClueTracker::isColumnRunIsolated(const gcClueNumber& clue) const { return isRunIsolated(COLUMN, clue); }

const gcClueNumber* gcClueTracker::longestRun(Axis axis, std::int32_t line) const {
    const gcClueLines& all = lines(axis);
    if (line < 0 || line >= static_cast<std::int32_t>(all.size())) {
        return nullptr;
    }
    const gcClueNumber* longest = nullptr;
    // A tie for the longest gives null: lengths 3, 1, 3 give null; 2, 4, 1 give the 4.
    bool tied = false;
    for (const std::unique_ptr<gcClueNumber>& clue : all[static_cast<std::size_t>(line)]) {
        if (longest == nullptr || clue->length > longest->length) {
            longest = clue.get();
            tied = false;
        } else if (clue->length == longest->length) {
            tied = true;
        }
    }
    return tied ? nullptr : longest;
}

const gcClueNumber* gcClueTracker::longestRowRun(std::int32_t row) const { return longestRun(ROW, row); }

const gcClueNumber* gcClueTracker::longestColumnRun(std::int32_t column) const { return longestRun(COLUMN, column); }

// ------------------------------------------------------------------------------------ marking

bool gcClueTracker::markLine(Axis axis, std::int32_t line) {
    // Unchecked index: onCellOpened has already found the cell inside the grid these lines were
    // sized for.
    gcClueLine& clues = lines(axis)[static_cast<std::size_t>(line)];
    // False even when it marked something: a finished line answers the same way on every pass, so
    // true here would keep the loop in onCellOpened running.
    if (lineDone(axis, line, 0, lineLength(axis) - 1)) {
        for (std::unique_ptr<gcClueNumber>& clue : clues) {
            clue->markSolved();
        }
        return false;
    }
    const gcClueNumber* longest = longestRun(axis, line);
    const std::size_t count = clues.size();
    bool marked = false;
    for (std::size_t i = 0; i < count; ++i) {
        gcClueNumber& clue = *clues[i];
        const std::int32_t from = axis == ROW ? clue.segment.start.column : clue.segment.start.row;
        const std::int32_t to = axis == ROW ? clue.segment.end.column : clue.segment.end.row;
        // Only unsolved clues whose own cells are all open are candidates.
        if (clue.solved || !lineDone(axis, line, from, to)) {
            continue;
        }
        const bool isolated = isRunIsolated(axis, clue);
        const gcClueNumber* before = i > 0 ? clues[i - 1].get() : nullptr;
        const gcClueNumber* after = i + 1 < count ? clues[i + 1].get() : nullptr;
        // Certain in four cases: the line's unique longest, an isolated edge clue, a clue with a
        // neighbour already solved, or an isolated clue longer than a neighbour. In clues 1, 3, an
        // opened 3 is certain as the longest.
        const bool certain = &clue == longest || (before == nullptr && isolated) || (after == nullptr && isolated) ||
                             (before != nullptr && before->solved) || (after != nullptr && after->solved) ||
                             (before != nullptr && before->length < clue.length && isolated) ||
                             (after != nullptr && after->length < clue.length && isolated);
        if (certain) {
            clue.markSolved();
            marked = true;
        }
    }
    return marked;
}

void gcClueTracker::onCellOpened(std::int32_t row, std::int32_t column) {
    if (cellAt(column, row) == nullptr) {
        return;
    }
    // A clue marked by its neighbours or its edge may make another one certain: repeat until a
    // pass marks nothing. Only the row and the column of the cell can have changed.
    bool marked = true;
    // A pass returns true only after marking an unsolved clue, so the loop ends within as many
    // passes as the two lines have clues, plus one.
    while (marked) {
        const bool inRow = markLine(ROW, row);
        const bool inColumn = markLine(COLUMN, column);
        marked = inRow || inColumn;
    }
}

void gcClueTracker::onRunUndone(const gcCellList* cells) {
    if (cells == nullptr) {
        return;
    }
    for (const gcElement* cell : *cells) {
        if (cell == nullptr) {
            continue;
        }
        // Only the clues of the cell's own row and column can contain it.
        for (const Axis axis : {ROW, COLUMN}) {
            const std::int32_t line = axis == ROW ? cell->row : cell->column;
            gcClueLines& all = lines(axis);
            if (line < 0 || line >= static_cast<std::int32_t>(all.size())) {
                continue;
            }
            for (std::unique_ptr<gcClueNumber>& clue : all[static_cast<std::size_t>(line)]) {
                // Only solved clues containing the cell are undone; the others keep their state.
                if (clue->solved && clue->segment.contains(cell->pos())) {
                    clue->markUnsolved();
                }
            }
        }
    }
}
