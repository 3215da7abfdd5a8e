/*
 * Tests the engine's base object list and its helpers by driving Probe, a scripted JC_BASE that
 * logs every message it gets. BaseListTest owns a JC_BASE_LIST, adds probes to it, and turns one
 * update or draw pass into a joined string such as "a1 b1". In these logs an update pass shows as
 * id 1 and a draw pass as id 2. The tests cover removal on a tick answer of -113, the -109 answer
 * that ends a pass, priority sorting after complete passes, level filters, broadcast, and
 * ownership on destruction and move. They also cover the bot queue and effect array helpers, which
 * follow the same remove-and-continue rule.
 */
#include "engine/core/base_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using QEL::JC_BASE;
using QEL::JC_BASE_LIST;

// A scripted object: logs "<name><message id>" for every message, answers the next scripted
// result for ticks (0 when the script ran out), and counts its destruction.
struct Log {
    // pass() and drawPass() clear this before each pass, so it holds only the messages of the
    // latest pass.
    std::vector<std::string> lines;
    // Bumped by Probe's destructor, which lets a test check whether the list deleted its objects
    // or left them alone.
    int deleted = 0;
    // Joins the lines with single spaces and no trailing space. For example {"a1","b1"} gives "a1
    // b1", and an empty log gives "".
    std::string joined() const {
        std::string all;
        for (const auto& line : lines) {
            all += (all.empty() ? "" : " ") + line;
        }
        return all;
    }
};

class Probe : public JC_BASE {
public:
    Probe(Log& log, std::string tag, float priorityValue = 0.0f, std::vector<std::int32_t> ticks = {})
        : log_(log), tag_(std::move(tag)), ticks_(std::move(ticks)) {
        // priority is a JC_BASE member, so it is set in the body rather than in the initializer
        // list.
        priority = priorityValue;
    }
    ~Probe() override { ++log_.deleted; }

    // Keeps the pointer argument so broadcast tests can check it. On a tick it runs onTick first
    // and then answers the next scripted value. For example, {0, -113} answers 0 on the first tick
    // and -113 on the second.
    std::int32_t message(std::int32_t id, float, float, float, std::intptr_t p) override {
        log_.lines.push_back(tag_ + std::to_string(id));
        lastPointer = p;
        if (id == QEL::MSG_TICK) {
            if (onTick) {
                onTick();
            }
            if (tickIndex_ < ticks_.size()) {
                return ticks_[tickIndex_++];
            }
            return 0;
        }
        // Draw messages answer drawResult and every other id answers replyOther; both default to
        // 0.
        return id == QEL::MSG_DRAW ? drawResult : replyOther;
    }

    // Lets a test change the list from inside its own pass, for example by appending or removing
    // an object.
    std::function<void()> onTick;
    std::int32_t drawResult = 0;
    std::int32_t replyOther = 0;
    std::intptr_t lastPointer = 0;

private:
    Log& log_;
    std::string tag_;
    std::vector<std::int32_t> ticks_;
    // Index of the next scripted tick answer; once it passes the end, every tick answers 0.
    std::size_t tickIndex_ = 0;
};

class BaseListTest : public ::testing::Test {
protected:
    // The list does not delete its objects by itself, so the fixture does. The destructor body
    // runs before the log and list members are destroyed, which keeps the log alive while each
    // probe's destructor writes to it.
    ~BaseListTest() override { list.deleteAll(); }
    Probe* add(std::string tag, float priority = 0.0f, std::vector<std::int32_t> ticks = {}) {
        auto* probe = new Probe(log, std::move(tag), priority, std::move(ticks));
        list.add(probe);
        return probe;
    }
    std::string pass() {
        log.lines.clear();
        list.update();
        return log.joined();
    }
    std::string drawPass() {
        log.lines.clear();
        list.draw();
        return log.joined();
    }
    Log log;
    JC_BASE_LIST list;
};

// id is compared byte by byte with memcmp, so the check holds however the four characters pack
// into the integer.
TEST(JcBase, DefaultsOfTheBaseRecord) {
    Log log;
    Probe probe(log, "a");
    EXPECT_EQ(probe.name, "nonamed");
    EXPECT_EQ(probe.lastName, "nolastname");
    const char memory[4] = {'n', 'o', 'i', 'd'};
    EXPECT_EQ(std::memcmp(&probe.id, memory, 4), 0);
    EXPECT_EQ(probe.updateLevel, 1);
    EXPECT_EQ(probe.drawLevel, 1);
}

