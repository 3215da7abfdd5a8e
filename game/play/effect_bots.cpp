/*
 * Implements the board's scripted bots: a two-component interpolator, three ways of playing an
 * animation over a cell list, selection walks and a delayed command. The bots advance in
 * update(dt), answering 0 while running and RESULT_FINISHED once done, and their finish() puts
 * them in their end state before complete(). The line sweep owns two interpolators as children
 * that move its line's end points. The walks drive the board through beginSelectionAt and
 * selectTo. gcCellEffectBots picks the concrete class from the effect kind or the opensRun flag.
 */
#include "game/play/effect_bots.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The cross product of (b - a) and (c - a): its sign tells on which side of the line a-b c lies.
float side(const QEL::JS_VECTOR2& a, const QEL::JS_VECTOR2& b, const QEL::JS_VECTOR2& c) {
    // With a = (0, 0) and b = (1, 0), c = (0, 1) gives 1, c = (0, -1) gives -1, and any c on the
    // line gives 0.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// True when each segment's ends lie strictly on opposite sides of the other's line: a touching end
// or two segments on one line do not cross.
bool properlyCross(const QEL::JS_VECTOR2& a, const QEL::JS_VECTOR2& b, const QEL::JS_VECTOR2& c,
                   const QEL::JS_VECTOR2& d) {
    const float c1 = side(a, b, c);
    const float c2 = side(a, b, d);
    const float c3 = side(c, d, a);
    const float c4 = side(c, d, b);
    return ((c1 > 0.0f && c2 < 0.0f) || (c1 < 0.0f && c2 > 0.0f)) &&
           ((c3 > 0.0f && c4 < 0.0f) || (c3 < 0.0f && c4 > 0.0f));
}

std::int32_t sign(std::int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

// ----------------------------------------------------------------------------------- interpolator

template <class T>
JCBot_LerpT<T>::JCBot_LerpT(const T& from, const T& to, float duration, T* target, float delay)
    : JCBot(delay), from_(from), to_(to), duration_(duration), target_(target) {}

template <class T>
std::int32_t JCBot_LerpT<T>::update(float dt) {
    elapsed_ += dt;
    // No duration: at the end at once (0 / 0 would write NaN).
    const float t = duration_ > 0.0f ? elapsed_ / duration_ : 1.0f;
    if (t <= 0.0f) {
        *target_ = from_;
    } else if (t >= 1.0f) {
        *target_ = to_;
    } else {
        target_->x = from_.x + (to_.x - from_.x) * t;
        target_->y = from_.y + (to_.y - from_.y) * t;
    }
    // The end is tested on elapsed, not t, so a zero duration ends on the first update; finish
    // then pins elapsed to the duration.
    if (elapsed_ >= duration_) {
        finish();
        return QEL::RESULT_FINISHED;
    }
    return 0;
}

template <class T>
void JCBot_LerpT<T>::finish() {
    elapsed_ = duration_;
    complete();
}

// Only the JS_VECTOR2 form is built here; update touches only x and y, and the header's extern
// declaration keeps other files from instantiating it.
template class JCBot_LerpT<QEL::JS_VECTOR2>;

// -------------------------------------------------------------------------------- every cell

gcBot_ElementsEffect_Cell::gcBot_ElementsEffect_Cell(const std::vector<gcElement*>& cells,
                                                     const QEL::G_ANIMATION& animation, float time, float startDelay,
                                                     float extra)
    : JCBot(startDelay),
      animation_(animation),
      length_(static_cast<float>(animation.frameCount()) / animation.fps),
      repeating_(time <= 0.0f),
      cells_(cells) {
    // A one-shot bot is governed by length_ alone. When repeating, 12 frames at 24 fps with extra
    // 0.25 give a length of 0.5 s and a restart every 0.75 s.
    if (repeating_) {
        period_ = length_ + extra;
    }
}

void gcBot_ElementsEffect_Cell::onStart() {
    for (gcElement* cell : cells_) {
        cell->playEffect(animation_);
    }
    // Restarting resets elapsed to zero, so the overshoot past the period is dropped.
    elapsed_ = 0.0f;
}

std::int32_t gcBot_ElementsEffect_Cell::update(float dt) {
    elapsed_ += dt;
    // A repeating bot never reports itself finished from update; only an outside finish ends it
    // and stops the cells.
    if (repeating_) {
        if (elapsed_ >= period_) {
            onStart();
        }
        return 0;
    }
    if (elapsed_ >= length_) {
        finish();
        return QEL::RESULT_FINISHED;
    }
    return 0;
}

void gcBot_ElementsEffect_Cell::finish() {
    for (gcElement* cell : cells_) {
        cell->stopEffect();
    }
    complete();
}

// -------------------------------------------------------------------------------------- sweep

gcBot_ElementsEffect_Line::gcBot_ElementsEffect_Line(const std::vector<gcElement*>& cells,
                                                     const QEL::G_ANIMATION& animation, float time, float startDelay)
    : JCBot(startDelay), animation_(&animation), duration_(time <= 0.0f ? 5.0f : time), waiting_(cells) {
    // Without cells there is no line: the bot ends on its first tick after the delay.
    if (waiting_.empty()) {
        return;
    }
    const QEL::JS_VECTOR3& first = waiting_.front()->transform.position;
    const QEL::JS_VECTOR3& last = waiting_.back()->transform.position;
    // With the first cell at (0, 0) and the last at (300, 200), d = 300. The line then runs from
    // (-300, 300) to (300, -300), and both movers shift their end by (300, 300).
    const float d = std::max(last.y - first.y, last.x - first.x);
    point1_ = {first.x - d, first.y + d};
    point2_ = {first.x + d, first.y - d};
    // The movers run from the first tick, during the start delay as well.
    children_.add(new JCBot_LerpT<QEL::JS_VECTOR2>(point1_, {first.x, first.y + 2.0f * d}, duration_, &point1_));
    children_.add(new JCBot_LerpT<QEL::JS_VECTOR2>(point2_, {first.x + 2.0f * d, first.y}, duration_, &point2_));
}

std::int32_t gcBot_ElementsEffect_Line::update(float) {
    // This bot has no clock of its own and ignores dt: the sweep lasts as long as its movers do.
    if (children_.empty()) {
        complete();
        return QEL::RESULT_FINISHED;
    }
    // Played cells leave the waiting list, so a cell plays at most once, on the first tick its
    // top-left to bottom-right diagonal is crossed.
    std::erase_if(waiting_, [this](gcElement* cell) {
        const QEL::JS_VECTOR2 topLeft{cell->left, cell->top};
        const QEL::JS_VECTOR2 bottomRight{cell->left + static_cast<float>(cell->width),
                                          cell->top + static_cast<float>(cell->height)};
        if (!properlyCross(point1_, point2_, topLeft, bottomRight)) {
            return false;
        }
        cell->playEffect(*animation_);
        return true;
    });
    return 0;
}

// ------------------------------------------------------------------------------------- random

gcBot_ElementsEffect_Random::gcBot_ElementsEffect_Random(const std::vector<gcElement*>& cells, bool listOutlivesBot,
                                                         const QEL::G_ANIMATION& animation, float time,
                                                         float startDelay, float interval, Shuffle shuffle)
    : JCBot(startDelay),
      animation_(&animation),
      cells_(&cells),
      forever_(time <= 0.0f),
      time_(time),
      interval_(interval),
      shuffle_(shuffle ? std::move(shuffle) : Shuffle(&gcBot_ElementsEffect_Random::defaultShuffle)) {
    if (!listOutlivesBot) {
        // A list of named cells exists only while its command runs.
        ownCells_ = cells;
        cells_ = &ownCells_;
    }
    // The first pass is shuffled at construction, before the start delay.
    startPass();
}

void gcBot_ElementsEffect_Random::defaultShuffle(std::vector<gcElement*>& cells) {
    static std::default_random_engine engine;
    std::shuffle(cells.begin(), cells.end(), engine);
}

void gcBot_ElementsEffect_Random::startPass() {
    // Each pass copies the list afresh, so with a board list, cells added since the last pass take
    // part.
    pass_ = *cells_;
    shuffle_(pass_);
}

std::int32_t gcBot_ElementsEffect_Random::update(float dt) {
    sinceLast_ += dt;
    if (sinceLast_ >= interval_) {
        // The total advances only on interval ticks. With 3 cells, interval 0.5 and time 1.0,
        // cells play at 0.5, 1.0 and 1.5; the total is then 1.5, over time, and the bot finishes.
        total_ += sinceLast_;
        sinceLast_ = 0.0f;
        if (!pass_.empty()) {
            pass_.back()->playEffect(*animation_);
            pass_.pop_back();
        }
    }
    // Cells are popped only on interval ticks, so the end-of-pass test is reached right after the
    // last cell plays.
    if (!pass_.empty()) {
        return 0;
    }
    // A list with no cell has nothing to play: the bot ends rather than start empty passes.
    if (!cells_->empty() && (forever_ || total_ <= time_)) {
        startPass();
        return 0;
    }
    finish();
    return QEL::RESULT_FINISHED;
}

void gcBot_ElementsEffect_Random::finish() {
    for (gcElement* cell : *cells_) {
        cell->stopEffect();
    }
    complete();
}

// -------------------------------------------------------------------------------------- walks

gcBot_ElementsSelection::gcBot_ElementsSelection(float duration, gcCellPos from, gcCellPos to, float startDelay,
                                                 gcProcess& board, GEElement::Type type)
    : JCBot(startDelay), board_(board), type_(type), current_(from), target_(to) {
    const std::int32_t dx = to.column - from.column;
    const std::int32_t dy = to.row - from.row;
    // From (2, 3) to (7, 5): dx = 5 and dy = 2, so the target becomes (7, 3), the step is (1, 0),
    // n = 5 and each step takes a fifth of the duration.
    if (std::abs(dx) >= std::abs(dy)) {
        target_.row = from.row;
        step_ = {sign(dx), 0};
    } else {
        target_.column = from.column;
        step_ = {0, sign(dy)};
    }
    const std::int32_t n = std::max(std::abs(dx), std::abs(dy));
    stepTime_ = n == 0 ? duration : duration / static_cast<float>(n);
}

void gcBot_ElementsSelection::onStart() { board_.beginSelectionAt(type_, current_, true); }

std::int32_t gcBot_ElementsSelection::update(float dt) {
    elapsed_ += dt;
    if (elapsed_ < stepTime_) {
        return 0;
    }
    // The timer restarts from zero at each step, dropping any overshoot.
    elapsed_ = 0.0f;
    if (current_ == target_) {
        finish();
        return QEL::RESULT_FINISHED;
    }
    current_.column += step_.column;
    current_.row += step_.row;
    board_.selectTo(type_, current_, true);
    return 0;
}

void gcBot_ElementsSelection::finish() {
    // An early finish still extends the selection all the way to the target.
    board_.selectTo(type_, target_, true);
    onWalked();
    complete();
}

// The open happens only after the selection has reached the target.
void gcBot_ElementsFill::onWalked() { board_.openSelection(type_, true); }

// ------------------------------------------------------------------------------------ message

gcBot_Message::gcBot_Message(std::string command, float startDelay, gcCommandSink router)
    : JCBot(startDelay), command_(std::move(command)), router_(router) {}

void gcBot_Message::send() {
    // The flag makes onStart and finish send together only once; with no router, the command still
    // counts as sent.
    if (sent_) {
        return;
    }
    sent_ = true;
    if (router_) {
        router_(command_);
    }
}

void gcBot_Message::onStart() { send(); }

void gcBot_Message::finish() {
    send();
    complete();
}

// --------------------------------------------------------------------------------------- maker

gcCellEffectBots& gcCellEffectBots::shared() {
    // A function-local static, built on first use.
    static gcCellEffectBots maker;
    return maker;
}

QEL::JC_BASE* gcCellEffectBots::makeEffect(Kind kind, const std::vector<gcElement*>& cells, bool shared,
                                           QEL::G_ANIMATION& animation, float time, float startDelay, float extra) {
    // Only the random bot receives the shared flag; the line and cell bots copy the list either
    // way.
    switch (kind) {
        case LINE:
            return new gcBot_ElementsEffect_Line(cells, animation, time, startDelay);
        case RANDOM:
            return new gcBot_ElementsEffect_Random(cells, shared, animation, time, startDelay, extra);
        case CELL:
            return new gcBot_ElementsEffect_Cell(cells, animation, time, startDelay, extra);
    }
    // A kind outside the three gives no bot.
    return nullptr;
}

QEL::JC_BASE* gcCellEffectBots::makeWalk(bool opensRun, float duration, gcCellPos from, gcCellPos to,
                                         float startDelay, gcProcess& board, GEElement::Type type) {
    if (opensRun) {
        return new gcBot_ElementsFill(duration, from, to, startDelay, board, type);
    }
    return new gcBot_ElementsSelection(duration, from, to, startDelay, board, type);
}
