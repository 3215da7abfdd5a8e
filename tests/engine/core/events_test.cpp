/*
 * Tests gEventManager's delivery to gListener objects. Probe registers handlers for ids 1 to 3 and
 * logs each delivery, and once() lets a handler run a script mid-dispatch. Fixture owns three
 * probes and a manager, and its post and drain return the log of one call. Registration changes
 * made during a walk take effect only after the outermost immediate walk or queued drain ends. The
 * tests also cover queue order, nested posts and drains, listeners destroyed mid-walk, and typed
 * payload handlers that only a matching post reaches.
 */
#include "engine/core/events.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using QEL::gEventManager;
using QEL::gListener;
using Log = std::vector<std::string>;

// A listener that logs "<name><id>" for the ids 1 to 3 and can run a script once from a handler.
class Probe : public gListener {
public:
    Probe(std::string name, Log& log) : name_(std::move(name)), log_(log) {
        // Closure binds this member function to the object, and each id gets its own instance of
        // on<Id>.
        addHandler(1, Closure<void()>::member<&Probe::on<1>>(this));
        addHandler(2, Closure<void()>::member<&Probe::on<2>>(this));
        addHandler(3, Closure<void()>::member<&Probe::on<3>>(this));
    }

    // Runs once, the next time the listener hears the id.
    void once(int id, std::function<void()> script) {
        onceId_ = id;
        script_ = std::move(script);
    }

private:
    template <int Id>
    void on() {
        log_.push_back(name_ + std::to_string(Id));
        if (script_ && onceId_ == Id) {
            // The script is moved out and cleared before it runs, so a script that posts the same
            // id again cannot run itself a second time.
            auto script = std::move(script_);
            script_ = nullptr;
            script();
        }
    }

    std::string name_;
    Log& log_;
    int onceId_ = 0;
    std::function<void()> script_;
};

struct Fixture {
    Log log;
    gEventManager events;
    // The probes are declared after log and events, so they are destroyed first, while both of
    // those still exist.
    Probe a{"A", log}, b{"B", log}, c{"C", log};

    // With deferred set, post only queues the id, so the returned log stays empty until drain.
    Log post(int id, bool deferred = false) {
        log.clear();
        events.post(id, deferred);
        return log;
    }
    Log drain() {
        log.clear();
        events.dispatchQueued();
        return log;
    }
};

// firstWalk is the log of the post during which A runs the script; nextWalk is the log of a second
// post, after every change has applied.
struct ChangeCase {
    const char* name;
    std::function<void(Fixture&)> script;  // run by A while it hears event 1
    Log firstWalk;
    Log nextWalk;
};

// Changes made inside a walk leave that walk alone: B is still reached after its removal, and a
// newly added C is not. Afterwards the net effect applies in order. An add then a remove cancel
// out, a remove then an add keep B, a double add lists C once, and removing an unknown listener
// does nothing.
TEST(EventManager, RegistrationChangesDuringADispatchWaitForItsEnd) {
    const std::vector<ChangeCase> cases = {
        {"self-removal", [](Fixture& f) { f.events.removeListener(&f.a); }, {"A1", "B1"}, {"B1"}},
        {"removal of a later listener",
         [](Fixture& f) { f.events.removeListener(&f.b); }, {"A1", "B1"}, {"A1"}},
        {"addition", [](Fixture& f) { f.events.addListener(&f.c); }, {"A1", "B1"}, {"A1", "B1", "C1"}},
        {"double addition",
         [](Fixture& f) {
             f.events.addListener(&f.c);
             f.events.addListener(&f.c);
         },
         {"A1", "B1"},
         {"A1", "B1", "C1"}},
        {"addition then removal",
         [](Fixture& f) {
             f.events.addListener(&f.c);
             f.events.removeListener(&f.c);
         },
         {"A1", "B1"},
         {"A1", "B1"}},
        {"removal then addition",
         [](Fixture& f) {
             f.events.removeListener(&f.b);
             f.events.addListener(&f.b);
         },
         {"A1", "B1"},
         {"A1", "B1"}},
        {"removal, addition, removal",
         [](Fixture& f) {
             f.events.removeListener(&f.b);
             f.events.addListener(&f.b);
             f.events.removeListener(&f.b);
         },
         {"A1", "B1"},
         {"A1"}},
        {"removal of a listener never registered",
         [](Fixture& f) { f.events.removeListener(&f.c); }, {"A1", "B1"}, {"A1", "B1"}},
    };
    for (const ChangeCase& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture f;
        f.events.addListener(&f.a);
        f.events.addListener(&f.b);
        f.a.once(1, [&] { test.script(f); });
        EXPECT_EQ(f.post(1), test.firstWalk);
        EXPECT_FALSE(f.events.isDispatching());
        EXPECT_EQ(f.post(1), test.nextWalk);
        // Every probe handles id 1, so the listener count equals the length of the second walk.
        EXPECT_EQ(f.events.listenerCount(), test.nextWalk.size());
    }
}

