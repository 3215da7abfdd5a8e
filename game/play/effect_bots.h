#pragma once
// Scripted animation on the board: bots that play an animation on cells (all at once, swept by a
// diagonal line, one random cell at a time), bots that walk the board's selection from one cell to
// another (the fill bot then opens the run as a release would), and the bot that sends a text
// command after its delay. The board's "process" commands make them through gcCellEffectBots;
// they live in the board's effect bots and end by answering -113.

#include "engine/core/events.h"
#include "engine/core/records.h"
#include "engine/graphics/bots.h"
#include "engine/graphics/sprite.h"
#include "game/play/element.h"
#include "game/play/process.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

// Interpolates two floats from one point to another over the duration, writing every step into the
// target; completes when the duration has passed.
template <class T>
class JCBot_LerpT : public JCBot {
public:
    // The target (not owned) must outlive the bot.
    JCBot_LerpT(const T& from, const T& to, float duration, T* target, float delay = 0.0f);

    std::int32_t update(float dt) override;
    // Elapsed := duration, then the completion.
    void finish() override;

private:
    T from_;
    T to_;
    float duration_;
    T* target_;
    float elapsed_ = 0.0f;
};

extern template class JCBot_LerpT<QEL::JS_VECTOR2>;

// Plays the animation on every cell at once: once (time > 0), ending after the animation's length,
// or for ever (time <= 0), restarting every length + extra seconds.
class gcBot_ElementsEffect_Cell : public JCBot {
public:
    gcBot_ElementsEffect_Cell(const std::vector<gcElement*>& cells, const QEL::G_ANIMATION& animation, float time,
                              float startDelay, float extra);

    void onStart() override;
    std::int32_t update(float dt) override;
    // Stops every cell's effect, then the completion.
    void finish() override;

    float length() const { return length_; }
    bool repeating() const { return repeating_; }

private:
    QEL::G_ANIMATION animation_;  // own copy of the template
    float length_;                // frame count / fps
    float period_ = 0.0f;
    float elapsed_ = 0.0f;
    bool repeating_;
    std::vector<gcElement*> cells_;
};

// A diagonal line (slope -1) through the first cell's centre slides by (D, D) toward the lower right
// over the duration, D the larger of the signed distances from the first to the last cell; the
// animation plays on a cell when the line properly crosses the cell's diagonal from its top-left
// corner. Ends when the line has finished moving; cells it never reached stay unplayed.
class gcBot_ElementsEffect_Line : public JCBot {
public:
    // Time <= 0 sweeps for 5 s. An empty list plays nothing and ends on the first tick after the
    // delay.
    gcBot_ElementsEffect_Line(const std::vector<gcElement*>& cells, const QEL::G_ANIMATION& animation, float time,
                              float startDelay);

    std::int32_t update(float dt) override;
    void finish() override {}

    float duration() const { return duration_; }
    const QEL::JS_VECTOR2& sweepStart() const { return point1_; }
    const QEL::JS_VECTOR2& sweepEnd() const { return point2_; }
    std::size_t waiting() const { return waiting_.size(); }

private:
    const QEL::G_ANIMATION* animation_;  // not owned
    QEL::JS_VECTOR2 point1_;
    QEL::JS_VECTOR2 point2_;
    float duration_;
    std::vector<gcElement*> waiting_;  // cells not yet reached
};

// Plays the animation on one cell at a time, every `interval` seconds, in a shuffled order; when a
// pass has used every cell a new pass over the list starts, until more than `time` seconds have
// passed (checked only between passes), or for ever when time <= 0. An empty list ends the bot on
// its first tick after the delay.
class gcBot_ElementsEffect_Random : public JCBot {
public:
    // The shuffle's generator; tests may set their own.
    using Shuffle = std::function<void(std::vector<gcElement*>&)>;

    // With `listOutlivesBot` the bot keeps a reference to the list and reads it again at every pass
    // (the board's own lists, which follow the game); otherwise it keeps a copy.
    gcBot_ElementsEffect_Random(const std::vector<gcElement*>& cells, bool listOutlivesBot,
                                const QEL::G_ANIMATION& animation, float time, float startDelay, float interval,
                                Shuffle shuffle = {});

    std::int32_t update(float dt) override;
    // Stops the effect of every cell of the list, then the completion.
    void finish() override;

    const std::vector<gcElement*>& pass() const { return pass_; }

    // A uniform shuffle with the standard library's default engine, default-seeded once per run.
    static void defaultShuffle(std::vector<gcElement*>& cells);

private:
    void startPass();

    const QEL::G_ANIMATION* animation_;  // not owned
    std::vector<gcElement*> ownCells_;
    const std::vector<gcElement*>* cells_;  // ownCells_ or the board's list
    bool forever_;
    float time_;
    float interval_;
    float sinceLast_ = 0.0f;
    float total_ = 0.0f;
    std::vector<gcElement*> pass_;  // the back cell plays next
    Shuffle shuffle_;
};

// Walks the board's selection from one point to another, one cell per step time, forced past locks
// and the input block. The target is first moved onto the start's row or column (the axis with the
// larger distance stays; on a tie the walk goes along the row). A walk of n cells takes n + 1 step
// times (step time = duration / n, the whole duration when the points coincide): the last step only
// ends the walk.
class gcBot_ElementsSelection : public JCBot {
public:
    gcBot_ElementsSelection(float duration, gcCellPos from, gcCellPos to, float startDelay, gcProcess& board,
                            GEElement::Type type);

    // Starts the selection at the start point.
    void onStart() override;
    std::int32_t update(float dt) override;
    // Extends the selection to the target, then the completion.
    void finish() override;

    float stepTime() const { return stepTime_; }
    gcCellPos target() const { return target_; }

protected:
    // Between the last extension and the completion.
    virtual void onWalked() {}

    gcProcess& board_;
    GEElement::Type type_;

private:
    float stepTime_;
    float elapsed_ = 0.0f;
    gcCellPos current_;
    gcCellPos target_;
    gcCellPos step_{0, 0};
};

// The selection walk that then opens the run with the claimed type, as a player's release does.
class gcBot_ElementsFill : public gcBot_ElementsSelection {
public:
    using gcBot_ElementsSelection::gcBot_ElementsSelection;

protected:
    void onWalked() override;
};

// Where a command text goes: the game's command router.
using gcCommandSink = Closure<void(const std::string&)>;

// Sends its command through the router once its delay has passed, and ends on that tick's successor.
class gcBot_Message : public JCBot {
public:
    gcBot_Message(std::string command, float startDelay, gcCommandSink router);

    void onStart() override;
    std::int32_t update(float) override { return QEL::RESULT_FINISHED; }
    // Ended early: sends the command (unless it went already), then the completion.
    void finish() override;

    const std::string& command() const { return command_; }

private:
    void send();

    std::string command_;
    gcCommandSink router_;
    bool sent_ = false;
};

// The makers the board uses for its "process" commands.
class gcCellEffectBots : public gcCellEffects {
public:
    // One maker serves every board: it keeps nothing.
    static gcCellEffectBots& shared();

    QEL::JC_BASE* makeEffect(Kind kind, const std::vector<gcElement*>& cells, bool shared,
                             QEL::G_ANIMATION& animation, float time, float startDelay, float extra) override;
    QEL::JC_BASE* makeWalk(bool opensRun, float duration, gcCellPos from, gcCellPos to, float startDelay,
                           gcProcess& board, GEElement::Type type) override;
};
