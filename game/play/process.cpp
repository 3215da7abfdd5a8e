/*
 * Keeps the board's cells in keyed lists (every cell in grid order, the solution's filled cells,
 * the solved ones, the current selection and others), builds them from a level's XML and turns
 * mouse positions and drags into straight-line selections, which an open command run through the
 * undo history then claims. Level-start, claim and run-undone events keep the locks and the solved
 * list in step. Text commands start and end effect bots, walk fills, lock cells, mark bonuses and
 * undo. clear deletes the bots and the history before the cells they point at, and the update and
 * draw passes run the clues, the bots and every cell.
 */
#include "game/play/process.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/text.h"
#include "engine/graphics/font.h"
#include "game/play/effect_bots.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// An index past the end gives a static empty string, so callers can read optional tokens without
// checking the count.
const std::string& token(const std::deque<std::string>& tokens, std::size_t index) {
    static const std::string empty;
    return index < tokens.size() ? tokens[index] : empty;
}

// value starts at 0 and stays 0 wherever parseFloat does not write it.
float number(const std::string& text) {
    float value = 0.0f;
    QEL::parseFloat(text, value);
    return value;
}

// The pair's first number becomes the column and its second the row.
gcCellPos point(const std::string& text) {
    QEL::JS_INT_PAIR pair;
    QEL::parseIntPair(text, pair);
    return {pair.a, pair.b};
}

std::vector<gcCellPos> points(const std::string& text) {
    std::vector<gcCellPos> result;
    for (const QEL::JS_INT_PAIR& pair : QEL::parsePointList(text)) {
        result.push_back({pair.a, pair.b});
    }
    return result;
}

