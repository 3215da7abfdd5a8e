/*
 * Runs the lists of time-driven objects and the bot queues. The level filter decides which objects
 * a pass reaches. Update ticks in list order, deletes objects that finish and sorts by priority
 * after a complete pass, while draw visits objects from back to front. passDepth_ is raised for
 * the length of each update and draw pass, so the debug checks in remove and deleteAll catch a
 * removal made from inside a callback. The bot-queue helpers tick only the head of a queue.
 */
#include "engine/core/base_object.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace QEL {

// The threshold is cut to its low byte before comparing, so 300 acts as 44; any unknown mode,
// FILTER_ALL included, admits every level.
bool passesLevelFilter(std::int32_t mode, std::int32_t threshold, std::uint8_t level) {
    const auto limit = static_cast<std::uint8_t>(threshold);
    switch (mode) {
        case FILTER_AT_MOST:
            return level <= limit;
        case FILTER_EQUAL:
            return level == limit;
        case FILTER_AT_LEAST:
            return level >= limit;
        case FILTER_NOT_EQUAL:
            return level != limit;
        default:
            return true;
    }
}

JC_BASE_LIST::JC_BASE_LIST(JC_BASE_LIST&& other) noexcept { *this = std::move(other); }

// Both lists must be outside a pass. Filters and pause state are copied, and the source keeps its
// own while losing only its objects and its sort count.
JC_BASE_LIST& JC_BASE_LIST::operator=(JC_BASE_LIST&& other) noexcept {
    if (this != &other) {
        assert(passDepth_ == 0 && other.passDepth_ == 0);
        objects_ = std::exchange(other.objects_, {});
        needsSort_ = std::exchange(other.needsSort_, 0);
        updateThreshold_ = other.updateThreshold_;
        updateFilterMode_ = other.updateFilterMode_;
        drawThreshold_ = other.drawThreshold_;
        drawFilterMode_ = other.drawFilterMode_;
        paused_ = other.paused_;
        current_ = nullptr;
        previous_ = nullptr;
    }
    return *this;
}

void JC_BASE_LIST::add(JC_BASE* object) { objects_.push_back(object); }

void JC_BASE_LIST::update() {
    if (objects_.empty() || paused_) {
        return;
    }
    ++passDepth_;
    current_ = nullptr;
    // The count is read again at every step: objects appended by callbacks are ticked too.
    for (std::size_t index = 0; index < objects_.size();) {
        // On the first step, and right after a deletion, previous_ is the object itself, so no
        // rise in priority is counted across that step.
        previous_ = current_ != nullptr ? current_ : objects_[index];
        current_ = objects_[index];
        // The counter is a byte: it stops at 255 rather than wrapping to 0, which would skip a
        // sort that is due.
        if (current_->priority > previous_->priority && needsSort_ < 255) {
            ++needsSort_;
        }
        if (!passesLevelFilter(updateFilterMode_, updateThreshold_, current_->updateLevel)) {
            ++index;
            continue;
        }
        const std::int32_t result = current_->message(MSG_TICK, 0.0f, 0.0f, 0.0f, 0);
        if (result == RESULT_FINISHED) {
            // Erase first, so the object's destructor never sees itself in the list.
            JC_BASE* finished = current_;
            objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
            current_ = nullptr;
            delete finished;
            continue;  // the same index now holds the next object
        }
        if (result == RESULT_STOP) {
            // The pass ends here: no sort, and the needs-sort count waits for a complete pass.
            current_ = nullptr;
            previous_ = nullptr;
            --passDepth_;
            return;
        }
        ++index;
    }
    if (needsSort_ >= 1) {
        // stable_sort keeps objects of equal priority in their current relative order.
        std::stable_sort(objects_.begin(), objects_.end(),
                         [](const JC_BASE* a, const JC_BASE* b) { return a->priority > b->priority; });
    }
    needsSort_ = 0;
    current_ = nullptr;
    previous_ = nullptr;
    --passDepth_;
}

void JC_BASE_LIST::draw() {
    if (objects_.empty()) {
        return;
    }
    ++passDepth_;
    // The start index is fixed when the pass begins, so objects appended by a draw callback wait
    // for the next pass. Filtered-out objects get no message, because the filter check
    // short-circuits.
    for (std::size_t index = objects_.size(); index-- > 0;) {
        current_ = objects_[index];
        if (passesLevelFilter(drawFilterMode_, drawThreshold_, current_->drawLevel) &&
            current_->message(MSG_DRAW, 0.0f, 0.0f, 0.0f, 0) == RESULT_STOP) {
            break;
        }
    }
    current_ = nullptr;
    --passDepth_;
}

std::int32_t JC_BASE_LIST::broadcast(std::int32_t msg, float a, float b, float c, std::intptr_t p,
                                     std::uint32_t id) {
    std::int32_t result = 0;
    for (std::size_t index = 0; index < objects_.size(); ++index) {
        JC_BASE* object = objects_[index];
        if (id == 0 || object->id == id) {
            // A RESULT_STOP does not end this loop; each receiver's result simply replaces the one
            // before.
            result = object->message(msg, a, b, c, p);
        }
    }
    return result;
}

bool JC_BASE_LIST::remove(JC_BASE* object) {
    assert(passDepth_ == 0 && "objects must not be removed from a list during its pass");
    // Only the first occurrence of the object is taken out.
    const auto found = std::find(objects_.begin(), objects_.end(), object);
    if (found == objects_.end()) {
        return false;
    }
    objects_.erase(found);
    return true;
}

void JC_BASE_LIST::deleteAll() {
    assert(passDepth_ == 0 && "objects must not be deleted from a list during its pass");
    // Take the objects out first: a destructor that looks at this list finds it empty.
    std::deque<JC_BASE*> doomed;
    doomed.swap(objects_);
    for (JC_BASE* object : doomed) {
        delete object;
    }
}

void JC_BASE_LIST::setUpdateFilter(std::int32_t mode, std::int32_t threshold) {
    updateFilterMode_ = mode;
    updateThreshold_ = threshold;
}

void JC_BASE_LIST::setDrawFilter(std::int32_t mode, std::int32_t threshold) {
    drawFilterMode_ = mode;
    drawThreshold_ = threshold;
}

bool runBotQueue(JS_BOT_QUEUE& queue) {
    if (queue.empty()) {
        return false;
    }
    while (!queue.empty()) {
        JC_BASE* front = queue.front();
        // The tick may change the queue, so the finished object is looked up again instead of
        // popping the front; it is deleted whether or not it was still there.
        if (front->message(MSG_TICK, 0.0f, 0.0f, 0.0f, 0) != RESULT_FINISHED) {
            break;
        }
        const auto found = std::find(queue.begin(), queue.end(), front);
        if (found != queue.end()) {
            queue.erase(found);
        }
        delete front;
    }
    return true;
}

void popBotQueueBack(JS_BOT_QUEUE& queue) {
    if (queue.empty()) {
        return;
    }
    JC_BASE* last = queue.back();
    // The object is popped before it is deleted, so its destructor never finds itself in the
    // queue.
    queue.pop_back();
    delete last;
}

void clearBotQueue(JS_BOT_QUEUE& queue) {
    while (!queue.empty()) {
        JC_BASE* front = queue.front();
        queue.pop_front();
        delete front;
    }
}

}  // namespace QEL