// a answers -113 on its first tick and is deleted at once. b slides into its place and is still
// ticked in the same pass rather than skipped.
TEST_F(BaseListTest, FinishedObjectIsDeletedAndTheNextIsTickedInTheSamePass) {
    add("a", 0.0f, {-113});
    add("b");
    EXPECT_EQ(pass(), "a1 b1");
    EXPECT_EQ(log.deleted, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(pass(), "b1");
}

// The first pass runs in insertion order. The sort happens only once a pass completes, so its
// effect shows in the second pass.
TEST_F(BaseListTest, LargerPriorityIsSortedFirstAfterACompletePass) {
    add("a", 1.0f);
    add("b", 2.0f);
    add("c", 2.0f);
    EXPECT_EQ(pass(), "a1 b1 c1");
    // Sorted larger first; equal priorities keep their order.
    EXPECT_EQ(pass(), "b1 c1 a1");
    // Drawn from the last to the first: the larger priority ends on top.
    EXPECT_EQ(drawPass(), "a2 c2 b2");
}

// b answers -109 on its first tick, which ends the pass before c. Because that pass was
// incomplete, the list keeps insertion order with a still first. Pausing skips updates altogether.
TEST_F(BaseListTest, StopEndsThePassAndPostponesTheSort) {
    add("a", 1.0f);
    add("b", 5.0f, {-109});
    add("c", 3.0f);
    EXPECT_EQ(pass(), "a1 b1");  // out of order, but a stopped pass never sorts
    EXPECT_EQ(list.at(0)->priority, 1.0f);
    list.setPaused(true);
    EXPECT_EQ(pass(), "");  // a paused list is not ticked
    list.setPaused(false);
    EXPECT_EQ(pass(), "a1 b1 c1");  // complete: sorted afterwards
    EXPECT_EQ(pass(), "b1 c1 a1");
}

TEST_F(BaseListTest, ManyRisingPrioritiesStillSort) {
    // 256 rises in one pass: a byte counter that wrapped to 0 would skip the sort.
    for (int i = 0; i <= 256; ++i) {
        add("p" + std::to_string(i), static_cast<float>(i));
    }
    // Priorities rise in insertion order, so a single pass's sort must reverse all 257 objects,
    // from 256 at the front down to 0 at the back.
    pass();
    EXPECT_EQ(list.at(0)->priority, 256.0f);
    EXPECT_EQ(list.at(256)->priority, 0.0f);
}

TEST_F(BaseListTest, ObjectAppendedDuringAPassIsTickedInThatPass) {
    Probe* a = add("a");
    // The closure clears itself first so the late object is added only once. The expected log
    // shows that an object appended mid-pass is still reached in that pass.
    a->onTick = [this, a] {
        a->onTick = nullptr;
        list.add(new Probe(log, "late"));
    };
    EXPECT_EQ(pass(), "a1 late1");
}

// Each case sets both levels and both filters, runs one update and one draw, and also checks
// passesLevelFilter directly. The table shows that modes 2 and 3 pass levels up to the threshold,
// mode 5 passes levels at or above it, and mode 6 passes levels below it. Modes 4, 0 and 7 pass
// level 0 even with threshold 9.
TEST(BaseListFilter, ModeThresholdAndLevelTable) {
    struct Case {
        std::int32_t mode;
        std::int32_t threshold;
        std::uint8_t level;
        bool passes;
    };
    const Case cases[] = {
        {2, 1, 0, true},   {2, 1, 1, true},   {2, 1, 2, false},  {3, 1, 1, true},   {3, 1, 2, false},
        {5, 1, 0, false},  {5, 1, 1, true},   {5, 1, 255, true}, {6, 1, 1, false},  {6, 1, 0, true},
        {4, 9, 0, true},   {0, 9, 0, true},   {7, 9, 0, true},
        // Thresholds compare as unsigned bytes: 256 is 0 and -1 is 255.
        {3, 256, 0, true}, {5, -1, 255, true}, {5, -1, 254, false},
    };
    for (const Case& c : cases) {
        Log log;
        JC_BASE_LIST list;
        auto* probe = new Probe(log, "o");
        probe->updateLevel = c.level;
        probe->drawLevel = c.level;
        list.add(probe);
        list.setUpdateFilter(c.mode, c.threshold);
        list.setDrawFilter(c.mode, c.threshold);
        list.update();
        list.draw();
        const std::string expected = c.passes ? "o1 o2" : "";
        EXPECT_EQ(log.joined(), expected) << "mode " << c.mode << " threshold " << c.threshold << " level "
                                          << int(c.level);
        EXPECT_EQ(QEL::passesLevelFilter(c.mode, c.threshold, c.level), c.passes);
        // Every case has its own list and log, so the probe is freed before the next case starts.
        list.deleteAll();
    }
}

// A paused list still draws, going from the last object to the first. h is tried first but
// filtered out, then b's -109 ends the draw before a is reached. A -113 during a draw neither
// stops the draw nor removes anything, so all three objects stay listed.
TEST_F(BaseListTest, DrawPassRunsWhilePausedAndStopsAtStop) {
    add("a");
    Probe* b = add("b");
    Probe* hidden = add("h");
    hidden->drawLevel = 0;  // with the default filter, level 0 is never drawn
    b->drawResult = -109;
    list.setPaused(true);
    EXPECT_EQ(drawPass(), "b2");
    b->drawResult = -113;  // other results change nothing
    EXPECT_EQ(drawPass(), "b2 a2");
    EXPECT_EQ(list.size(), 3u);
}

// Without an id filter the broadcast reaches both objects and answers with b's result, since b is
// called last. Unlike a tick, the -113 reply removes nothing. With an id given, only objects whose
// id equals it are called, and no match answers 0.
TEST_F(BaseListTest, BroadcastReachesEveryObjectOrOnlyMatchingIds) {
    Probe* a = add("a");
    Probe* b = add("b");
    a->replyOther = 7;
    b->replyOther = -113;
    b->id = JC_BASE::makeId("card");
    log.lines.clear();
    EXPECT_EQ(list.broadcast(47, 0, 0, 0, 2), -113);  // the last result; nothing is removed
    EXPECT_EQ(log.joined(), "a47 b47");
    EXPECT_EQ(b->lastPointer, 2);
    EXPECT_EQ(list.size(), 2u);
    log.lines.clear();
    EXPECT_EQ(list.broadcast(50, 0, 0, 0, 0, JC_BASE::makeId("card")), -113);
    EXPECT_EQ(log.joined(), "b50");
    EXPECT_EQ(list.broadcast(50, 0, 0, 0, 0, JC_BASE::makeId("none")), 0);
}

TEST_F(BaseListTest, RemoveAndDeleteAll) {
    Probe* a = add("a");
    add("b");
    Probe outside(log, "x");
    // remove answers false for an object that is not listed. For a listed object it only unlinks
    // it, so the test has to delete a itself.
    EXPECT_FALSE(list.remove(&outside));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.remove(a));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(log.deleted, 0);
    delete a;
    list.deleteAll();  // through the virtual destructor
    EXPECT_EQ(log.deleted, 2);
    EXPECT_TRUE(list.empty());
}

