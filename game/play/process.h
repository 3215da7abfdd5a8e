#pragma once
// The board of the puzzle screen: the cells of the running level in four lists, the straight
// selection the mouse makes along the start cell's row or column, the undoable open commands, the
// "process" text commands of the tutorial and the effects, and the cell effect bots. The clue
// tracking with its panels and the makers of the effect bots plug in through the two interfaces
// below. Everything runs on the main thread.

#include "engine/core/base_object.h"
#include "engine/core/commands.h"
#include "engine/core/events.h"
#include "game/play/board_events.h"
#include "game/play/board_settings.h"
#include "game/play/element.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

class gcProcess;

// The clue tracker and the two clue panels, as the board drives them. The tracker listens to the
// claims and undos itself; it is made before the board registers, so it hears them first.
class gcBoardClues {
public:
    virtual ~gcBoardClues() = default;
    // Reads the panels' document for the level's geometry; false when a part is missing.
    virtual bool loadNumbers(const gcBoardSettings& settings) = 0;
    // The clue runs of the level's cells (all of them, row by row), then the panels' layout.
    virtual void computeRuns(const std::vector<gcElement*>& cells, std::int32_t columns, std::int32_t rows) = 0;
    virtual void layout() = 0;
    // Forgets the runs (level unload).
    virtual void clear() = 0;
    virtual void update(float dt) = 0;
    virtual void drawNumbers() = 0;
    virtual void drawMarks() = 0;
    virtual void loadResources() = 0;
    virtual void releaseResources() = 0;
};

// Makes the cell effect bots of the "process" commands. The board owns what it returns (null:
// nothing is added).
class gcCellEffects {
public:
    enum Kind : std::int32_t { LINE = 0, RANDOM = 1, CELL = 2 };

    virtual ~gcCellEffects() = default;
    // An animation over the cells (never an empty list). `shared` is set when the list is one of the
    // board's own, which lives as long as the level; otherwise it lives only during the call.
    virtual QEL::JC_BASE* makeEffect(Kind kind, const std::vector<gcElement*>& cells, bool shared,
                                     QEL::G_ANIMATION& animation, float time, float startDelay, float extra) = 0;
    // A walk of the selection from one point to another; `opensRun` opens the run at its end.
    virtual QEL::JC_BASE* makeWalk(bool opensRun, float duration, gcCellPos from, gcCellPos to, float startDelay,
                                   gcProcess& board, GEElement::Type type) = 0;
};

class gcProcess : public QEL::gListener {
public:
    // The keys of the cell lists.
    enum List : std::int32_t {
        ALL = 0,       // every cell, row by row (owned)
        SOLUTION = 1,  // the filled cells of the solution
        SOLVED = 2,    // the filled cells opened, in order of opening
        SELECTION = 3, // the first cell is where the selection started
    };

    // The board reads the settings (not owned) and talks through the dispatcher; it owns the clues
    // when given.
    gcProcess(gcBoardSettings& settings, QEL::gEventManager& events, std::unique_ptr<gcBoardClues> clues = nullptr);
    virtual ~gcProcess();
    gcProcess(const gcProcess&) = delete;
    gcProcess& operator=(const gcProcess&) = delete;

    // The effect bots' maker (not owned): the board's own bots unless another is set; with null the
    // effect commands add nothing.
    void setCellEffects(gcCellEffects* effects) { effects_ = effects; }

    // ------------------------------------------------------------ cells
    gcElement* cellAt(std::int32_t column, std::int32_t row) const;
    gcElement* cellAt(gcCellPos pos) const { return cellAt(pos.column, pos.row); }
    // The cell under a point of the screen; the gaps between blocks are not taken off.
    gcElement* cellAtPoint(std::int32_t x, std::int32_t y) const;
    const std::vector<gcElement*>& cells(List key) const { return lists_.at(key); }
    const std::vector<gcElement*>& selection() const { return lists_.at(SELECTION); }

    // ------------------------------------------------------------ selection
    // A button went down: starts a selection at the cell under the mouse.
    bool beginSelection(GEElement::Type type);
    bool beginSelectionAt(GEElement::Type type, gcCellPos pos, bool force);
    // The mouse moved: extends the selection or follows the pointer. Always false.
    bool dragTo(GEElement::Type type);
    bool selectTo(GEElement::Type type, gcCellPos target, bool force);
    // The cells of the straight line from the start toward the target, along the start's row or
    // column (the axis of the larger distance; ties go along the row).
    std::vector<gcElement*> cellsOnLine(gcCellPos start, gcCellPos target) const;
    bool resetSelection(bool silent);
    // A button went up: the selection becomes one open command of the history.
    bool openSelection(GEElement::Type type, bool force);
    // Opens one cell at once, claimed filled (the hint).
    bool openCell(gcCellPos pos);
    // A filled cell of the solution, neither opened, nor being opened by a run, nor locked, picked
    // at random; null when none.
    gcElement* randomClosedCell();
    // Opened filled cells over all filled cells.
    float solvedFraction() const;
    bool isDragging() const { return dragging_; }
    GEElement::Type dragType() const { return dragType_; }

    void setLocked(bool locked, const std::vector<gcCellPos>& points);
    void setAllLocked(bool locked);

    // ------------------------------------------------------------ commands
    // The tokens after "gameplay" and "process"; token 0 is the verb.
    void onCommand(const std::deque<std::string>& tokens);
    JCCommandHistory& history() { return *history_; }
    QEL::JC_BASE_LIST& effectBots() { return effectBots_; }

    // ------------------------------------------------------------ level
    // Builds the board of a level from its "gElements" element (the settings already read).
    bool loadLevel(const pugi::xml_node& elements);
    // The cells, row by row; false without the element or when it does not hold one child per
    // cell of the grid (then nothing is built).
    bool buildCells(const pugi::xml_node& elements);
    // The first "bonuses" cells of a shuffled copy of the solution become bonus cells.
    void placeBonusCells();
    // Level unload: the cells, their commands and the effect bots go.
    void clear();

    void update();
    void draw();
    void drawCells();
    void drawSelection();
    void loadResources();
    void releaseResources();

private:
    void onLevelStarted();
    void onCellClaimed(gcElement* cell);
    void onRunUndone(const gcCellList* cells);

    void emptySelection();
    void addEffect(gcCellEffects::Kind kind, const std::vector<gcElement*>& cells, bool shared,
                   const std::string& animation, float time, float startDelay, float extra);
    void createEffectBot(const std::deque<std::string>& tokens);
    std::vector<gcElement*> cellsAt(const std::vector<gcCellPos>& points) const;

    gcBoardSettings& settings_;
    QEL::gEventManager& events_;
    std::unique_ptr<gcBoardClues> clues_;
    gcCellEffects* effects_ = nullptr;
    GEElement::Type dragType_ = GEElement::FILLED;
    std::map<std::int32_t, std::vector<gcElement*>> lists_;
    std::unique_ptr<JCCommandHistory> history_;  // emptied with the board
    QEL::JC_BASE_LIST effectBots_;
    bool dragging_ = false;
};

// The reading of the "process" commands' words: "line" 0, "random" 1, "cell" 2, else 1.
std::int32_t parseEffectKind(const std::string& word);
// "all" 0, "filled" 1, "filled_and_opened" 2, "selected" 3, "cell" 4, else 0.
std::int32_t parseEffectTarget(const std::string& word);
