/*
 * Implements time-driven animators that change a colour, a transform's position along a line or a
 * Bezier curve, a relative offset, a full transform, or simply wait. Each animator is driven by
 * message: MSG_TICK runs tick with the engine's frame time, and MSG_FINISH jumps to the end
 * through finishNow. Most constructors end with startWithDelay, which takes the start state at
 * once or leaves it to waitForStart once the delay has counted down. Each tick returns 0 while
 * running and RESULT_FINISHED on the tick that ends it, after calling complete(). Several
 * animators drop their transform pointer when done so that later ticks leave the transform alone.
 */
#include "engine/graphics/animators.h"

#include <cmath>

#include "engine/graphics/mesh.h"

namespace QEL {

namespace {

float frameTime() { return gEngineCallbacks.frameTime; }

JS_VECTOR3 difference(const JS_VECTOR3& a, const JS_VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float length(const JS_VECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void addTo(JS_VECTOR3& position, const JS_VECTOR3& step) {
    position.x += step.x;
    position.y += step.y;
    position.z += step.z;
}

// start when t = 0, end when t = 1, else start + (end - start) * t (not clamped).
float lerpExact(float start, float end, float t) {
    // The end points are returned as given, because start + (end - start) * 1 can differ from end
    // by rounding.
    if (t == 0.0f) {
        return start;
    }
    if (t == 1.0f) {
        return end;
    }
    return start + (end - start) * t;
}

void lerpExact(JS_VECTOR3& out, const JS_VECTOR3& start, const JS_VECTOR3& end, float t) {
    out.x = lerpExact(start.x, end.x, t);
    out.y = lerpExact(start.y, end.y, t);
    out.z = lerpExact(start.z, end.z, t);
}

// Extracts the 8-bit channel at shift, so shift 16 of 0xAARRGGBB gives RR.
std::int32_t channel(std::uint32_t color, int shift) { return static_cast<std::int32_t>((color >> shift) & 0xFFu); }

}  // namespace

// ------------------------------------------------------------------------------------- common part

JC_BOT_ANIMATOR::JC_BOT_ANIMATOR(const char* animatorName) {
    name = animatorName;
    priority = kPriority;
    drawLevel = 0;
}

std::int32_t JC_BOT_ANIMATOR::message(std::int32_t id, float, float, float, std::intptr_t p) {
    switch (id) {
        case MSG_TICK:
            return tick(frameTime());
        case MSG_SET_COMPLETION:
            // The record's three fields are copied, so the record need not outlive the call; a
            // null p leaves the completion unchanged.
            if (const auto* record = reinterpret_cast<const JS_CALLBACK*>(p)) {
                completion_.userWord = record->userWord;
                completion_.name = record->name;
                completion_.function = record->function;
            }
            return 0;
        case MSG_FINISH:
            finishNow();
            return 0;
        default:
            return 0;
    }
}

void JC_BOT_ANIMATOR::startWithDelay(float delay) {
    // Zero or a negative delay starts at once. This is called at the end of the constructors,
    // after the members that captureStart reads have been set.
    delay_ = delay > 0.0f ? delay : 0.0f;
    if (delay_ == 0.0f) {
        captureStart();
    }
}

bool JC_BOT_ANIMATOR::waitForStart(float dt) {
    if (delay_ <= 0.0f) {
        return false;
    }
    delay_ -= dt;
    // The tick on which the delay runs out takes the start state but still returns true, so motion
    // begins on the next tick. For a delay of 0.5 and steps of 0.3, two ticks wait and the third
    // runs.
    if (delay_ <= 0.0f) {
        captureStart();
    }
    return true;
}

// -------------------------------------------------------------------------------------- colours

JC_BOT_COLOR_BASE::JC_BOT_COLOR_BASE(float duration, std::uint32_t targetColor)
    : JC_BOT_ANIMATOR("bot_color"), targetColor_(targetColor), duration_(duration), remaining_(duration) {}

void JC_BOT_COLOR_BASE::captureStart() {
    startColor_ = readColor();
    // The deltas are signed, so fading a channel down works. Example: green from 0x00 to 0xFF has
    // a delta of 255.
    deltaA_ = channel(targetColor_, 24) - channel(startColor_, 24);
    deltaR_ = channel(targetColor_, 16) - channel(startColor_, 16);
    deltaG_ = channel(targetColor_, 8) - channel(startColor_, 8);
    deltaB_ = channel(targetColor_, 0) - channel(startColor_, 0);
}

std::int32_t JC_BOT_COLOR_BASE::tick(float dt) {
    if (waitForStart(dt)) {
        return 0;
    }
    // Also covers a duration of 0 or a NaN one: the target is written on the first running tick.
    if (!(remaining_ > 0.0f)) {
        remaining_ = 0.0f;
        writeColor(targetColor_);
        complete();
        return RESULT_FINISHED;
    }
    const auto mix = [&](std::int32_t delta, int shift) {
        // Uses elapsed_ before it grows, so the first running tick writes the start colour.
        // Halfway through, a green delta of 255 gives 127.5 and truncates to 0x7F.
        const auto value = static_cast<std::int32_t>(static_cast<float>(delta) * elapsed_ / duration_ +
                                                     static_cast<float>(channel(startColor_, shift)));
        return (static_cast<std::uint32_t>(value) & 0xFFu) << shift;
    };
    writeColor(mix(deltaA_, 24) | mix(deltaR_, 16) | mix(deltaG_, 8) | mix(deltaB_, 0));
    elapsed_ += dt;
    remaining_ -= dt;
    return 0;
}

void JC_BOT_COLOR_BASE::finishNow() {
    remaining_ = 0.0f;
    writeColor(targetColor_);
    complete();
}

JC_BOT_COLOR::JC_BOT_COLOR(JC_MESH* mesh, float duration, std::uint32_t targetColor, float delay)
    : JC_BOT_COLOR_BASE(duration, targetColor), mesh_(mesh) {
    startWithDelay(delay);
}

JC_BOT_COLOR* JC_BOT_COLOR::create(JC_MESH* mesh, float duration, std::uint32_t targetColor, float delay) {
    return new JC_BOT_COLOR(mesh, duration, targetColor, delay);
}

// The mesh's colour is its first vertex's; a mesh without vertices reads as 0.
std::uint32_t JC_BOT_COLOR::readColor() const {
    // Reads vertex 0 only, while writeColor sets the colour of the whole mesh through setColor.
    return mesh_->vertexCount > 0 ? mesh_->vertices[0].color : 0u;
}

void JC_BOT_COLOR::writeColor(std::uint32_t argb) {
    mesh_->setColor(argb);
}

JC_BOT_COLOR_JS::JC_BOT_COLOR_JS(std::uint32_t* color, float duration, std::uint32_t targetColor, float delay)
    : JC_BOT_COLOR_BASE(duration, targetColor), color_(color) {
    startWithDelay(delay);
}

// ---------------------------------------------------------------------------------- linear move

JC_BOT_MOVE::JC_BOT_MOVE(JS_TRANSFORM* transform, float x, float y, float z, float duration, float speed,
                         float delay)
    : JC_BOT_ANIMATOR("bot_move"), transform_(transform), target_{x, y, z}, duration_(duration) {
    if (duration_ == 0.0f) {
        // With no duration, a speed gives distance / speed (10 units at 5 gives 2 s), and no speed
        // gives 1 s.
        duration_ = speed != 0.0f ? length(difference(target_, transform_->position)) / speed : 1.0f;
    }
    reciprocal_ = 1.0f / duration_;
    startWithDelay(delay);
}

void JC_BOT_MOVE::captureStart() { start_ = transform_->position; }

void JC_BOT_MOVE::writePosition(const JS_VECTOR3& position) {
    if (transform_ != nullptr) {
        transform_->position = position;
    }
}

void JC_BOT_MOVE::detachAtTarget() {
    // Pushes elapsed_ past the duration so the running branch is not taken again; clearing
    // transform_ makes writePosition a no-op.
    elapsed_ = duration_ + 1.0f;
    if (transform_ != nullptr) {
        transform_->position = target_;
        transform_ = nullptr;
    }
}

std::int32_t JC_BOT_MOVE::tick(float dt) {
    if (waitForStart(dt)) {
        return 0;
    }
    // The test is inclusive, so the tick after elapsed_ passes the duration is the one that snaps
    // to the target and finishes.
    if (elapsed_ <= duration_) {
        // A move to its own position at a speed has duration 0: it is at its end at once
        // (an infinite reciprocal would give 0 * inf = NaN here).
        const float t = duration_ > 0.0f ? elapsed_ * reciprocal_ : 1.0f;
        writePosition({lerpClamped(start_.x, target_.x, t), lerpClamped(start_.y, target_.y, t),
                       lerpClamped(start_.z, target_.z, t)});
        elapsed_ += dt;
        return 0;
    }
    detachAtTarget();
    complete();
    return RESULT_FINISHED;
}

void JC_BOT_MOVE::finishNow() {
    detachAtTarget();
    complete();
}

// ------------------------------------------------------------------------------------ curve moves

JC_BOT_CURVE_MOVE::JC_BOT_CURVE_MOVE(const char* animatorName, JS_TRANSFORM* transform, const JS_VECTOR3& end,
                                     float duration, float speed)
    : JC_BOT_ANIMATOR(animatorName), transform_(transform), end_(end), duration_(duration), speed_(speed) {}

void JC_BOT_CURVE_MOVE::captureStart() {
    p0_ = transform_->position;
    span_ = difference(end_, p0_);
    const float distance = length(span_);
    // A duration alone gives the speed, nothing gives 1 s at the speed of the distance, a speed
    // alone gives the duration. With both given, both are kept.
    if (duration_ != 0.0f && speed_ == 0.0f) {
        // Example: 10 units in 2 s with no speed gives a speed of 5.
        speed_ = distance / duration_;
    } else if (duration_ == 0.0f && speed_ == 0.0f) {
        duration_ = 1.0f;
        speed_ = distance;
    } else if (duration_ == 0.0f) {
        duration_ = distance / speed_;
    }
    remaining_ = duration_;
}

void JC_BOT_CURVE_MOVE::stepAlong(float dt) {
    const float next = u_ + dt / duration_;
    // The position moves by the step between curve points, not by setting it outright, so any
    // change made to the transform meanwhile is kept.
    lastStep_ = difference(pointAt(next), pointAt(u_));
    addTo(transform_->position, lastStep_);
    u_ = next;
}

JC_BOT_MOVE_CUBEBEZIER::JC_BOT_MOVE_CUBEBEZIER(JS_TRANSFORM* transform, const JS_VECTOR3& p1, const JS_VECTOR3& p2,
                                               const JS_VECTOR3& p3, float duration, float speed, float delay)
    : JC_BOT_CURVE_MOVE("bot_move_cubebezier", transform, p3, duration, speed), p1_(p1), p2_(p2) {
    startWithDelay(delay);
}

JS_VECTOR3 JC_BOT_MOVE_CUBEBEZIER::pointAt(float u) const { return bezierPoint(p0_, p1_, p2_, end_, u); }

std::int32_t JC_BOT_MOVE_CUBEBEZIER::tick(float dt) {
    if (waitForStart(dt)) {
        return 0;
    }
    // The test comes before the step, so the tick that finds no time left finishes without moving;
    // finishNow also leaves the position where the last step put it.
    if (!(remaining_ > 0.0f)) {
        remaining_ = 0.0f;
        complete();
        return RESULT_FINISHED;
    }
    stepAlong(dt);
    remaining_ -= dt;
    return 0;
}

void JC_BOT_MOVE_CUBEBEZIER::finishNow() {
    remaining_ = 0.0f;
    complete();
}

JC_BOT_MOVE_QUADBEZIER::JC_BOT_MOVE_QUADBEZIER(JS_TRANSFORM* transform, const JS_VECTOR3& control,
                                               const JS_VECTOR3& end, float duration, float speed, float delay)
    : JC_BOT_CURVE_MOVE("bot_move_quadbezier", transform, end, duration, speed), control_(control) {
    startWithDelay(delay);
}

// (1-u)^2 P0 + 2u(1-u) K + u^2 E: exactly P0 at 0 and E at 1.
JS_VECTOR3 JC_BOT_MOVE_QUADBEZIER::pointAt(float u) const {
    const float a = (1.0f - u) * (1.0f - u);
    const float b = 2.0f * u * (1.0f - u);
    const float c = u * u;
    return {a * p0_.x + b * control_.x + c * end_.x, a * p0_.y + b * control_.y + c * end_.y,
            a * p0_.z + b * control_.z + c * end_.z};
}

void JC_BOT_MOVE_QUADBEZIER::snapToEnd() {
    remaining_ = 0.0f;
    // The quadratic curve always ends exactly on end_, whatever the summed steps gave.
    transform_->position = end_;
    complete();
}

std::int32_t JC_BOT_MOVE_QUADBEZIER::tick(float dt) {
    if (waitForStart(dt)) {
        return 0;
    }
    // Unlike the cubic curve, the time is lowered before the end test.
    if (remaining_ > 0.0f) {
        remaining_ -= dt;
    }
    if (!(remaining_ > 0.0f)) {
        snapToEnd();
        return RESULT_FINISHED;
    }
    stepAlong(dt);
    return 0;
}

void JC_BOT_MOVE_QUADBEZIER::finishNow() { snapToEnd(); }

// ---------------------------------------------------------------------------------- relative move

JC_BOT_MOVE_ON::JC_BOT_MOVE_ON(JS_TRANSFORM* transform, float dx, float dy, float duration, float speed)
    : JC_BOT_ANIMATOR("nonamed"), transform_(transform), dx_(dx), dy_(dy), speed_(speed) {
    // This one keeps the defaults of the base record.
    priority = 0.0f;
    drawLevel = 1;
    // Only x and y count. An offset of (3, 4) with neither duration nor speed gives 1 s at speed
    // 5.
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (duration == 0.0f && speed == 0.0f) {
        duration = 1.0f;
        speed_ = distance;
    } else if (duration == 0.0f) {
        duration = distance / speed;
    } else if (speed == 0.0f) {
        speed_ = distance / duration;
    }
    total_ = duration;
    remaining_ = duration;
}

std::int32_t JC_BOT_MOVE_ON::tick(float dt) {
    remaining_ -= dt;
    // The test is strict: a 1 s move in 0.5 s steps moves on two ticks (remaining 0.5 and 0) and
    // finishes on the third.
    if (remaining_ < 0.0f) {
        complete();
        return RESULT_FINISHED;
    }
    // A zero-length offset at a speed lasts 0 s: nothing to move (and no 0 / 0).
    if (total_ > 0.0f) {
        // Each tick adds dt / total of the offset, so the ticks that run add up to the whole
        // offset when the frame times sum to the duration.
        transform_->position.x += dx_ / total_ * dt;
        transform_->position.y += dy_ / total_ * dt;
    }
    return 0;
}

// ------------------------------------------------------------------------------------------- wait

JC_BOT_SLEEP::JC_BOT_SLEEP(float duration, const JS_CALLBACK* completion)
    : JC_BOT_ANIMATOR("bot_sleep"), remaining_(duration) {
    if (completion != nullptr) {
        // The whole completion record is copied, so the caller's record need not outlive the
        // animator.
        completion_ = *completion;
    }
}

std::int32_t JC_BOT_SLEEP::tick(float dt) {
    remaining_ -= dt;
    if (remaining_ <= 0.0f) {
        remaining_ = 0.0f;
        complete();
        return RESULT_FINISHED;
    }
    return 0;
}

void JC_BOT_SLEEP::finishNow() {
    remaining_ = 0.0f;
    complete();
}

// -------------------------------------------------------------------------------------- transform

JC_BOT_TRANSFORM::JC_BOT_TRANSFORM(float duration, JS_TRANSFORM* animated, const JS_TRANSFORM& source, float delay)
    : JC_BOT_ANIMATOR("bot_transform"), transform_(animated), end_(source.world()), duration_(duration) {
    startWithDelay(delay);
}

void JC_BOT_TRANSFORM::captureStart() {
    start_.pivot = transform_->pivot;
    start_.rotation = transform_->rotation;
    start_.scale = transform_->scale;
    start_.position = transform_->position;
}

std::int32_t JC_BOT_TRANSFORM::tick(float dt) {
    if (waitForStart(dt)) {
        return 0;
    }
    // elapsed_ grows before the test, so the first running tick is already at t = dt / duration.
    elapsed_ += dt;
    // A duration of 0 ends on the first running tick, also when that tick's frame time is 0.
    if (elapsed_ > duration_ || !(duration_ > 0.0f)) {
        finishNow();
        return RESULT_FINISHED;
    }
    if (transform_ != nullptr) {
        const float t = elapsed_ / duration_;
        lerpExact(transform_->position, start_.position, end_.position, t);
        lerpExact(transform_->scale, start_.scale, end_.scale, t);
        lerpExact(transform_->rotation, start_.rotation, end_.rotation, t);
        lerpExact(transform_->pivot, start_.pivot, end_.pivot, t);
    }
    return 0;
}

void JC_BOT_TRANSFORM::finishNow() {
    // Clearing transform_ means complete() runs only on the first finish; a later MSG_FINISH or
    // tick changes nothing.
    if (transform_ != nullptr) {
        transform_->pivot = end_.pivot;
        transform_->rotation = end_.rotation;
        transform_->scale = end_.scale;
        transform_->position = end_.position;
        transform_ = nullptr;
        complete();
    }
    elapsed_ = duration_ + 1.0f;
}

}  // namespace QEL
