#pragma once
// Time-driven objects. Everything that lives through frames (animators, bots, timers, paged grids
// and their cards, slide effects, the game's cell effects) derives from JC_BASE and is driven
// through one message operation. Owners keep such objects in a JC_BASE_LIST, which ticks them in
// priority order, draws them from the last to the first and deletes the ones that finish.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace QEL {

// Message ids. The frame time is never passed: a tick reads gEngineCallbacks.frameTime (seconds).
enum JE_MESSAGE : std::int32_t {
    MSG_TICK = 1,              // advance by one frame
    MSG_DRAW = 2,
    MSG_SET_POSITION = 12,     // a = x, b = y
    MSG_WIDTH = 23,            // answered with the width
    MSG_HEIGHT = 24,           // answered with the height
    MSG_PARENT_TRANSFORM = 32, // p = JS_TRANSFORM*
    MSG_SET_COMPLETION = 38,   // p = JS_CALLBACK*, copied
    MSG_FINISH = 45,           // jump to the end state
    MSG_BUTTON_PRESSED = 47,   // p = virtual-key code of the button
    MSG_BUTTON_RELEASED = 48,  // p = virtual-key code of the button
    MSG_MOUSE_MOVED = 49,
    MSG_OPEN = 50,             // open / activate
    MSG_CLOSE = 51,            // close / deactivate
    MSG_REFRESH = 56,
};

// Results with a meaning of their own; anything else (usually 0) means nothing special.
enum JE_MESSAGE_RESULT : std::int32_t {
    RESULT_STOP = -109,      // consumed, or stop the running pass at once
    RESULT_FINISHED = -113,  // finished: the owner deletes the object
};

class JC_BASE {
public:
    JC_BASE() = default;
    virtual ~JC_BASE() = default;

    // Answers 0 for every message the object does not handle.
    virtual std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) = 0;

    // Four characters packed in memory order, as the id field holds them.
    static constexpr std::uint32_t makeId(const char (&text)[5]) {
        const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
        if constexpr (std::endian::native == std::endian::little) {
            return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        } else {
            return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        }
    }

    std::string name = "nonamed";
    std::string lastName = "nolastname";
    std::uint32_t id = makeId("noid");  // the filter of JC_BASE_LIST::broadcast
    float priority = 0.0f;              // larger values come first after a sort
    std::uint8_t updateLevel = 1;       // compared with a list's update threshold
    std::uint8_t drawLevel = 1;         // compared with a list's draw threshold

protected:
    // Derived objects may copy their base part; a bare JC_BASE is never copied (no slicing).
    JC_BASE(const JC_BASE&) = default;
    JC_BASE& operator=(const JC_BASE&) = default;
};

// The level filter shared by the update and draw passes. Levels and thresholds are unsigned bytes.
enum JE_FILTER_MODE : std::int32_t {
    FILTER_AT_MOST = 2,   // level <= threshold
    FILTER_EQUAL = 3,     // level == threshold
    FILTER_AT_LEAST = 5,  // level >= threshold
    FILTER_NOT_EQUAL = 6, // level != threshold
    FILTER_ALL = 4,       // any mode other than the four above lets every object take part
};

bool passesLevelFilter(std::int32_t mode, std::int32_t threshold, std::uint8_t level);

// An ordered, owning list of time-driven objects. Embedded by value in its owners. The destructor
// does not delete the objects: owners call deleteAll first (an owner may hold an object it
// embeds by value, which it takes out with remove before the list goes).
class JC_BASE_LIST {
public:
    JC_BASE_LIST() = default;
    ~JC_BASE_LIST() = default;
    JC_BASE_LIST(const JC_BASE_LIST&) = delete;
    JC_BASE_LIST& operator=(const JC_BASE_LIST&) = delete;
    // Moving hands the objects over; the source is left empty.
    JC_BASE_LIST(JC_BASE_LIST&& other) noexcept;
    JC_BASE_LIST& operator=(JC_BASE_LIST&& other) noexcept;

    // Appends and takes ownership. Allowed at any time, also from a callback inside a pass: an
    // object appended during an update pass is ticked in that same pass.
    void add(JC_BASE* object);

    // Ticks the objects in list order (message 1), deletes those that answer -113, stops at -109,
    // and after a complete pass in which an object had a larger priority than the one before it
    // sorts the list by priority, larger first. Does nothing while paused.
    void update();
    // Sends message 2 from the last object to the first; -109 ends the pass. Runs while paused.
    void draw();
    // Sends the message to every object in list order (only to those whose id equals the given
    // id when it is not 0) and returns the last result, 0 when no object received it.
    std::int32_t broadcast(std::int32_t msg, float a, float b, float c, std::intptr_t p, std::uint32_t id = 0);
    // Takes the object out without deleting it; false when it is not in the list.
    bool remove(JC_BASE* object);
    // Deletes every object, front to back, and empties the list.
    void deleteAll();

    void setUpdateFilter(std::int32_t mode, std::int32_t threshold);
    void setDrawFilter(std::int32_t mode, std::int32_t threshold);
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

    bool empty() const { return objects_.empty(); }
    std::size_t size() const { return objects_.size(); }
    JC_BASE* at(std::size_t index) const { return objects_[index]; }
    const std::deque<JC_BASE*>& objects() const { return objects_; }

private:
    JC_BASE* current_ = nullptr;   // the object of the running pass; none between passes
    std::uint8_t needsSort_ = 0;   // kept across a pass that -109 ended
    JC_BASE* previous_ = nullptr;  // compared against during an update pass
    std::int32_t updateThreshold_ = 1;
    std::int32_t updateFilterMode_ = FILTER_AT_LEAST;
    std::int32_t drawThreshold_ = 1;
    std::int32_t drawFilterMode_ = FILTER_AT_LEAST;
    std::deque<JC_BASE*> objects_;
    bool paused_ = false;
    // Callbacks inside a pass may append, never delete or remove: checked in debug builds.
    int passDepth_ = 0;
};

// Queues that run their objects one after another: only the front object is ticked.
using JS_BOT_QUEUE = std::deque<JC_BASE*>;

// False for an empty queue. Otherwise ticks the front object; while it answers -113 it is deleted
// and popped and the next one is ticked at once, in the same call. True whenever the queue was
// not empty.
bool runBotQueue(JS_BOT_QUEUE& queue);
// Deletes and pops the last object; nothing for an empty queue.
void popBotQueueBack(JS_BOT_QUEUE& queue);
// Deletes and pops every object, front first.
void clearBotQueue(JS_BOT_QUEUE& queue);

// Effect arrays: the effect sequences (G_EFFECT_BASE, engine/graphics/effect_queue.h), or any effect
// type with a virtual destructor and `bool update()` (true: finished).
// Updates every effect once in order; a finished effect is removed and deleted, and the effect
// that moves into its place is updated in the same pass.
template <class Effect>
void updateEffects(std::vector<Effect*>& effects) {
    for (std::size_t i = 0; i < effects.size();) {
        Effect* effect = effects[i];
        if (effect->update()) {
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
            delete effect;
        } else {
            ++i;
        }
    }
}

// Deletes every effect and releases the array.
template <class Effect>
void deleteAllEffects(std::vector<Effect*>& effects) {
    std::vector<Effect*> doomed;
    doomed.swap(effects);
    for (Effect* effect : doomed) {
        delete effect;
    }
}

}  // namespace QEL
