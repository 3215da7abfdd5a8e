#include "engine/graphics/effect_queue.h"

namespace QEL {

G_EFFECT_BASE::~G_EFFECT_BASE() {
    for (JC_BASE_LIST& step : steps_) {
        step.deleteAll();
    }
}

bool G_EFFECT_BASE::update() {
    if (steps_.empty()) {
        return false;
    }
    // Objects may append steps from their callbacks during the pass: appending to a deque keeps
    // the front step where it is.
    JC_BASE_LIST& front = steps_.front();
    front.update();
    return front.empty();
}

void G_EFFECT_BASE::addStep() { steps_.emplace_back(); }

}  // namespace QEL
