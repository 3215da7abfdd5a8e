#pragma once
// Board cells and the command that opens a run of them. A cell knows its place, its true type
// from the level file and whether it is locked, a bonus cell, opened and claimed right; it carries
// its own copies of the board's animations and selection marks. The open command schedules its
// cells one after another and reports every claim and the finished run through the dispatcher.

#include "engine/core/base_object.h"
#include "engine/core/commands.h"
#include "engine/core/records.h"
#include "engine/graphics/sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QEL {
class gEventManager;
}

class gcBoardSettings;
class gcCommand_Open;

// Cell types: 100 filled (a square of the picture), 101 empty (a cross). A level file may give any
// number; every value other than 100 counts as not filled.
struct GEElement {
    enum Type : std::int32_t {
        FILLED = 100,
        EMPTY = 101,
    };
};

// "cross" gives 101; every other text gives 100.
GEElement::Type parseCellType(const std::string& text);

// A grid position: column, row.
struct gcCellPos {
    std::int32_t column = 0;
    std::int32_t row = 0;

    bool operator==(const gcCellPos&) const = default;
};

class gcElement {
public:
    // Called when the cell has opened, with the command that scheduled it and whether the claim
    // was right.
    using OpenedCallback = void (*)(gcCommand_Open* command, gcElement* cell, bool right);

    gcElement(std::int32_t column, std::int32_t row, GEElement::Type type);
    // Deletes the bots still queued; the sprites give their textures back.
    ~gcElement();
    gcElement(const gcElement&) = delete;
    gcElement& operator=(const gcElement&) = delete;

    gcCellPos pos() const { return {column, row}; }

    // Asks the cell to open after the delay (seconds, counted by the board's updates). False, and
    // nothing changes, when the cell is opened or still has a bot queued.
    bool scheduleOpen(float delay, GEElement::Type claimed, gcCommand_Open* command, OpenedCallback callback);
    // Opens the cell now: it shows the animation of its true type (and the mistake mark after a wrong
    // claim) and calls the opened callback.
    void open();
    // A run has scheduled the cell and it has not opened yet.
    bool isOpening() const { return !bots.empty(); }

    // Takes copies of the board's "square", "cross" and "mistake" animations and of the selection
    // marks, all drawn relative to the cell's centre.
    void loadResources(gcBoardSettings& settings);
    // Gives the textures of the copies back; they draw the default texture until loaded again.
    void releaseResources();

    // Plays a copy of the animation on the cell, from its start.
    void playEffect(const QEL::G_ANIMATION& animation);
    // The effect animation stops playing (and is no longer drawn).
    void stopEffect() { effect.playing = false; }

    // One frame: runs the front bot of the queue, then advances the three animations.
    void update(float dt);

    std::int32_t column;
    std::int32_t row;
    GEElement::Type type;
    // Its position is the cell's centre; the animations and marks hang from it.
    QEL::JS_TRANSFORM transform;
    gcCommand_Open* owner = nullptr;  // not owned
    OpenedCallback openedCallback = nullptr;
    QEL::JS_BOT_QUEUE bots;
    bool locked = false;
    bool bonus = false;
    bool opened = false;
    bool right = false;
    float left = 0.0f;
    float top = 0.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    QEL::G_SPRITE selectionYes;
    QEL::G_SPRITE selectionNo;
    QEL::G_ANIMATION square;
    QEL::G_ANIMATION cross;
    QEL::G_ANIMATION mistake;  // the board's "mistake": marks a cell opened by a wrong claim
    QEL::G_ANIMATION effect;

private:
    static std::int32_t onOpenTime(std::intptr_t cell);
};

// Plays the animation from its start: playing, step +1, no delay, from the first frame when its
// "reverese" flag is set, else from its last frame.
void playFromStart(QEL::G_ANIMATION& animation);

// Opens a run of cells, one every `step` seconds, in the order given. Kept by the board's undo
// history.
class gcCommand_Open : public JICommandBase {
public:
    gcCommand_Open(std::vector<gcElement*> cells, GEElement::Type type, float step, QEL::gEventManager& events);

    // Schedules the cells that accept it at 0, step, 2 x step, ...; the others (already opened, or
    // still pending) leave the run. True when some cell remains.
    bool execute() override;
    // Every cell of the run is closed again; event 22 with the run.
    void undo() override;
    // Every cell of the run has opened.
    bool isComplete() override { return openedCount_ == static_cast<std::int32_t>(cells_.size()); }

    // The opened callback the command gives its cells: event 18 (right) or 19 (wrong) with the
    // cell; after the last cell event 20 (all right) or 21 (some wrong) with the run.
    static void onCellOpened(gcCommand_Open* command, gcElement* cell, bool right);

    const std::vector<gcElement*>& cells() const { return cells_; }
    GEElement::Type type() const { return type_; }
    float step() const { return step_; }
    bool allRight() const { return allRight_; }
    std::int32_t openedCount() const { return openedCount_; }

private:
    std::vector<gcElement*> cells_;  // not owned
    GEElement::Type type_;
    float step_;
    bool allRight_ = true;
    std::int32_t openedCount_ = 0;
    QEL::gEventManager* events_;
};