// Removing another object from inside a tick trips a debug check whose message contains "during
// its pass". In a debug build the update runs in a child process, so second is still listed in
// this process afterwards.
TEST(BaseListDeathTest, RemovingDuringAPassIsCaughtInDebugBuilds) {
    Log log;
    JC_BASE_LIST list;
    auto* first = new Probe(log, "a");
    auto* second = new Probe(log, "b");
    first->onTick = [&] { list.remove(second); };
    list.add(first);
    list.add(second);
    EXPECT_DEBUG_DEATH(list.update(), "during its pass");
    list.remove(second);  // still in the list here; taken out by the pass in a release build
    delete second;
    list.deleteAll();
}

// A list does not own its objects: destroying it leaves them alive, and only deleteAll deletes
// them.
TEST(BaseListLifetime, DestructorLeavesTheObjectsAlone) {
    Log log;
    auto* kept = new Probe(log, "k");
    {
        JC_BASE_LIST list;
        list.add(kept);
    }
    EXPECT_EQ(log.deleted, 0);
    delete kept;
}

// A move carries over both the objects and the paused flag, and leaves the source empty.
TEST(BaseListLifetime, MoveHandsTheObjectsOver) {
    Log log;
    JC_BASE_LIST source;
    source.add(new Probe(log, "a"));
    source.setPaused(true);
    JC_BASE_LIST target(std::move(source));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.size(), 1u);
    EXPECT_TRUE(target.isPaused());
    target.deleteAll();
    EXPECT_EQ(log.deleted, 1);
}