// Gives -1, 0 or 1, the one-cell step along an axis of a line.
std::int32_t sign(std::int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

// Any word other than "line" or "cell", the empty word included, gives the random kind.
std::int32_t parseEffectKind(const std::string& word) {
    if (word == "line") {
        return gcCellEffects::LINE;
    }
    if (word == "cell") {
        return gcCellEffects::CELL;
    }
    return gcCellEffects::RANDOM;
}

// createEffectBot uses 0 to 3 directly as keys into the cell lists; 4 means a point list follows
// in the tokens. Unknown words give 0.
std::int32_t parseEffectTarget(const std::string& word) {
    if (word == "filled") {
        return 1;
    }
    if (word == "filled_and_opened") {
        return 2;
    }
    if (word == "selected") {
        return 3;
    }
    if (word == "cell") {
        return 4;
    }
    return 0;
}

// ----------------------------------------------------------------------------- life and events

gcProcess::gcProcess(gcBoardSettings& settings, QEL::gEventManager& events, std::unique_ptr<gcBoardClues> clues)
    : settings_(settings), events_(events), clues_(std::move(clues)), history_(std::make_unique<JCCommandHistory>()) {
    // effects_ is tested for null before each use below.
    effects_ = &gcCellEffectBots::shared();
    // Creates every key from ALL to SELECTION up front, so the const lookups through lists_.at
    // find their list.
    for (std::int32_t key = ALL; key <= SELECTION; ++key) {
        lists_[key];
    }
    listenEvent<gcEvent::LevelStarted, &gcProcess::onLevelStarted>(this);
    // Right and wrong claims share one handler.
    listenEvent<gcEvent::ClaimRight, &gcProcess::onCellClaimed>(this);
    listenEvent<gcEvent::ClaimWrong, &gcProcess::onCellClaimed>(this);
    listenEvent<gcEvent::RunUndone, &gcProcess::onRunUndone>(this);
    events_.addListener(this);
}

gcProcess::~gcProcess() { clear(); }

void gcProcess::onLevelStarted() { setAllLocked(false); }

// Only filled cells count. The cell is appended without first looking for it in the list.
void gcProcess::onCellClaimed(gcElement* cell) {
    if (cell != nullptr && cell->type == GEElement::FILLED) {
        lists_[SOLVED].push_back(cell);
    }
}

// Only the first occurrence of each undone cell leaves the solved list; cells not in it are
// skipped.
void gcProcess::onRunUndone(const gcCellList* cells) {
    if (cells == nullptr) {
        return;
    }
    std::vector<gcElement*>& solved = lists_[SOLVED];
    for (gcElement* cell : *cells) {
        const auto first = std::find(solved.begin(), solved.end(), cell);
        if (first != solved.end()) {
            solved.erase(first);
        }
    }
}

// ------------------------------------------------------------------------------------- cells

gcElement* gcProcess::cellAt(std::int32_t column, std::int32_t row) const {
    // Row-major index: column 2, row 3 on a 10-column grid gives 2 + 10 × 3 = 32. The size check
    // covers a list shorter than the grid.
    const std::vector<gcElement*>& all = lists_.at(ALL);
    if (all.empty() || column < 0 || row < 0 || column >= settings_.columns || row >= settings_.rows) {
        return nullptr;
    }
    const std::size_t index = static_cast<std::size_t>(column) +
                              static_cast<std::size_t>(settings_.columns) * static_cast<std::size_t>(row);
    return index < all.size() ? all[index] : nullptr;
}

gcElement* gcProcess::cellAtPoint(std::int32_t x, std::int32_t y) const {
    // A zero cell size would make the divisions below divide by zero.
    if (lists_.at(ALL).empty() || settings_.cellWidth < 1 || settings_.cellHeight < 1) {
        return nullptr;
    }
    // Truncated toward zero, as the division is: a point less than one cell left of (or above) the
    // grid still falls into column (row) 0.
    const float dx = static_cast<float>(x) - settings_.originX;
    const float dy = static_cast<float>(y) - settings_.originY;
    constexpr float kFar = 1.0e9f;  // no screen point is this far from the grid
    // Written as a negated test so a NaN offset fails it too; the bound keeps the casts to int32
    // in range.
    if (!(dx > -kFar && dx < kFar && dy > -kFar && dy < kFar)) {
        return nullptr;
    }
    // Example: originX 100, cellWidth 20. x = 145 gives dx 45, so column 2. x = 75 gives dx -25,
    // -25 / 20 = -1, so cellAt returns null.
    return cellAt(static_cast<std::int32_t>(dx) / settings_.cellWidth,
                  static_cast<std::int32_t>(dy) / settings_.cellHeight);
}

// The line runs along the longer axis only: the target's other coordinate is replaced by the
// start's, and ties go to the horizontal. Start (2,5) and target (6,7) give dx 4 ≥ dy 2, so the
// target becomes (6,5), the step (1,0) and the cells (2,5) to (6,5).
std::vector<gcElement*> gcProcess::cellsOnLine(gcCellPos start, gcCellPos target) const {
    std::vector<gcElement*> line;
    gcCellPos step{0, 0};
    if (!(start == target)) {
        const std::int32_t dx = target.column - start.column;
        const std::int32_t dy = target.row - start.row;
        if (std::abs(dx) >= std::abs(dy)) {
            target.row = start.row;
            step = {sign(dx), 0};
        } else {
            target.column = start.column;
            step = {0, sign(dy)};
        }
    }
    // end is one step past the target, so the loop includes the target. With start equal to target
    // the step is zero and end equals start.
    const gcCellPos end{target.column + step.column, target.row + step.row};
    gcCellPos at = start;
    // A do-while visits the start even with a zero step. Off-grid positions are skipped, but the
    // walk goes on.
    do {
        if (gcElement* cell = cellAt(at)) {
            line.push_back(cell);
        }
        at.column += step.column;
        at.row += step.row;
    } while (!(at == end));
    return line;
}

// --------------------------------------------------------------------------------- selection

void gcProcess::emptySelection() { lists_[SELECTION].clear(); }

bool gcProcess::beginSelection(GEElement::Type type) {
    const QEL::JS_POINT* mouse = QEL::gEngineCallbacks.mousePoint;
    if (mouse == nullptr) {
        return false;
    }
    const gcElement* cell = cellAtPoint(mouse->x, mouse->y);
    // Not forced, so a locked cell under the mouse starts nothing.
    return cell != nullptr && beginSelectionAt(type, cell->pos(), false);
}

bool gcProcess::beginSelectionAt(GEElement::Type type, gcCellPos pos, bool force) {
    gcElement* cell = cellAt(pos);
    if (cell == nullptr || (cell->locked && !force)) {
        return false;
    }
    // The old selection is emptied before SelectionStarting is posted; dragging and the new cell
    // are set only between the two events.
    emptySelection();
    postEvent<gcEvent::SelectionStarting>(events_, cell, type);
    dragging_ = true;
    dragType_ = type;
    lists_[SELECTION].push_back(cell);
    postEvent<gcEvent::SelectionStarted>(events_, cell, type);
    return true;
}

// Always returns false. Off the grid while not dragging, it empties the selection; while dragging,
// it leaves the selection as it is.
bool gcProcess::dragTo(GEElement::Type type) {
    const QEL::JS_POINT* mouse = QEL::gEngineCallbacks.mousePoint;
    const gcElement* cell = mouse != nullptr ? cellAtPoint(mouse->x, mouse->y) : nullptr;
    if (cell != nullptr) {
        selectTo(type, cell->pos(), false);
    } else if (!dragging_) {
        emptySelection();
    }
    return false;
}

bool gcProcess::selectTo(GEElement::Type type, gcCellPos target, bool force) {
    std::vector<gcElement*>& selection = lists_[SELECTION];
    // A repeated move to the cell already last in the selection changes nothing and posts no
    // events.
    if (!selection.empty() && selection.back()->pos() == target) {
        return false;
    }
    gcElement* cell = cellAt(target);
    if (cell == nullptr || (cell->locked && !force)) {
        return false;
    }
    if (!dragging_) {
        emptySelection();
    }
    // While dragging, the selection becomes the line from its first cell toward the target;
    // otherwise it is the target alone. The first cell is on the grid, so the line holds at least
    // that cell and next.back() exists.
    std::vector<gcElement*> next =
        dragging_ && !selection.empty() ? cellsOnLine(selection.front()->pos(), cell->pos()) : std::vector{cell};
    postEvent<gcEvent::SelectionChanging>(events_, next.back(), type);
    dragType_ = type;
    selection = std::move(next);
    postEvent<gcEvent::SelectionChanged>(events_, selection.back(), type);
    return true;
}

// silent skips the lock check and both events; the "reset_selection" command uses it. Otherwise a
// locked first cell keeps the selection.
bool gcProcess::resetSelection(bool silent) {
    const std::vector<gcElement*>& selection = lists_[SELECTION];
    if (selection.empty()) {
        return false;
    }
    if (!silent && selection.front()->locked) {
        return false;
    }
    if (!silent) {
        postEvent<gcEvent::SelectionClearing>(events_);
    }
    emptySelection();
    dragging_ = false;
    if (!silent) {
        postEvent<gcEvent::SelectionCleared>(events_);
    }
    return true;
}

bool gcProcess::openSelection(GEElement::Type type, bool force) {
    const std::vector<gcElement*>& selection = lists_[SELECTION];
    // Opening needs an active drag with a non-empty selection. force overrides only the first
    // cell's lock.
    if (!dragging_ || selection.empty() || (selection.front()->locked && !force)) {
        return false;
    }
    const JCProperty* delay = settings_.effects.find("open_delay");
    // The per-step delay is the "open_delay" effect property, 0 when it is absent.
    const float step = delay != nullptr ? delay->floatValue() : 0.0f;
    // The command is built from the selection before the selection is emptied.
    history_->execute(std::make_unique<gcCommand_Open>(selection, type, step, events_));
    emptySelection();
    dragging_ = false;
    return true;
}

// Neither locks nor dragging are checked: one cell opens as filled with no delay, through the
// history like a selection.
bool gcProcess::openCell(gcCellPos pos) {
    gcElement* cell = cellAt(pos);
    if (cell == nullptr) {
        return false;
    }
    history_->execute(std::make_unique<gcCommand_Open>(std::vector{cell}, GEElement::FILLED, 0.0f, events_));
    return true;
}

// Candidates are the solution's cells that are neither opened, opening nor locked; null when there
// are none.
gcElement* gcProcess::randomClosedCell() {
    std::vector<gcElement*> candidates;
    for (gcElement* cell : lists_[SOLUTION]) {
        // A cell a run is already opening would take the hint and open nothing more.
        if (!cell->opened && !cell->isOpening() && !cell->locked) {
            candidates.push_back(cell);
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    // The engine's shared generator: advanced once per pick.
    return candidates[QEL::randomNext() % static_cast<std::uint32_t>(candidates.size())];
}

float gcProcess::solvedFraction() const {
    // A solution without filled cells gives NaN: such a level never counts as solved.
    return static_cast<float>(lists_.at(SOLVED).size()) / static_cast<float>(lists_.at(SOLUTION).size());
}

// Points off the grid are ignored, through cellsAt.
void gcProcess::setLocked(bool locked, const std::vector<gcCellPos>& points) {
    for (gcElement* cell : cellsAt(points)) {
        cell->locked = locked;
    }
}

void gcProcess::setAllLocked(bool locked) {
    for (gcElement* cell : lists_[ALL]) {
        cell->locked = locked;
    }
}

// Keeps the points' order and any repeats; off-grid points are dropped.
std::vector<gcElement*> gcProcess::cellsAt(const std::vector<gcCellPos>& points) const {
    std::vector<gcElement*> cells;
    for (const gcCellPos& pos : points) {
        if (gcElement* cell = cellAt(pos)) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// ---------------------------------------------------------------------------------- commands

void gcProcess::onCommand(const std::deque<std::string>& tokens) {
    // Verbs not listed below are ignored.
    const std::string& verb = token(tokens, 0);
    if (verb == "effect_start") {
        createEffectBot(tokens);
    } else if (verb == "effect_end") {
        // The bots are told to finish before all of them are deleted.
        effectBots_.broadcast(QEL::MSG_FINISH, 0.0f, 0.0f, 0.0f, 0);
        effectBots_.deleteAll();
    } else if (verb == "fill" || verb == "selection") {
        // Layout: verb, from point, to point, duration, start delay and an optional cell type.
        // Only "fill" passes true to makeWalk.
        const gcCellPos from = point(token(tokens, 1));
        const gcCellPos to = point(token(tokens, 2));
        const float duration = number(token(tokens, 3));
        const float startDelay = number(token(tokens, 4));
        // Only a count of exactly six tokens reads the type; any other count uses filled.
        const GEElement::Type type = tokens.size() == 6 ? parseCellType(tokens[5]) : GEElement::FILLED;
        if (effects_ != nullptr) {
            if (QEL::JC_BASE* bot = effects_->makeWalk(verb == "fill", duration, from, to, startDelay, *this, type)) {
                effectBots_.add(bot);
            }
        }
    } else if (verb == "make_bonus") {
        if (gcElement* cell = cellAt(point(token(tokens, 1)))) {
            cell->bonus = true;
        }
    } else if (verb == "undo") {
        history_->undo();
    } else if (verb == "block") {
        // Layout: verb, lock boolean, point list, optional animation. The animation runs over the
        // listed on-grid cells, unshared.
        const std::vector<gcCellPos> listed = points(token(tokens, 2));
        setLocked(QEL::stringToBool(token(tokens, 1)), listed);
        if (!token(tokens, 3).empty()) {
            addEffect(gcCellEffects::CELL, cellsAt(listed), false, token(tokens, 3), 1.0f, 0.0f, 0.0f);
        }
    } else if (verb == "is_block") {
        // Locks or unlocks every cell; an optional animation then runs over all cells, shared.
        setAllLocked(QEL::stringToBool(token(tokens, 1)));
        if (!token(tokens, 2).empty()) {
            addEffect(gcCellEffects::CELL, lists_[ALL], true, token(tokens, 2), 1.0f, 0.0f, 0.0f);
        }
    } else if (verb == "reset_selection") {
        resetSelection(true);
    }
}

// Layout: kind, target, the points when the target is "cell", time, start delay, extra (random and
// cell kinds only), animation. "line filled" reads time at 3, delay at 4 and animation at 5; "cell
// cell" reads points at 3, time 4, delay 5, extra 6, animation 7.
void gcProcess::createEffectBot(const std::deque<std::string>& tokens) {
    const auto kind = static_cast<gcCellEffects::Kind>(parseEffectKind(token(tokens, 1)));
    const std::int32_t target = parseEffectTarget(token(tokens, 2));
    std::size_t next = 3;
    std::vector<gcElement*> listed;
    if (target == 4) {
        listed = cellsAt(points(token(tokens, 3)));
        next = 4;
    }
    const float time = number(token(tokens, next));
    const float startDelay = number(token(tokens, next + 1));
    next += 2;
    float extra = 0.0f;
    if (kind == gcCellEffects::RANDOM || kind == gcCellEffects::CELL) {
        extra = number(token(tokens, next));
        ++next;
    }
    const std::string& animation = token(tokens, next);
    if (target == 4) {
        addEffect(kind, listed, false, animation, time, startDelay, extra);
    } else {
        // The list is looked up under the target's number with operator[], so a missing key gets
        // an empty list and addEffect then returns.
        addEffect(kind, lists_[target], true, animation, time, startDelay, extra);
    }
}

void gcProcess::addEffect(gcCellEffects::Kind kind, const std::vector<gcElement*>& cells, bool shared,
                          const std::string& animation, float time, float startDelay, float extra) {
    // An effect over no cell shows nothing (and a sweep has no first and last cell to run between).
    if (effects_ == nullptr || cells.empty()) {
        return;
    }
    // The animation is looked up by name in the board settings.
    QEL::G_ANIMATION& source = settings_.animation(animation);
    if (QEL::JC_BASE* bot = effects_->makeEffect(kind, cells, shared, source, time, startDelay, extra)) {
        effectBots_.add(bot);
    }
}

// ------------------------------------------------------------------------------------- level

bool gcProcess::loadLevel(const pugi::xml_node& elements) {
    // The bots point at the old cells and go before anything else. Clue numbers load before the
    // cells are built.
    effectBots_.deleteAll();
    if (clues_ != nullptr && !clues_->loadNumbers(settings_)) {
        return false;
    }
    if (!buildCells(elements)) {
        return false;
    }
    // Bonus cells are placed before the runs are computed from the finished grid.
    placeBonusCells();
    if (clues_ != nullptr) {
        clues_->computeRuns(lists_[ALL], settings_.columns, settings_.rows);
        clues_->layout();
    }
    return true;
}

bool gcProcess::buildCells(const pugi::xml_node& elements) {
    if (!elements) {
        return false;
    }
    // Only element children count; text and comment nodes are skipped in both loops.
    std::int64_t count = 0;
    for (const pugi::xml_node& child : elements.children()) {
        count += child.type() == pugi::node_element ? 1 : 0;
    }
    // Cells are found at column + columns x row: the list must match the grid exactly.
    if (count != std::int64_t{settings_.columns} * settings_.rows) {
        return false;
    }
    // clear also replaces the history and clears the clues.
    if (!lists_[ALL].empty()) {
        clear();
    }
    const float cellWidth = static_cast<float>(settings_.cellWidth);
    const float cellHeight = static_cast<float>(settings_.cellHeight);
    // The first centre sits half a cell in from the origin.
    float x = settings_.originX + cellWidth * 0.5f;
    float y = settings_.originY + cellHeight * 0.5f;
    std::int32_t column = 0;
    std::int32_t row = 0;
    for (const pugi::xml_node& child : elements.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        std::int32_t type = 0;
        // type starts at 0 and stays 0 wherever parseInt does not write it, a missing attribute
        // included.
        QEL::parseInt(child.attribute("type").value(), type);
        auto* cell = new gcElement(column, row, static_cast<GEElement::Type>(type));
        cell->transform.position = {x, y, 0.0f};
        cell->left = x - cellWidth * 0.5f;
        cell->top = y - cellHeight * 0.5f;
        cell->width = settings_.cellWidth;
        cell->height = settings_.cellHeight;
        lists_[ALL].push_back(cell);
        if (cell->type == GEElement::FILLED) {
            lists_[SOLUTION].push_back(cell);
        }
        ++column;
        // After every blockX columns, x moves back by shiftX. With cellWidth 20, blockX 5 and
        // shiftX 2, the centres run 10, 30, 50, 70, 90, then 108. At the row's end, x is reset
        // anyway.
        if (settings_.blockX != 0 && column % settings_.blockX == 0) {
            x -= static_cast<float>(settings_.shiftX);
        }
        x += cellWidth;
        if (column == settings_.columns) {
            ++row;
            column = 0;
            x = settings_.originX + cellWidth * 0.5f;
            // Rows follow the same rule with blockY and shiftY; y keeps accumulating down the
            // grid.
            if (settings_.blockY != 0 && row % settings_.blockY == 0) {
                y -= static_cast<float>(settings_.shiftY);
            }
            y += cellHeight;
        }
    }
    return true;
}

// A Fisher-Yates shuffle of a copy of the solution list, drawn with std::rand rather than the
// engine generator. Then the first min(bonuses, size) cells are flagged. Flags are only set here,
// never cleared.
void gcProcess::placeBonusCells() {
    std::vector<gcElement*> shuffled = lists_[SOLUTION];
    if (shuffled.empty()) {
        return;
    }
    for (std::size_t i = shuffled.size() - 1; i > 0; --i) {
        const std::size_t j = static_cast<std::size_t>(std::rand()) % (i + 1);
        std::swap(shuffled[i], shuffled[j]);
    }
    const std::size_t count = std::min<std::size_t>(settings_.bonuses, shuffled.size());
    for (std::size_t i = 0; i < count; ++i) {
        shuffled[i]->bonus = true;
    }
}

void gcProcess::clear() {
    // The bots and the commands point at cells: they go first.
    effectBots_.deleteAll();
    history_ = std::make_unique<JCCommandHistory>();
    // Every list is emptied before any cell is deleted, so no list holds a deleted pointer while
    // the cells are freed.
    std::vector<gcElement*> doomed;
    doomed.swap(lists_[ALL]);
    for (auto& [key, list] : lists_) {
        list.clear();
    }
    for (gcElement* cell : doomed) {
        delete cell;
    }
    if (clues_ != nullptr) {
        clues_->clear();
    }
    dragging_ = false;
}

void gcProcess::update() {
    // The engine's frame time drives the clues and every cell.
    const float dt = QEL::gEngineCallbacks.frameTime;
    if (clues_ != nullptr) {
        clues_->update(dt);
    }
    effectBots_.update();
    const std::vector<gcElement*>& all = lists_[ALL];
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->update(dt);
    }
}

// Cells first, then the selection, the clue numbers and marks, and the effect bots on top.
void gcProcess::draw() {
    drawCells();
    drawSelection();
    if (clues_ != nullptr) {
        clues_->drawNumbers();
        clues_->drawMarks();
    }
    effectBots_.draw();
}

// Three passes: opened filled squares, then crosses and mistake marks, then playing effects over
// everything.
void gcProcess::drawCells() {
    const std::vector<gcElement*>& all = lists_[ALL];
    for (gcElement* cell : all) {
        if (cell->opened && cell->type == GEElement::FILLED) {
            cell->square.draw();
        }
    }
    // A cell opened by a wrong claim shows the mistake mark: over its square, in place of its cross.
    for (gcElement* cell : all) {
        // The mistake mark needs a texture. Without one, an opened wrong non-filled cell shows its
        // cross, and a filled one only its square.
        const bool marked = cell->opened && !cell->right && cell->mistake.hasTexture();
        if (cell->opened && cell->type != GEElement::FILLED && !marked) {
            cell->cross.draw();
        }
        if (marked) {
            cell->mistake.draw();
        }
    }
    for (gcElement* cell : all) {
        if (cell->effect.isPlaying()) {
            cell->effect.draw();
        }
    }
}

void gcProcess::drawSelection() {
    const std::vector<gcElement*>& selection = lists_[SELECTION];
    for (gcElement* cell : selection) {
        // Cell types other than filled and empty draw no selection mark.
        if (dragType_ == GEElement::FILLED) {
            cell->selectionYes.draw();
        } else if (dragType_ == GEElement::EMPTY) {
            cell->selectionNo.draw();
        }
    }
    // The counter needs the style's font; without one it is left out.
    const JCTextStyle& style = settings_.selectionStyle();
    QEL::JC_WFONT* font = style.font;
    // Counters appear only for two or more cells. Labels run from 1 at the first selected cell: a
    // three-cell line shows 1, 2, 3 at the cell centres.
    if (selection.size() < 2 || font == nullptr) {
        return;
    }
    font->setColor(style.color);
    font->setAnchor(style.anchor);
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const QEL::JS_VECTOR3& centre = selection[i]->transform.position;
        font->print(centre.x, centre.y, L"%i", static_cast<std::int32_t>(i + 1));
    }
}

// Each cell loads from the board settings; the clues load after the cells.
void gcProcess::loadResources() {
    for (gcElement* cell : lists_[ALL]) {
        cell->loadResources(settings_);
    }
    if (clues_ != nullptr) {
        clues_->loadResources();
    }
}

// Releases in the same order as loadResources.
void gcProcess::releaseResources() {
    for (gcElement* cell : lists_[ALL]) {
        cell->releaseResources();
    }
    if (clues_ != nullptr) {
        clues_->releaseResources();
    }
}
