#pragma once
// Animation bots: delayed, time-driven behaviours. A JCBot counts its start delay with a JCTimer
// child, then calls onStart once and from the next tick on runs its children and its update step
// until update answers -113. Windows build bots from the key/value maps of their "bots" entries
// through the factories below.

#include "engine/core/base_object.h"
#include "engine/core/engine.h"
#include "engine/core/records.h"

#include <cstdint>

class JCPropertyMap;

// A one-shot interval timer: once the frame times it has seen reach the interval it calls its
// callback with the user word and answers -113.
class JCTimer : public QEL::JC_BASE {
public:
    using Callback = void (*)(std::intptr_t userWord);

    JCTimer(float interval, std::intptr_t userWord, Callback callback);

    // 1: while armed, adds the frame time and fires when the interval is reached. 45: the timer
    // fires on its next tick. A fired (disarmed) timer does nothing.
    std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) override;

    std::intptr_t userWord;
    Callback callback;
    float interval;
    float elapsed = 0.0f;
    bool armed = true;
};

class JCBot : public QEL::JC_BASE {
public:
    explicit JCBot(float startDelay);
    // Deletes the children still in the list (a waiting bot's timer among them).
    ~JCBot() override;

    // 1 runs the current step and answers its result; 45 calls finish and answers 0.
    std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) override;

    // Called once, inside the tick on which the start delay has elapsed.
    virtual void onStart() {}
    // One step with the frame time: 0 while running, -113 when finished.
    virtual std::int32_t update(float dt) = 0;
    // Jumps to the end state.
    virtual void finish() = 0;

    float startDelay() const { return startDelay_; }
    bool isStarted() const { return step_ == &JCBot::runChildrenAndUpdate; }
    QEL::JC_BASE_LIST& children() { return children_; }

    // Called as function(user word) when the bot completes; creators set it directly.
    QEL::JS_CALLBACK completion;

protected:
    // Calls the completion when its function is set.
    void complete() const { QEL::invokeCallback(&completion); }

    QEL::JC_BASE_LIST children_;

private:
    static void onDelayElapsed(std::intptr_t bot);
    std::int32_t runChildren();
    std::int32_t runChildrenAndUpdate();

    std::int32_t (JCBot::*step_)() = &JCBot::runChildren;
    float startDelay_;
};

// Moves a transform's position x, y from begin to end in the duration (z untouched).
class JCBot_Move : public JCBot {
public:
    // Places the transform's position x, y at the begin position at once.
    JCBot_Move(QEL::JS_TRANSFORM* transform, float beginX, float beginY, float beginZ, float endX, float endY,
               float endZ, float duration, float delay);
    // "move": "delay", "time", "position_begin" and "position_end" ("x y z").
    static JCBot_Move* create(const JCPropertyMap& description, QEL::JS_TRANSFORM* transform);

    std::int32_t update(float dt) override;
    // The next update writes the end position and completes.
    void finish() override { elapsed_ = duration_; }

private:
    QEL::JS_VECTOR3 begin_;
    QEL::JS_VECTOR3 end_;
    float duration_;
    float elapsed_ = 0.0f;
    QEL::JS_TRANSFORM* transform_;
};

// Moves a transform back and forth between two positions for ever, waiting the leg delay before
// every leg after the first; completes after every leg.
class JCBot_MoveLoop : public JCBot {
public:
    JCBot_MoveLoop(const QEL::JS_VECTOR3& begin, const QEL::JS_VECTOR3& end, float legDuration, float legDelay,
                   QEL::JS_TRANSFORM* transform, float delay);
    // "move_loop": "delay_step" (leg delay), "delay", "time" (leg duration), "position_begin",
    // "position_end".
    static JCBot_MoveLoop* create(const JCPropertyMap& description, QEL::JS_TRANSFORM* transform);