// runBotQueue answers false on an empty queue. Otherwise it ticks the front, and each front that
// answers -113 is deleted while the next one is ticked at once in the same call. So a and b are
// deleted, and c runs but stays because its first answer is 0.
TEST(BotQueue, RunsTheFrontAndChainsFinishedObjects) {
    Log log;
    QEL::JS_BOT_QUEUE queue;
    EXPECT_FALSE(QEL::runBotQueue(queue));

    queue.push_back(new Probe(log, "a", 0.0f, {-113}));
    queue.push_back(new Probe(log, "b", 0.0f, {-113}));
    queue.push_back(new Probe(log, "c", 0.0f, {0, -113}));
    queue.push_back(new Probe(log, "d"));
    EXPECT_TRUE(QEL::runBotQueue(queue));
    EXPECT_EQ(log.joined(), "a1 b1 c1");
    EXPECT_EQ(log.deleted, 2);
    ASSERT_EQ(queue.size(), 2u);

    log.lines.clear();
    EXPECT_TRUE(QEL::runBotQueue(queue));  // c finishes, d runs at once
    EXPECT_EQ(log.joined(), "c1 d1");
    EXPECT_EQ(queue.size(), 1u);

    queue.push_back(new Probe(log, "e"));
    // popBotQueueBack deletes the last entry, e, bringing the count to 4; clearBotQueue then
    // deletes d, the one left.
    QEL::popBotQueueBack(queue);
    EXPECT_EQ(log.deleted, 4);
    QEL::clearBotQueue(queue);
    EXPECT_EQ(log.deleted, 5);
    EXPECT_TRUE(queue.empty());
    QEL::popBotQueueBack(queue);  // nothing on an empty queue
}

// The result tells whether a front was run, not whether anything remains. A lone finishing object
// empties the queue, yet the call still answers true.
TEST(BotQueue, QueueThatEmptiesInTheCallStillReportsTrue) {
    Log log;
    QEL::JS_BOT_QUEUE queue{new Probe(log, "a", 0.0f, {-113})};
    EXPECT_TRUE(QEL::runBotQueue(queue));
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(QEL::runBotQueue(queue));
}

// Stands in for an effect. update logs its tag and answers true once its life is used up; with
// life 2 it answers false and then true.
struct FakeEffect {
    FakeEffect(std::vector<std::string>& log, std::string tag, int life) : log(log), tag(std::move(tag)), life(life) {}
    virtual ~FakeEffect() { log.push_back("~" + tag); }
    virtual bool update() {
        log.push_back(tag);
        return --life <= 0;
    }
    std::vector<std::string>& log;
    std::string tag;
    int life;
};

// a and b each finish on their first update and are deleted at once, and the entry that slides
// into place is still updated in the same pass. c, with life 2, survives. deleteAllEffects deletes
// the rest in order and empties the vector.
TEST(EffectArray, FinishedEffectIsRemovedAndItsSuccessorUpdatedInTheSamePass) {
    std::vector<std::string> log;
    std::vector<FakeEffect*> effects{new FakeEffect(log, "a", 1), new FakeEffect(log, "b", 1),
                                     new FakeEffect(log, "c", 2)};
    QEL::updateEffects(effects);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "~a", "b", "~b", "c"}));
    ASSERT_EQ(effects.size(), 1u);

    effects.push_back(new FakeEffect(log, "d", 5));
    log.clear();
    QEL::deleteAllEffects(effects);
    EXPECT_EQ(log, (std::vector<std::string>{"~c", "~d"}));
    EXPECT_TRUE(effects.empty());
}

}  // namespace
