/*
 * Tests the step sequence G_EFFECT_T for both value types it is used with: a sequence holds steps
 * of bots, runs the steps one after another, and calls a step's callback with its value once the
 * step's last bot has finished. Each test builds a sequence from FrameBots, which finish after a
 * set number of ticks. Every tick, step callback and "done" is written to a Journal stamped with
 * the current frame, so each test checks the complete order of events with one comparison. The
 * last test checks updateEffects and deleteAllEffects on an owner's array, using Journal::alive to
 * see which bots were destroyed.
 */
#include "engine/core/base_object.h"
#include "engine/graphics/effect_queue.h"
#include "game/play/element.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A stand-in for the other value type the game uses (a flying bonus object).
struct FlyingThing {
    std::string name;
};

// The frame counter and the log every test object writes to.
struct Journal {
    // Advanced only by the fixture's frame(), before the sequence updates, so notes made during an
    // update carry that update's frame number.
    int frame = 0;
    // Bots constructed minus bots destroyed; a zero after the owner drops a sequence shows that
    // every bot it held was deleted.
    int alive = 0;
    std::vector<std::string> lines;
    void note(const std::string& text) { lines.push_back(std::to_string(frame) + " " + text); }
};

// Finishes on its n-th tick and notes every tick.
class FrameBot : public QEL::JC_BASE {
public:
    FrameBot(Journal& journal, std::string label, int ticks)
        : journal_(journal), label_(std::move(label)), left_(ticks) {
        ++journal_.alive;
    }
    ~FrameBot() override { --journal_.alive; }
    std::int32_t message(std::int32_t id, float, float, float, std::intptr_t) override {
        // Messages other than a tick are answered with 0. With ticks 1 the bot finishes on its
        // first tick, and with ticks 2 on its second.
        if (id != QEL::MSG_TICK) {
            return 0;
        }
        journal_.note("tick " + label_);
        return --left_ <= 0 ? QEL::RESULT_FINISHED : 0;
    }

private:
    Journal& journal_;
    std::string label_;
    int left_;
};

// Declared only: each value type in the suite needs a specialization giving three distinct values
// and a printable name that shows "null" for nullptr.
template <class Value>
struct Values;

template <>
struct Values<gcElement*> {
    gcElement a{0, 0, GEElement::FILLED};
    gcElement b{1, 0, GEElement::EMPTY};
    gcElement c{2, 0, GEElement::FILLED};
    // Index 0 gives a, 1 gives b, and any other index gives c.
    gcElement* get(int i) { return i == 0 ? &a : (i == 1 ? &b : &c); }
    static std::string name(const gcElement* cell) {
        return cell == nullptr ? "null" : std::to_string(cell->column) + "," + std::to_string(cell->row);
    }
};

template <>
struct Values<FlyingThing*> {
    FlyingThing a{"0,0"};
    FlyingThing b{"1,0"};
    FlyingThing c{"2,0"};
    FlyingThing* get(int i) { return i == 0 ? &a : (i == 1 ? &b : &c); }
    static std::string name(const FlyingThing* thing) { return thing == nullptr ? "null" : thing->name; }
};

template <class Value>
class EffectQueue : public ::testing::Test {
protected:
    using Sequence = QEL::G_EFFECT_T<Value>;

    // The trampoline behind callback(): self is the fixture, and each call notes "step" with the
    // name of the value the step ended with.
    static void onStepEnded(void* self, Value value) {
        auto* test = static_cast<EffectQueue*>(self);
        test->journal.note("step " + Values<Value>::name(value));
    }
    typename Sequence::Callback callback() { return typename Sequence::Callback(this, &EffectQueue::onStepEnded); }

    // Updates once as a frame; the answer is noted as "done" when true.
    bool frame(Sequence& sequence) {
        ++journal.frame;
        const bool done = sequence.update();
        if (done) {
            journal.note("done");
        }
        return done;
    }

    Journal journal;
    Values<Value> values;
};

using ValueTypes = ::testing::Types<gcElement*, FlyingThing*>;
TYPED_TEST_SUITE(EffectQueue, ValueTypes);

TYPED_TEST(EffectQueue, StepsRunOneAfterAnotherAndReportTheirValues) {
    typename TestFixture::Sequence sequence;
    for (int i = 0; i < 3; ++i) {
        sequence.addCallbackStep(this->callback(), this->values.get(i));
        sequence.backStep().add(new FrameBot(this->journal, "s" + std::to_string(i), 1));
    }
    bool done = false;
    // Each one-tick step ends in the frame its bot ticks, and the next step starts in the
    // following frame, so done turns true only on the third frame.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(done);
        done = this->frame(sequence);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(this->journal.lines, (std::vector<std::string>{"1 tick s0", "1 step 0,0", "2 tick s1", "2 step 1,0",
                                                              "3 tick s2", "3 step 2,0", "3 done"}));
    EXPECT_TRUE(sequence.empty());
}