    void onStart() override;
    // -113 once it has no children left (after finish), else 0.
    std::int32_t update(float dt) override;
    // Deletes the running leg: the loop ends on its next update.
    void finish() override { children_.deleteAll(); }

private:
    static std::int32_t rearm(std::intptr_t loop);
    void addLeg(const QEL::JS_VECTOR3& from, const QEL::JS_VECTOR3& to, float delay);

    QEL::JS_VECTOR3 begin_;
    QEL::JS_VECTOR3 end_;
    float legDuration_;
    float legDelay_;
    bool targetIsEnd_ = true;
    QEL::JS_TRANSFORM* transform_;
};

namespace QEL {

// What the animation bot drives: the playback of a frame animation (G_ANIMATION implements it).
class JI_FRAME_PLAYBACK {
public:
    // The "reverese" flag: playback starts at frame 0 when set, at the last frame otherwise.
    virtual bool isReverse() const = 0;
    // At least 1.
    virtual std::int32_t frameCount() const = 0;
    // Playing on, step +1, frame accumulator 0; shows the frame, which becomes the current one.
    virtual void startPlayback(std::int32_t frame) = 0;
    // Advances by one frame time; 1 when it stepped to another frame.
    virtual std::int32_t advance(float dt) = 0;
    virtual bool isPlaying() const = 0;

protected:
    ~JI_FRAME_PLAYBACK() = default;
};

}  // namespace QEL

// Plays a frame animation once through (or for ever, when it loops) and ends when it stops.
class JCBot_Animation : public JCBot {
public:
    JCBot_Animation(QEL::JI_FRAME_PLAYBACK* animation, float delay);
    // "animation": "delay".
    static JCBot_Animation* create(const JCPropertyMap& description, QEL::JI_FRAME_PLAYBACK* animation);

    void onStart() override;
    std::int32_t update(float dt) override;
    void finish() override {}

private:
    QEL::JI_FRAME_PLAYBACK* animation_;
};

// A damped scale pulse: grows from the start scale to the end scale, then swings around the end
// scale as sin(2 pi f tn) x amplitude / exp(2 pi damping tn) until the duration has passed.
class JCBot_Blob : public JCBot {
public:
    JCBot_Blob(float duration, float amplitude, QEL::JS_TRANSFORM* transform, float frequency, float damping,
               float startScale, float endScale, float delay);

    std::int32_t update(float dt) override;
    void finish() override;

private:
    void setScale(float scale);

    QEL::JS_TRANSFORM* transform_;
    float duration_;
    float elapsed_ = 0.0f;
    float frequency_;
    float amplitude_;
    float damping_;
    float startScale_;
    float endScale_;
    std::uint8_t phase_ = 0;  // 0 growing, 1 swinging
};

// Interpolates a value from start to end over the duration and hands every step to a callback
// as callback(user data, pointer to the value). Instantiated for float and QEL::JS_COLORf.
template <class T>
class JCBot_LerpTick : public JCBot {
public:
    using ValueCallback = void (*)(std::intptr_t userData, const T* value);

    JCBot_LerpTick(float duration, const T& start, const T& end, float delay, std::intptr_t userData,
                   ValueCallback callback);

    std::int32_t update(float dt) override;
    // The end value, then the completion. A later tick only ends the bot.
    void finish() override;

    const T& current() const { return current_; }

private:
    T start_;
    T end_;
    T current_{};
    float duration_;
    float elapsed_ = 0.0f;
    std::intptr_t userData_;
    ValueCallback callback_;
    bool finished_ = false;
};

extern template class JCBot_LerpTick<float>;
extern template class JCBot_LerpTick<QEL::JS_COLORf>;

// A countdown: completes when the duration has passed.
class JCBot_Tick : public JCBot {
public:
    JCBot_Tick(float delay, float duration);

    std::int32_t update(float dt) override;
    void finish() override { elapsed_ = duration_; }

private:
    float duration_;
    float elapsed_ = 0.0f;
};