// The second addition of B is ignored, so B keeps its first place. Id 7 has no handler and reaches
// nobody.
TEST(EventManager, AddingOutsideADispatchIsImmediateAndNeverTwice) {
    Fixture f;
    f.events.addListener(&f.b);
    f.events.addListener(&f.a);
    f.events.addListener(&f.b);
    EXPECT_EQ(f.post(2), (Log{"B2", "A2"}));
    f.events.removeListener(&f.b);
    EXPECT_EQ(f.post(2), (Log{"A2"}));
    EXPECT_EQ(f.post(7), Log{});  // no handler for 7
}

TEST(EventManager, QueuedIdsAreDeliveredInPostingOrderWithinOneDrain) {
    Fixture f;
    f.events.addListener(&f.a);
    f.events.addListener(&f.b);
    // While handling 2, A queues 1; the same drain delivers it after the ids already queued.
    f.a.once(2, [&] { f.events.post(1, true); });

    EXPECT_EQ(f.post(2, true), Log{});
    EXPECT_EQ(f.post(3, true), Log{});
    EXPECT_EQ(f.events.queue(), (std::vector<std::int32_t>{2, 3}));

    EXPECT_EQ(f.drain(), (Log{"A2", "B2", "A3", "B3", "A1", "B1"}));
    EXPECT_TRUE(f.events.queue().empty());
    EXPECT_EQ(f.drain(), Log{});
}

TEST(EventManager, ChangesDuringADrainWaitForTheWholeDrain) {
    Fixture f;
    f.events.addListener(&f.a);
    f.events.addListener(&f.b);
    // A removes B and adds C while hearing the first queued id. B still hears 2 in that drain, and
    // the changes apply only once the whole drain ends.
    f.a.once(1, [&] {
        f.events.removeListener(&f.b);
        f.events.addListener(&f.c);
    });
    f.events.post(1, true);
    f.events.post(2, true);
    EXPECT_EQ(f.drain(), (Log{"A1", "B1", "A2", "B2"}));
    EXPECT_EQ(f.post(2), (Log{"A2", "C2"}));
}

TEST(EventManager, NestedImmediatePostKeepsTheOuterWalk) {
    Fixture f;
    f.events.addListener(&f.a);
    f.events.addListener(&f.b);
    f.events.addListener(&f.c);
    f.a.once(1, [&] {
        f.events.post(2);
        f.events.removeListener(&f.a);  // after the nested walk: must still wait for the outer one
    });
    // The nested post of 2 is delivered in full inside A's handler before the outer walk of 1
    // resumes with B and C.
    EXPECT_EQ(f.post(1), (Log{"A1", "A2", "B2", "C2", "B1", "C1"}));
    EXPECT_EQ(f.post(1), (Log{"B1", "C1"}));
}

// A dispatchQueued nested inside a drain does not deliver the queue again, so 2 is heard only
// once.
TEST(EventManager, NestedDrainDoesNotRedeliverTheQueue) {
    Fixture f;
    f.events.addListener(&f.a);
    f.a.once(1, [&] { f.events.dispatchQueued(); });
    f.events.post(1, true);
    f.events.post(2, true);
    EXPECT_EQ(f.drain(), (Log{"A1", "A2"}));
}

