/*
 * Keeps listeners and dispatchers pointing at each other: a dispatcher holds its listeners in
 * listeners_ or pendingAdditions_, and a listener holds those dispatchers in registrations_. Every
 * add, remove, forget and destructor updates both sides. Each walk and each drain raises depth_
 * for its duration. While depth_ is above zero, additions and removals are parked in the pending
 * lists, and a destroyed listener's slot is nulled so that index walks stay valid. When the
 * outermost dispatch ends, applyPending merges the pending lists and drops the null slots.
 */
#include "engine/core/events.h"

#include <algorithm>
#include <cstdio>

namespace QEL {

namespace {

// The id that postText posts and deliverText handles.
constexpr std::int32_t kItemBoughtEvent = 11;

template <typename T>
bool contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes the first occurrence; the result says whether there was one.
template <typename T>
bool eraseFirst(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

// Prints only in builds without NDEBUG; otherwise the mismatched handler is skipped silently.
void reportSignatureMismatch([[maybe_unused]] std::int32_t id) {
#ifndef NDEBUG
    std::fprintf(stderr, "event %d: a handler with another signature than the post's was skipped\n",
                 static_cast<int>(id));
#endif
}

// ---------------------------------------------------------------- gListener

gListener& gListener::operator=(const gListener& other) {
    // Only the handlers are copied. The target keeps its own registrations, so it stays with the
    // dispatchers it already belongs to.
    if (this != &other) {
        handlers_ = other.handlers_;
    }
    return *this;
}

gListener::~gListener() {
    // forget() edits registrations_, so work on a copy.
    const std::vector<gEventManager*> managers = registrations_;
    for (gEventManager* manager : managers) {
        manager->forget(this);
    }
}

const boost::any* gListener::find(std::int32_t id) const {
    auto it = handlers_.find(id);
    return it == handlers_.end() ? nullptr : &it->second;
}

bool gListener::deliverText(const std::string& text) const {
    return deliver<void(std::string)>(kItemBoughtEvent, text);
}

// ---------------------------------------------------------------- gEventManager

gEventManager::~gEventManager() {
    // Listeners that outlive this dispatcher drop it from their registrations, so their
    // destructors never call forget on a deleted manager. Null slots belong to listeners that are
    // already gone.
    for (gListener* listener : listeners_) {
        if (listener != nullptr) {
            eraseFirst(listener->registrations_, this);
        }
    }
    for (gListener* listener : pendingAdditions_) {
        eraseFirst(listener->registrations_, this);
    }
}

void gEventManager::addListener(gListener* listener) {
    if (listener == nullptr) {
        return;
    }
    // During a dispatch a pending removal is cancelled instead of being joined by an addition, and
    // the registration stays recorded. Otherwise the listener joins pendingAdditions_ once.
    if (isDispatching()) {
        if (eraseFirst(pendingRemovals_, listener)) {
            return;  // it stays registered once
        }
        if (contains(listeners_, listener) || contains(pendingAdditions_, listener)) {
            return;
        }
        pendingAdditions_.push_back(listener);
    } else {
        if (contains(listeners_, listener)) {
            return;
        }
        listeners_.push_back(listener);
    }
    // Recorded for a listed listener and for a pending one alike, because forget and both
    // destructors undo either.
    listener->registrations_.push_back(this);
}

void gEventManager::removeListener(gListener* listener) {
    if (listener == nullptr) {
        return;
    }
    if (isDispatching()) {
        // A pending addition is dropped together with its registration. A listed listener is
        // queued for removal once and keeps its registration until applyPending.
        if (eraseFirst(pendingAdditions_, listener)) {
            eraseFirst(listener->registrations_, this);
            return;
        }
        if (contains(listeners_, listener) && !contains(pendingRemovals_, listener)) {
            pendingRemovals_.push_back(listener);
        }
        return;
    }
    if (eraseFirst(listeners_, listener)) {
        eraseFirst(listener->registrations_, this);
    }
}

void gEventManager::forget(gListener* listener) {
    eraseFirst(listener->registrations_, this);
    eraseFirst(pendingAdditions_, listener);
    eraseFirst(pendingRemovals_, listener);
    if (isDispatching()) {
        // Keep the indexes of the running walks; applyPending drops the empty slot.
        std::replace(listeners_.begin(), listeners_.end(), listener, static_cast<gListener*>(nullptr));
    } else {
        eraseFirst(listeners_, listener);
    }
}

void gEventManager::post(std::int32_t id, bool deferred) {
    if (deferred) {
        queue_.push_back(id);
        return;
    }
    // With no payload and no deferral, the listeners are walked at once.
    post<void()>(id);
}

void gEventManager::postText(const std::string& text) {
    walk([&](const gListener& listener) { listener.deliverText(text); });
}

void gEventManager::dispatchQueued() {
    // draining_ stops a handler that calls dispatchQueued from starting a second drain over the
    // same queue. The running loop still delivers the ids that handler queued.
    if (queue_.empty() || draining_) {
        return;
    }
    draining_ = true;
    // The whole drain counts as one dispatch, so listener changes made by any of its posts wait
    // until the queue is done.
    beginDispatch();
    // By index, the length read again at each step: ids queued by handlers join this drain.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        post<void()>(queue_[i]);
    }
    // Example: the queue is [5, 7] and the handler of 5 queues 9. The loop delivers 5, 7 and 9,
    // then this clear empties all three.
    queue_.clear();
    draining_ = false;
    endDispatch();
}

void gEventManager::endDispatch() {
    // Only the outermost dispatch applies the pending changes; nested ones just lower the depth.
    if (--depth_ == 0) {
        applyPending();
    }
}

void gEventManager::applyPending() {
    if (isDispatching()) {
        return;  // the outermost dispatch applies them when it ends
    }
    for (gListener* listener : pendingAdditions_) {
        listeners_.push_back(listener);
    }
    pendingAdditions_.clear();
    for (gListener* listener : pendingRemovals_) {
        if (eraseFirst(listeners_, listener)) {
            eraseFirst(listener->registrations_, this);
        }
    }
    pendingRemovals_.clear();
    // Drops the slots that forget nulled during the dispatch.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

// Null slots of destroyed listeners are not counted.
std::size_t gEventManager::listenerCount() const {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [](const gListener* l) { return l != nullptr; }));
}

bool gEventManager::isRegistered(const gListener* listener) const {
    return listener != nullptr && contains(listeners_, listener);
}

}  // namespace QEL
