#pragma once
// One-shot animators: small time-driven objects that change one value over time (a vertex colour,
// a packed colour variable, a position along a line, a cubic or quadratic curve or by an offset,
// all twelve values of a transform, or nothing: a wait), then call their completion callback and
// answer -113 so that the list that holds them deletes them.
//
// Every animator reads the frame time from gEngineCallbacks.frameTime at each tick. Those with a
// start delay only count it down while it is above 0; the tick on which it runs out captures the
// start value and does nothing else (with no delay the start is captured at construction).
// The animated target must outlive the animator: owners delete their lists before the targets.
//
// Message 45 jumps to the end state and answers 0; its sender deletes the animators right after,
// so an animator is never ticked after 45.

#include "engine/core/base_object.h"
#include "engine/core/engine.h"
#include "engine/core/records.h"

#include <bit>
#include <cstdint>

namespace QEL {

struct JC_MESH;

// start when t <= 0, end when t >= 1, else start + (end - start) x t.
inline float lerpClamped(float start, float end, float t) {
    if (t <= 0.0f) {
        return start;
    }
    if (t >= 1.0f) {
        return end;
    }
    return start + (end - start) * t;
}

// The common part of the animators: the completion record (message 38 copies one in), the
// priority that sorts animators before everything else and draw level 0 (never drawn).
class JC_BOT_ANIMATOR : public JC_BASE {
public:
    // The float whose bits are 0x7F7FC99E, just below the largest float.
    static constexpr float kPriority = std::bit_cast<float>(0x7F7FC99Eu);

    std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) override;

    const JS_CALLBACK& completion() const { return completion_; }

protected:
    explicit JC_BOT_ANIMATOR(const char* animatorName);

    // Message 1 and message 45 of the concrete animator.
    virtual std::int32_t tick(float dt) = 0;
    virtual void finishNow() = 0;

    // Counts the start delay down. True while the tick is used up by the delay; the tick on
    // which it runs out calls captureStart.
    bool waitForStart(float dt);
    virtual void captureStart() {}
    // Call in the constructor of the concrete class: captures at once when there is no delay.
    void startWithDelay(float delay);

    // Calls the completion function with its user word, when the function is set.
    void complete() const { invokeCallback(&completion_); }

    JS_CALLBACK completion_;
    float delay_ = 0.0f;
};

// Shared by the two colour animators: the channel arithmetic on a 0xAARRGGBB target.
class JC_BOT_COLOR_BASE : public JC_BOT_ANIMATOR {
protected:
    JC_BOT_COLOR_BASE(float duration, std::uint32_t targetColor);

    virtual std::uint32_t readColor() const = 0;
    virtual void writeColor(std::uint32_t argb) = 0;

    std::int32_t tick(float dt) override;
    void finishNow() override;
    void captureStart() override;

    std::uint32_t targetColor_;
    std::uint32_t startColor_ = 0;
    std::int32_t deltaA_ = 0;  // target channel minus start channel, -255..255
    std::int32_t deltaR_ = 0;
    std::int32_t deltaG_ = 0;
    std::int32_t deltaB_ = 0;
    float elapsed_ = 0.0f;
    float duration_;
    float remaining_;
};

// Fades the colour of all vertices of a mesh.
class JC_BOT_COLOR : public JC_BOT_COLOR_BASE {
public:
    JC_BOT_COLOR(JC_MESH* mesh, float duration, std::uint32_t targetColor, float delay);
    static JC_BOT_COLOR* create(JC_MESH* mesh, float duration, std::uint32_t targetColor, float delay);

private:
    std::uint32_t readColor() const override;
    void writeColor(std::uint32_t argb) override;

    JC_MESH* mesh_;
};

// Fades a 0xAARRGGBB colour variable.
class JC_BOT_COLOR_JS : public JC_BOT_COLOR_BASE {
public:
    JC_BOT_COLOR_JS(std::uint32_t* color, float duration, std::uint32_t targetColor, float delay);

private:
    std::uint32_t readColor() const override { return *color_; }
    void writeColor(std::uint32_t argb) override { *color_ = argb; }

    std::uint32_t* color_;
};

// Moves a transform's position x, y, z along a line, writes the target at the end and detaches.
// A duration of 0 becomes distance / speed, or 1 s when the speed is 0 too.
class JC_BOT_MOVE : public JC_BOT_ANIMATOR {
public:
    JC_BOT_MOVE(JS_TRANSFORM* transform, float x, float y, float z, float duration, float speed, float delay);