TEST(EventManager, DestroyedListenerIsNeverReachedAgain) {
    Log log;
    gEventManager events;
    Probe a("A", log);
    auto b = std::make_unique<Probe>("B", log);
    Probe c("C", log);
    events.addListener(&a);
    events.addListener(b.get());
    events.addListener(&c);

    // Destroyed during an immediate walk, before its turn.
    a.once(1, [&] { b.reset(); });
    events.post(1);
    EXPECT_EQ(log, (Log{"A1", "C1"}));
    EXPECT_EQ(events.listenerCount(), 2u);

    // Destroyed during a drain after it heard the first id, and while its addition was pending.
    log.clear();
    auto d = std::make_unique<Probe>("D", log);
    events.addListener(d.get());
    auto e = std::make_unique<Probe>("E", log);
    // E's addition is still pending when E is destroyed, so E is never listed. D is destroyed
    // after hearing 1, so the drain delivers 2 only to A and C.
    d->once(1, [&] {
        events.addListener(e.get());
        e.reset();
        d.reset();
    });
    events.post(1, true);
    events.post(2, true);
    events.dispatchQueued();
    EXPECT_EQ(log, (Log{"A1", "C1", "D1", "A2", "C2"}));
    EXPECT_EQ(events.listenerCount(), 2u);
}

// Destroying a manager leaves its listeners usable: A joins another manager and still hears its
// posts.
TEST(EventManager, ListenerMayOutliveTheDispatcher) {
    Log log;
    Probe a("A", log);
    {
        gEventManager events;
        events.addListener(&a);
    }
    gEventManager other;
    other.addListener(&a);
    other.post(1);
    EXPECT_EQ(log, Log{"A1"});
}

struct Cell {
    int column;
};
enum class CellType { filled = 100, empty = 101 };

// Each id is registered with one signature, and only a post with that signature reaches the
// handler.
struct PayloadListener : gListener {
    std::vector<std::string> heard;

    PayloadListener() {
        addHandler(11, Closure<void(std::string)>::member<&PayloadListener::onText>(this));
        addHandler(18, Closure<void(Cell*)>::member<&PayloadListener::onCell>(this));
        addHandler(12, Closure<void(Cell*, CellType)>::member<&PayloadListener::onCellType>(this));
        addHandler(20, Closure<void(const std::vector<Cell*>*)>::member<&PayloadListener::onCells>(this));
    }
    void onText(std::string text) {
        heard.push_back("text " + text);
        text.clear();  // a copy: the next listener still gets the name
    }
    void onCell(Cell* cell) { heard.push_back("cell " + std::to_string(cell->column)); }
    void onCellType(Cell* cell, CellType type) {
        heard.push_back("cell " + std::to_string(cell->column) + " type " +
                        std::to_string(static_cast<int>(type)));
    }
    void onCells(const std::vector<Cell*>* cells) { heard.push_back("cells " + std::to_string(cells->size())); }
};

// Payload posts deliver at once to every listener in order and never queue. postText reaches the
// handler registered at 11.
TEST(EventManager, PayloadPostsAreImmediateAndTyped) {
    gEventManager events;
    PayloadListener first, second;
    events.addListener(&first);
    events.addListener(&second);

    Cell cell{4};
    std::vector<Cell*> run{&cell, &cell};
    events.postText("refill_hint");
    events.postCell(18, &cell);
    events.postCellType(12, &cell, CellType::empty);
    events.postCells(20, &run);

    const Log expected = {"text refill_hint", "cell 4", "cell 4 type 101", "cells 2"};
    EXPECT_EQ(first.heard, expected);
    EXPECT_EQ(second.heard, expected);
    EXPECT_TRUE(events.queue().empty());
}

TEST(EventManager, MismatchedOrNullHandlersAreSkipped) {
    gEventManager events;
    PayloadListener listener;
    events.addListener(&listener);

    // 18 holds a cell handler: a plain post or another payload type reaches nothing.
    events.post(18);
    events.post<void(int)>(18, 5);
    events.post(11, true);
    events.dispatchQueued();
    EXPECT_TRUE(listener.heard.empty());

    // The first handler of an id is kept.
    EXPECT_FALSE(listener.addHandler(18, Closure<void()>{}));
    Cell cell{1};
    events.postCell(18, &cell);
    EXPECT_EQ(listener.heard, Log{"cell 1"});

    // A null function is skipped.
    EXPECT_TRUE(listener.addHandler(30, Closure<void()>{}));
    // deliver answers false for a null closure, and the post to 30 below is a no-op.
    EXPECT_FALSE(listener.deliver<void()>(30));
    events.post(30);
}

}  // namespace
