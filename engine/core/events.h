#pragma once
// Integer events between game parts: listeners keep a map from event id to a typed handler, the
// dispatcher delivers an id to every registered listener that handles it, at once or from a queue
// drained once per frame. Everything here runs on the main thread.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

// A two-word callback {object, function}, called as function(object, arguments...). Listeners keep
// their event handlers as closures; windows keep their on-click, on-show and similar hooks as
// closures too. The signature is part of the type: Closure<void(const JCProperty*)>.
template <typename Signature>
struct Closure;

template <typename Result, typename... Args>
struct Closure<Result(Args...)> {
    using Function = Result (*)(void* object, Args...);

    void* object = nullptr;
    Function function = nullptr;

    Closure() = default;
    Closure(void* object, Function function) : object(object), function(function) {}

    // A closure that calls a member function on an object:
    //   Closure<void(int)>::member<&gcShop::onVolume>(this)
    template <auto Method, typename Object>
    static Closure member(Object* target) {
        return Closure(static_cast<void*>(target), [](void* self, Args... args) -> Result {
            return (static_cast<Object*>(self)->*Method)(std::forward<Args>(args)...);
        });
    }

    explicit operator bool() const { return function != nullptr; }

    // Calls the function; the caller checks that it is set.
    Result operator()(Args... args) const { return function(object, std::forward<Args>(args)...); }
};

namespace QEL {

class gEventManager;

// Base of every object that receives events. A derived class fills its handler map in its
// constructor with addHandler and registers itself with a dispatcher. A listener that is destroyed
// leaves every dispatcher it is registered with, so a dispatch never reaches a dead object.
class gListener {
public:
    gListener() = default;
    // A copy gets the handlers but none of the registrations.
    gListener(const gListener& other) : handlers_(other.handlers_) {}
    gListener& operator=(const gListener& other);
    ~gListener();

    // Stores the handler for the id unless the id has one already (the first one is kept).
    // Returns whether it was stored.
    template <typename Signature>
    bool addHandler(std::int32_t id, Closure<Signature> closure) {
        return handlers_.emplace(id, boost::any(closure)).second;
    }

    // The handler entry for the id, or null when the id has none.
    const boost::any* find(std::int32_t id) const;

    // Calls the handler of the id as a Closure of the signature. A missing handler, one with a null
    // function or one stored with another signature is skipped; the result says whether it ran.
    template <typename Signature, typename... Args>
    bool deliver(std::int32_t id, const Args&... args) const;

    // Calls the handler of event 11 (an item bought) with a copy of the text.
    bool deliverText(const std::string& text) const;

private:
    friend class gEventManager;

    std::map<std::int32_t, boost::any> handlers_;
    // Dispatchers that hold this listener in their array or pending additions.
    std::vector<gEventManager*> registrations_;
};

// The event dispatcher. Listeners are walked in registration order; changes to the listener set
// made during a dispatch (also from a nested one) take effect when the outermost dispatch ends, and
// for each listener the last request of that dispatch wins.
class gEventManager {
public:
    gEventManager() = default;
    gEventManager(const gEventManager&) = delete;
    gEventManager& operator=(const gEventManager&) = delete;
    ~gEventManager();

    // Registers the listener. During a dispatch the change waits for its end; adding a listener
    // whose removal is pending cancels the removal. Nothing for a listener already registered.
    void addListener(gListener* listener);
    // Unregisters the listener. During a dispatch the change waits for its end and the listener
    // still hears the rest of it; removing a listener whose addition is pending cancels the
    // addition. Nothing for a listener that is not registered.
    void removeListener(gListener* listener);

    // Queues the id for the next dispatchQueued when deferred; otherwise delivers it at once to the
    // handlers without arguments (Closure<void()>).
    void post(std::int32_t id, bool deferred = false);

    // Delivers the id at once to the handlers of the given signature, with the arguments:
    //   events.post<void(std::string, const JCProperty*)>(28, key, property);
    // Posts with a payload are never queued.
    template <typename Signature, typename... Args>
    void post(std::int32_t id, const Args&... args) {
        walk([&](const gListener& listener) { listener.deliver<Signature>(id, args...); });
    }

    // The board's posts: a cell (18, 19), a cell and a claimed type (12-15), the cells of a run
    // (20-22). The cell and type types are the game's.
    template <typename Cell>
    void postCell(std::int32_t id, Cell* cell) {
        post<void(Cell*)>(id, cell);
    }
    template <typename Cell, typename Type>
    void postCellType(std::int32_t id, Cell* cell, Type type) {
        post<void(Cell*, Type)>(id, cell, type);
    }
    template <typename Cell>
    void postCells(std::int32_t id, const std::vector<Cell*>* cells) {
        post<void(const std::vector<Cell*>*)>(id, cells);
    }
    // Event 11, an item bought, with the item's name; each handler gets its own copy.
    void postText(const std::string& text);

    // Delivers the queued ids in posting order, ids queued meanwhile included, then empties the
    // queue. Nothing when the queue is empty or a drain is already running.
    void dispatchQueued();

    // Applies the pending additions, then the pending removals; nothing while a dispatch runs.
    void applyPending();

    bool isDispatching() const { return depth_ > 0; }
    std::size_t listenerCount() const;
    bool isRegistered(const gListener* listener) const;
    const std::vector<std::int32_t>& queue() const { return queue_; }

private:
    friend class gListener;

    template <typename Visit>
    void walk(Visit&& visit);
    void beginDispatch() { ++depth_; }
    void endDispatch();
    // Called by a listener's destructor: the listener is never reached again.
    void forget(gListener* listener);

    std::vector<std::int32_t> queue_;
    // A slot is null while a dispatch runs when its listener was destroyed; applyPending compacts.
    std::vector<gListener*> listeners_;
    // Number of dispatches running (nested immediate posts count each).
    std::int32_t depth_ = 0;
    bool draining_ = false;
    std::vector<gListener*> pendingAdditions_;
    std::vector<gListener*> pendingRemovals_;
};

void reportSignatureMismatch(std::int32_t id);

template <typename Signature, typename... Args>
bool gListener::deliver(std::int32_t id, const Args&... args) const {
    const boost::any* entry = find(id);
    if (entry == nullptr) {
        return false;
    }
    const auto* closure = boost::any_cast<Closure<Signature>>(entry);
    if (closure == nullptr) {
        reportSignatureMismatch(id);
        return false;
    }
    if (!*closure) {
        return false;
    }
    (*closure)(args...);
    return true;
}

template <typename Visit>
void gEventManager::walk(Visit&& visit) {
    beginDispatch();
    // By index, the count read again at each step: the array only grows or keeps its size while
    // a dispatch runs, since every change waits for the outermost dispatch to end.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (const gListener* listener = listeners_[i]) {
            visit(*listener);
        }
    }
    endDispatch();
}

}  // namespace QEL