    float duration() const { return duration_; }

private:
    std::int32_t tick(float dt) override;
    void finishNow() override;
    void captureStart() override;
    void writePosition(const JS_VECTOR3& position);
    void detachAtTarget();

    JS_TRANSFORM* transform_;  // null once detached
    JS_VECTOR3 start_;
    JS_VECTOR3 target_;
    float elapsed_ = 0.0f;
    float duration_;
    float reciprocal_;
};

// Shared by the two curve moves: the start P0, the duration and speed rules, and the stepping. The
// move is incremental: each tick adds the curve's step to the position, so other changes of the
// position made meanwhile stay in effect.
class JC_BOT_CURVE_MOVE : public JC_BOT_ANIMATOR {
public:
    float duration() const { return duration_; }

protected:
    JC_BOT_CURVE_MOVE(const char* animatorName, JS_TRANSFORM* transform, const JS_VECTOR3& end, float duration,
                      float speed);

    // P0 := the position, then the duration or speed from the straight distance to the end.
    void captureStart() override;
    virtual JS_VECTOR3 pointAt(float u) const = 0;
    // Adds the step from the curve parameter u to u + dt / duration to the position.
    void stepAlong(float dt);

    JS_TRANSFORM* transform_;
    JS_VECTOR3 end_;  // P3 of the cubic curve, E of the quadratic one
    float duration_;
    float speed_;
    JS_VECTOR3 p0_;
    JS_VECTOR3 span_;  // end - P0
    JS_VECTOR3 lastStep_;
    float u_ = 0.0f;
    float remaining_ = 0.0f;
};

// Moves a transform's position along a cubic curve P0 (the position at the start), P1, P2, P3.
// Not snapped to P3 at the end.
class JC_BOT_MOVE_CUBEBEZIER : public JC_BOT_CURVE_MOVE {
public:
    JC_BOT_MOVE_CUBEBEZIER(JS_TRANSFORM* transform, const JS_VECTOR3& p1, const JS_VECTOR3& p2, const JS_VECTOR3& p3,
                           float duration, float speed, float delay);

private:
    std::int32_t tick(float dt) override;
    void finishNow() override;
    JS_VECTOR3 pointAt(float u) const override;

    JS_VECTOR3 p1_;
    JS_VECTOR3 p2_;
};

// Moves a transform's position along a quadratic curve P0 (the position at the start), control
// point K, end point E; the last tick snaps to E.
class JC_BOT_MOVE_QUADBEZIER : public JC_BOT_CURVE_MOVE {
public:
    JC_BOT_MOVE_QUADBEZIER(JS_TRANSFORM* transform, const JS_VECTOR3& control, const JS_VECTOR3& end, float duration,
                           float speed, float delay);

private:
    std::int32_t tick(float dt) override;
    void finishNow() override;
    JS_VECTOR3 pointAt(float u) const override;
    void snapToEnd();

    JS_VECTOR3 control_;
};

// Moves a transform's position x, y by an offset over the duration, without delay and without
// snapping to the end. Ignores message 45 and keeps the defaults of the base (name, priority 0,
// draw level 1).
class JC_BOT_MOVE_ON : public JC_BOT_ANIMATOR {
public:
    JC_BOT_MOVE_ON(JS_TRANSFORM* transform, float dx, float dy, float duration, float speed);

    float duration() const { return total_; }

private:
    std::int32_t tick(float dt) override;
    void finishNow() override {}

    JS_TRANSFORM* transform_;
    float dx_;
    float dy_;
    float remaining_;
    float speed_;
    float total_;
};

// Waits, then completes.
class JC_BOT_SLEEP : public JC_BOT_ANIMATOR {
public:
    explicit JC_BOT_SLEEP(float duration, const JS_CALLBACK* completion = nullptr);

private:
    std::int32_t tick(float dt) override;
    void finishNow() override;

    float remaining_;
};

// Moves all twelve values of a transform (position, scale, rotation, pivot) towards the world
// transform of a source, taken at construction; writes the end values at the end and detaches,
// so the completion runs once. The animated transform's parent is left alone.
class JC_BOT_TRANSFORM : public JC_BOT_ANIMATOR {
public:
    JC_BOT_TRANSFORM(float duration, JS_TRANSFORM* animated, const JS_TRANSFORM& source, float delay);

private:
    std::int32_t tick(float dt) override;
    void finishNow() override;
    void captureStart() override;

    JS_TRANSFORM* transform_;  // null once detached
    JS_TRANSFORM start_;
    JS_TRANSFORM end_;
    float elapsed_ = 0.0f;
    float duration_;
};

}  // namespace QEL