TYPED_TEST(EffectQueue, AStepWaitsForItsLastBotAndTheNextStartsInTheFollowingFrame) {
    typename TestFixture::Sequence sequence;
    sequence.addCallbackStep(this->callback(), this->values.get(0));
    // Short finishes in frame 1 and is not ticked again; the step waits for long, which finishes
    // in frame 2, and only then calls back.
    sequence.backStep().add(new FrameBot(this->journal, "short", 1));
    sequence.backStep().add(new FrameBot(this->journal, "long", 2));
    sequence.addCallbackStep(this->callback(), this->values.get(1));
    sequence.backStep().add(new FrameBot(this->journal, "next", 1));
    while (!this->frame(sequence)) {
        ASSERT_LT(this->journal.frame, 10);
    }
    EXPECT_EQ(this->journal.lines,
              (std::vector<std::string>{"1 tick short", "1 tick long", "2 tick long", "2 step 0,0", "3 tick next",
                                        "3 step 1,0", "3 done"}));
}

TYPED_TEST(EffectQueue, EmptyAndSilentSteps) {
    typename TestFixture::Sequence sequence;
    // No step at all: never done (the owner decides what to do with it).
    EXPECT_FALSE(this->frame(sequence));
    // A step without objects ends in the first update that reaches it.
    sequence.addCallbackStep(this->callback(), this->values.get(2));
    sequence.addStep();  // no callback: ends silently
    sequence.backStep().add(new FrameBot(this->journal, "quiet", 1));
    sequence.addCallbackStep(this->callback(), nullptr);
    // Frame 1 ran the empty sequence. In frame 2 the bot-less first step ends, but the quiet
    // step's bot first ticks in frame 3. The null-valued step ends in frame 4, which is the only
    // update that returns true.
    EXPECT_FALSE(this->frame(sequence));
    EXPECT_FALSE(this->frame(sequence));
    EXPECT_TRUE(this->frame(sequence));
    EXPECT_EQ(this->journal.lines,
              (std::vector<std::string>{"2 step 2,0", "3 tick quiet", "4 step null", "4 done"}));
}

TYPED_TEST(EffectQueue, ACallbackMayAddTheNextStep) {
    using Sequence = typename TestFixture::Sequence;
    struct Chain {
        Sequence* sequence;
        Journal* journal;
        int more;
        static void onEnded(void* self, TypeParam) {
            auto* chain = static_cast<Chain*>(self);
            chain->journal->note("ended");
            // Post-decrement: the first call sees 1 and adds a step. The added step's own end sees
            // 0 and adds nothing, so the sequence is done in frame 2.
            if (chain->more-- > 0) {
                chain->sequence->addCallbackStep(typename Sequence::Callback(chain, &Chain::onEnded), nullptr);
                chain->sequence->backStep().add(new FrameBot(*chain->journal, "added", 1));
            }
        }
    };
    Sequence sequence;
    Chain chain{&sequence, &this->journal, 1};
    sequence.addCallbackStep(typename Sequence::Callback(&chain, &Chain::onEnded), nullptr);
    sequence.backStep().add(new FrameBot(this->journal, "first", 1));
    EXPECT_FALSE(this->frame(sequence));
    EXPECT_TRUE(this->frame(sequence));
    EXPECT_EQ(this->journal.lines,
              (std::vector<std::string>{"1 tick first", "1 ended", "2 tick added", "2 ended", "2 done"}));
}

TYPED_TEST(EffectQueue, TheOwnersArrayDeletesFinishedSequencesAndEveryBotLeftBehind) {
    using Sequence = typename TestFixture::Sequence;
    std::vector<QEL::G_EFFECT_BASE*> effects;
    auto* quick = new Sequence;
    quick->addStep();
    quick->backStep().add(new FrameBot(this->journal, "quick", 1));
    auto* slow = new Sequence;
    for (int i = 0; i < 2; ++i) {
        slow->addStep();
        slow->backStep().add(new FrameBot(this->journal, "slow", 5));
        slow->backStep().add(new FrameBot(this->journal, "slow", 5));
    }
    effects = {quick, slow};
    // One update ends quick, which leaves the array with its bot destroyed. Alive drops from 5 to
    // 4: slow's two running bots and the two of its waiting step.
    QEL::updateEffects(effects);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects.front(), slow);
    EXPECT_EQ(this->journal.alive, 4);
    // A level unload drops the running sequence with the bots of its running and waiting steps.
    QEL::deleteAllEffects(effects);
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(this->journal.alive, 0);
}

}  // namespace
