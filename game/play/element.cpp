/*
 * Builds and drives board cells and the command that opens a run of them. A cell is scheduled by
 * queueing a tick bot that carries the cell's own address. When update runs the queue and the tick
 * completes, onOpenTime turns that word back into the cell and calls open. open plays the
 * animation of the cell's true type, adds the mistake mark after a wrong claim, and calls the
 * owner's callback. gcCommand_Open::execute staggers the schedules by step and keeps only the
 * cells that accepted. onCellOpened counts the openings and posts the run's result when the count
 * reaches the run's size.
 */
#include "game/play/element.h"

#include "engine/graphics/bots.h"
#include "game/play/board_events.h"
#include "game/play/board_settings.h"

#include <algorithm>
#include <utility>

GEElement::Type parseCellType(const std::string& text) {
    // Only the exact text "cross" maps to EMPTY; an empty, unknown or differently cased text gives
    // FILLED.
    return text == "cross" ? GEElement::EMPTY : GEElement::FILLED;
}

void playFromStart(QEL::G_ANIMATION& animation) {
    // The delay is zeroed so playback begins at once. A reversed animation starts at frame 0, any
    // other at its last frame, e.g. frame 11 of a 12-frame animation.
    animation.delay = 0.0f;
    animation.startPlayback(animation.isReverse() ? 0 : animation.frameCount() - 1);
}

// ------------------------------------------------------------------------------------------ cell

gcElement::gcElement(std::int32_t column, std::int32_t row, GEElement::Type type)
    : column(column), row(row), type(type) {}

// A pending tick holds this cell's address, so the cell's queue is cleared when the cell goes.
gcElement::~gcElement() { QEL::clearBotQueue(bots); }

bool gcElement::scheduleOpen(float delay, GEElement::Type claimed, gcCommand_Open* command,
                             OpenedCallback callback) {
    // The refusal check comes before any field is written, so a refused cell keeps the owner,
    // callback and right flag of its earlier run.
    if (opened || isOpening()) {
        return false;
    }
    owner = command;
    openedCallback = callback;
    auto* tick = new JCBot_Tick(0.0f, delay);
    // The completion keeps only a function and an integer word, so the cell travels as its
    // address. The cell must still exist when the tick completes.
    tick->completion.userWord = reinterpret_cast<std::intptr_t>(this);
    tick->completion.function = &gcElement::onOpenTime;
    bots.push_back(tick);
    // Right or wrong is settled now, by comparing the claim with the true type, but it is reported
    // only when the cell opens. For example, claiming EMPTY on a FILLED cell stores false.
    right = claimed == type;
    return true;
}

std::int32_t gcElement::onOpenTime(std::intptr_t cell) {
    // Static trampoline for the bot completion; it always returns 0.
    reinterpret_cast<gcElement*>(cell)->open();
    return 0;
}

void gcElement::open() {
    // The flag is set before the callback runs, so the callback and the events it posts already
    // see the cell opened.
    opened = true;
    if (type == GEElement::FILLED) {
        playFromStart(square);
    } else if (type == GEElement::EMPTY) {
        playFromStart(cross);
    }
    if (!right) {
        playFromStart(mistake);
    }
    // A cell that is opened without having been scheduled has no callback and reports nothing.
    if (openedCallback != nullptr) {
        openedCallback(owner, this, right);
    }
}

namespace {

// The copy hangs from the cell's centre and holds a texture of its own (the template may not have
// taken one yet), given back by the cell.
template <class Drawable>
void takeCopy(Drawable& target, const Drawable& source, const QEL::JS_TRANSFORM* parent) {
    // Assignment takes the template's whole state; only the parent and the texture are then made
    // the copy's own.
    target = source;
    if (target.transform != nullptr) {
        target.transform->parent = parent;
    }
    target.acquireTexture();
}

}  // namespace

void gcElement::loadResources(gcBoardSettings& settings) {
    // These copies must be taken before open or update use them, since each animation plays its
    // own copy.
    takeCopy(square, settings.animation("square"), &transform);
    takeCopy(cross, settings.animation("cross"), &transform);
    takeCopy(mistake, settings.animation("mistake"), &transform);
    takeCopy(selectionYes, settings.selectionYes, &transform);
    takeCopy(selectionNo, settings.selectionNo, &transform);
}

void gcElement::releaseResources() {
    square.releaseTexture();
    cross.releaseTexture();
    mistake.releaseTexture();
    // The effect copy is released here as well, because playEffect acquires a texture for it.
    effect.releaseTexture();
    selectionYes.releaseTexture();
    selectionNo.releaseTexture();
}

void gcElement::playEffect(const QEL::G_ANIMATION& animation) {
    takeCopy(effect, animation, &transform);
    playFromStart(effect);
}

void gcElement::update(float dt) {
    // The bot queue runs before the animations advance, so a cell that opens in this frame also
    // advances its animation in the same update.
    QEL::runBotQueue(bots);
    square.update(dt);
    cross.update(dt);
    mistake.update(dt);
    effect.update(dt);
}

// --------------------------------------------------------------------------------- open command

gcCommand_Open::gcCommand_Open(std::vector<gcElement*> cells, GEElement::Type type, float step,
                               QEL::gEventManager& events)
    : JICommandBase("open"), cells_(std::move(cells)), type_(type), step_(step), events_(&events) {}

bool gcCommand_Open::execute() {
    // The delay grows only for accepted cells. With a step of 0.1 and cells A (accepted), B
    // (refused) and C (accepted), C opens at 0.1, not 0.2.
    float delay = 0.0f;
    std::vector<gcElement*> refused;
    for (gcElement* cell : cells_) {
        if (cell->scheduleOpen(delay, type_, this, &gcCommand_Open::onCellOpened)) {
            delay += step_;
        } else {
            refused.push_back(cell);
        }
    }
    // Refused cells are erased after the loop, because erasing from cells_ inside the range-for
    // would invalidate its iterators. Each erase removes only the first matching entry.
    for (gcElement* cell : refused) {
        const auto first = std::find(cells_.begin(), cells_.end(), cell);
        if (first != cells_.end()) {
            cells_.erase(first);
        }
    }
    // False means that no cell was scheduled.
    return !cells_.empty();
}

void gcCommand_Open::undo() {
    for (gcElement* cell : cells_) {
        // Only the opened flag is cleared. The animations, allRight_ and openedCount_ stay as they
        // are.
        cell->opened = false;
    }
    postEvent<gcEvent::RunUndone>(*events_, &cells_);
}

void gcCommand_Open::onCellOpened(gcCommand_Open* command, gcElement* cell, bool right) {
    if (right) {
        postEvent<gcEvent::ClaimRight>(*command->events_, cell);
    } else {
        // Once a claim is wrong, allRight_ stays false for the rest of the run.
        command->allRight_ = false;
        postEvent<gcEvent::ClaimWrong>(*command->events_, cell);
    }
    // The count rises after the cell's own event is posted, so the run's result is posted after
    // the last cell's claim event. With a run of 3 cells, the third call makes the count 3, which
    // matches the size.
    ++command->openedCount_;
    if (command->isComplete()) {
        if (command->allRight_) {
            postEvent<gcEvent::RunAllRight>(*command->events_, &command->cells_);
        } else {
            postEvent<gcEvent::RunSomeWrong>(*command->events_, &command->cells_);
        }
    }
}
