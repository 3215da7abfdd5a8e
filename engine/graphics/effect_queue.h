#pragma once
// Effect sequences: groups of time-driven objects run one group after another. Each step is a
// JC_BASE_LIST whose objects run together; once every object of the running step has finished, the
// step ends and the next one starts in the following frame. The typed sequence attaches a callback
// and a value to every step and calls the callback with the value when the step ends.
//
// Use: add a step (addCallbackStep or addStep), append its objects to backStep() (the step owns
// them), repeat; keep the sequence in a growable array, call update once per frame and delete the
// sequence when update answers true (QEL::updateEffects / QEL::deleteAllEffects do both).

#include "engine/core/base_object.h"
#include "engine/core/events.h"

#include <deque>

namespace QEL {

class G_EFFECT_BASE {
public:
    // No step.
    G_EFFECT_BASE() = default;
    // Deletes the objects of every step.
    virtual ~G_EFFECT_BASE();
    G_EFFECT_BASE(const G_EFFECT_BASE&) = delete;
    G_EFFECT_BASE& operator=(const G_EFFECT_BASE&) = delete;

    // False without a step. Otherwise runs one update pass over the front step's objects (a
    // finished object is deleted) and answers true when that step is now empty.
    virtual bool update();
    // Appends a new empty step at the back.
    virtual void addStep();

    // The step that addStep appended last (the sequence must hold a step).
    JC_BASE_LIST& backStep() { return steps_.back(); }
    std::size_t stepCount() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }

protected:
    std::deque<JC_BASE_LIST> steps_;  // front: the running step
};

// The typed sequence over a pointer value type (G_EFFECT_T<gcElement*>, G_EFFECT_T<GG_EFFECT_BONUS*>).
template <class Value>
class G_EFFECT_T : public G_EFFECT_BASE {
public:
    // Called as function(owner, value) when its step ends; a null function means none.
    using Callback = Closure<void(Value)>;

    G_EFFECT_T() = default;
    ~G_EFFECT_T() override = default;

    // False while the front step runs (or there is no step). When the front step has ended: its
    // callback runs with its value, the step, callback and value are removed, and the answer is
    // true when no step is left. The next step runs from the next update on.
    bool update() override {
        if (!G_EFFECT_BASE::update()) {
            return false;
        }
        if (!callbacks_.empty() && callbacks_.front()) {
            // A copy: the callback may add steps, which may move the queues' elements.
            const Callback callback = callbacks_.front();
            const Value value = values_.empty() ? Value{} : values_.front();
            callback(value);
        }
        if (!steps_.empty()) {
            steps_.front().deleteAll();  // empty by now; nothing is left behind
            steps_.pop_front();
        }
        if (!callbacks_.empty()) {
            callbacks_.pop_front();
        }
        if (!values_.empty()) {
            values_.pop_front();
        }
        return steps_.empty();
    }

    // A step that ends silently.
    void addStep() override { addCallbackStep(Callback{}, Value{}); }

    // A step whose end calls the callback with the value.
    void addCallbackStep(Callback callback, Value value) {
        G_EFFECT_BASE::addStep();
        callbacks_.push_back(callback);
        values_.push_back(value);
    }

private:
    std::deque<Callback> callbacks_;  // one per step, front: the running step's
    std::deque<Value> values_;        // one per step
};

}  // namespace QEL
