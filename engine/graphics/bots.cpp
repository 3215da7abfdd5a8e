/*
 * Runs the timer and a family of bots, each a time-driven object ticked with message MSG_TICK.
 * Each JCBot's constructor adds a JCTimer child that counts down the start delay. When that timer
 * fires, onDelayElapsed points the tick handler at runChildrenAndUpdate and calls onStart, so the
 * children are ticked first and then the bot's own update with the frame time. Returning
 * RESULT_FINISHED from update ends the bot. The bots move a transform along a line or back and
 * forth, play a frame animation, swing a scale, feed an interpolated value to a callback, or only
 * wait. Their factories build them from property maps.
 */
#include "engine/graphics/bots.h"

#include "engine/core/property_map.h"
#include "engine/graphics/animators.h"

#include <cmath>
#include <string>

namespace {

float frameTime() { return QEL::gEngineCallbacks.frameTime; }

// The factories read a missing key as 0 (numbers) or 0 0 0 (positions), never through a missing
// entry: a window file that leaves a key out must not bring the game down.
float readFloat(const JCPropertyMap& description, const std::string& key) {
    const JCProperty* property = description.find(key);
    return property != nullptr ? property->floatValue() : 0.0f;
}

QEL::JS_VECTOR3 readPosition(const JCPropertyMap& description, const std::string& key) {
    QEL::JS_VECTOR3 position;
    if (const JCProperty* property = description.find(key)) {
        position.parse(property->text());
    }
    return position;
}

using QEL::lerpClamped;

// Interpolates each colour channel separately, each one clamped the same way as the float version;
// JCBot_LerpTick<JS_COLORf> uses this overload.
QEL::JS_COLORf lerpClamped(const QEL::JS_COLORf& start, const QEL::JS_COLORf& end, float t) {
    return {lerpClamped(start.r, end.r, t), lerpClamped(start.g, end.g, t), lerpClamped(start.b, end.b, t),
            lerpClamped(start.a, end.a, t)};
}

}  // namespace

// ------------------------------------------------------------------------------------------ timer

JCTimer::JCTimer(float interval, std::intptr_t userWord, Callback callback)
    : userWord(userWord), callback(callback), interval(interval) {}

std::int32_t JCTimer::message(std::int32_t id, float, float, float, std::intptr_t) {
    // Finishing does not fire the callback: it only fills elapsed, so the next armed tick adds the
    // frame time, passes the interval and fires at once. With an interval of 2, that next tick
    // brings elapsed to 2 + dt.
    if (id == QEL::MSG_FINISH) {
        elapsed = interval;
        return 0;
    }
    // A disarmed timer answers 0 to every tick.
    if (id != QEL::MSG_TICK || !armed) {
        return 0;
    }
    elapsed += frameTime();
    if (interval <= elapsed) {
        if (callback != nullptr) {
            callback(userWord);
        }
        // Disarming and resetting elapsed means the callback runs once per arming.
        armed = false;
        elapsed = 0.0f;
        return QEL::RESULT_FINISHED;
    }
    return 0;
}

// -------------------------------------------------------------------------------------------- bot

JCBot::JCBot(float startDelay) : startDelay_(startDelay) {
    // The bot's own address is the timer's user word, and onDelayElapsed turns it back into the
    // bot. A delay of 0 fires on the first update of the children.
    children_.add(new JCTimer(startDelay, reinterpret_cast<std::intptr_t>(this), &JCBot::onDelayElapsed));
}

JCBot::~JCBot() { children_.deleteAll(); }

std::int32_t JCBot::message(std::int32_t id, float, float, float, std::intptr_t) {
    if (id == QEL::MSG_TICK) {
        return (this->*step_)();
    }
    if (id == QEL::MSG_FINISH) {
        finish();
    }
    return 0;
}

void JCBot::onDelayElapsed(std::intptr_t bot) {
    auto* self = reinterpret_cast<JCBot*>(bot);
    self->step_ = &JCBot::runChildrenAndUpdate;
    self->onStart();
}

std::int32_t JCBot::runChildren() {
    children_.update();
    return 0;
}

std::int32_t JCBot::runChildrenAndUpdate() {
    children_.update();
    return update(frameTime());
}

// ------------------------------------------------------------------------------------------- move

JCBot_Move::JCBot_Move(QEL::JS_TRANSFORM* transform, float beginX, float beginY, float beginZ, float endX,
                       float endY, float endZ, float duration, float delay)
    : JCBot(delay), begin_{beginX, beginY, beginZ}, end_{endX, endY, endZ}, duration_(duration), transform_(transform) {
    // The position is set to the begin point at construction, before the delay has run out. Only x
    // and y are written, here and in update, so the z values are never applied.
    transform_->position.x = beginX;
    transform_->position.y = beginY;
}

JCBot_Move* JCBot_Move::create(const JCPropertyMap& description, QEL::JS_TRANSFORM* transform) {
    const float delay = readFloat(description, "delay");
    const float time = readFloat(description, "time");
    const QEL::JS_VECTOR3 end = readPosition(description, "position_end");
    const QEL::JS_VECTOR3 begin = readPosition(description, "position_begin");
    // Missing keys read as 0, so a description without "time" makes a move that jumps to its end
    // on its first update.
    return new JCBot_Move(transform, begin.x, begin.y, begin.z, end.x, end.y, end.z, time, delay);
}

std::int32_t JCBot_Move::update(float dt) {
    elapsed_ += dt;
    // A move of no duration is at its end at once (0 / 0 would be NaN).
    const float t = duration_ != 0.0f ? elapsed_ / duration_ : 1.0f;
    transform_->position.x = lerpClamped(begin_.x, end_.x, t);
    transform_->position.y = lerpClamped(begin_.y, end_.y, t);
    // Completion and the finish answer come on the update where elapsed reaches the duration,
    // after the end point was written at t >= 1.
    if (elapsed_ >= duration_) {
        complete();
        return QEL::RESULT_FINISHED;
    }
    return 0;
}

// -------------------------------------------------------------------------------------- move loop

JCBot_MoveLoop::JCBot_MoveLoop(const QEL::JS_VECTOR3& begin, const QEL::JS_VECTOR3& end, float legDuration,
                               float legDelay, QEL::JS_TRANSFORM* transform, float delay)
    : JCBot(delay), begin_(begin), end_(end), legDuration_(legDuration), legDelay_(legDelay), transform_(transform) {}

JCBot_MoveLoop* JCBot_MoveLoop::create(const JCPropertyMap& description, QEL::JS_TRANSFORM* transform) {
    const float legDelay = readFloat(description, "delay_step");
    const float delay = readFloat(description, "delay");
    const float time = readFloat(description, "time");
    const QEL::JS_VECTOR3 end = readPosition(description, "position_end");
    const QEL::JS_VECTOR3 begin = readPosition(description, "position_begin");
    return new JCBot_MoveLoop(begin, end, time, legDelay, transform, delay);
}

void JCBot_MoveLoop::addLeg(const QEL::JS_VECTOR3& from, const QEL::JS_VECTOR3& to, float delay) {
    auto* leg = new JCBot_Move(transform_, from.x, from.y, from.z, to.x, to.y, to.z, legDuration_, delay);
    // Every leg reports to rearm with this loop as its user word, which is how the loop keeps
    // going.
    leg->completion.userWord = reinterpret_cast<std::intptr_t>(this);
    leg->completion.function = &JCBot_MoveLoop::rearm;
    children_.add(leg);
}

void JCBot_MoveLoop::onStart() {
    // Only the first leg starts without a wait; every later leg waits legDelay_.
    addLeg(begin_, end_, 0.0f);
    targetIsEnd_ = true;
}

// The completion of every leg (the finished leg is deleted by the child list right after).
std::int32_t JCBot_MoveLoop::rearm(std::intptr_t loop) {
    auto* self = reinterpret_cast<JCBot_MoveLoop*>(loop);
    self->targetIsEnd_ = !self->targetIsEnd_;
    // The next leg starts from the current position, which the finished leg left at its end point,
    // so its constructor's write of the start point causes no jump. Each leg end also runs the
    // loop's own completion.
    self->addLeg(self->transform_->position, self->targetIsEnd_ ? self->end_ : self->begin_, self->legDelay_);
    self->complete();
    return 0;
}

// The loop ends only when its child list is empty; each leg end adds a new leg.
std::int32_t JCBot_MoveLoop::update(float) { return children_.empty() ? QEL::RESULT_FINISHED : 0; }

// -------------------------------------------------------------------------------------- animation

JCBot_Animation::JCBot_Animation(QEL::JI_FRAME_PLAYBACK* animation, float delay) : JCBot(delay), animation_(animation) {}

JCBot_Animation* JCBot_Animation::create(const JCPropertyMap& description, QEL::JI_FRAME_PLAYBACK* animation) {
    return new JCBot_Animation(animation, readFloat(description, "delay"));
}

void JCBot_Animation::onStart() {
    if (animation_ != nullptr) {
        // Passes 0 when the animation plays in reverse, and the last frame index, frameCount - 1,
        // otherwise.
        animation_->startPlayback(animation_->isReverse() ? 0 : animation_->frameCount() - 1);
    }
}

std::int32_t JCBot_Animation::update(float dt) {
    if (animation_ == nullptr) {
        return QEL::RESULT_FINISHED;
    }
    animation_->advance(dt);
    return animation_->isPlaying() ? 0 : QEL::RESULT_FINISHED;
}

// ------------------------------------------------------------------------------------------- blob

JCBot_Blob::JCBot_Blob(float duration, float amplitude, QEL::JS_TRANSFORM* transform, float frequency, float damping,
                       float startScale, float endScale, float delay)
    : JCBot(delay),
      transform_(transform),
      duration_(duration),
      frequency_(frequency),
      amplitude_(amplitude),
      damping_(damping),
      startScale_(startScale),
      endScale_(endScale) {
    name = "JCBot_Blob";
    // The start scale is applied at construction, so it shows during the delay too.
    setScale(startScale);
}

void JCBot_Blob::setScale(float scale) {
    transform_->scale.x = scale;
    transform_->scale.y = scale;
    // z is reset to 1 on every write, whatever it held.
    transform_->scale.z = 1.0f;
}

std::int32_t JCBot_Blob::update(float dt) {
    // No duration: nothing to swing (elapsed / duration would be 0 / 0).
    if (!(duration_ > 0.0f)) {
        setScale(endScale_);
        complete();
        return QEL::RESULT_FINISHED;
    }
    // This is tested before the step, and elapsed_ grows only after the scale is written. The last
    // frame drawn therefore has elapsed at or below the duration, and completion does not set the
    // end scale.
    if (elapsed_ > duration_) {
        complete();
        return QEL::RESULT_FINISHED;
    }
    constexpr float kTwoPi = 6.2831855f;
    const float tn = elapsed_ / duration_;
    // s is amplitude x sin(2 pi x frequency x tn), and e is exp(2 pi x damping x tn). With a
    // positive damping e grows, so s / e swings around endScale_ with a shrinking size.
    const float e = std::exp(tn * kTwoPi * damping_);
    const float s = std::sin(frequency_ * kTwoPi * tn) * amplitude_;
    float scale;
    if (phase_ == 1) {
        // A damping so strongly negative that e falls below 0.001 ends the swing instead of
        // dividing by (almost) zero.
        scale = (std::fabs(e) < 0.001f ? 0.0f : s / e) + endScale_;
    } else {
        // The growth phase rises linearly at frequency_ times the plain rate. For example, start
        // 0.5, end 1, frequency 2 and duration 1 give 0.75 at elapsed 0.25 and 1.0 at elapsed 0.5,
        // which switches to the swing. An end below the start switches on the first update.
        scale = (endScale_ - startScale_) * elapsed_ / duration_ * frequency_ + startScale_;
        if (scale >= endScale_) {
            phase_ = 1;
        }
    }
    setScale(scale);
    elapsed_ += dt;
    return 0;
}

void JCBot_Blob::finish() {
    // An elapsed equal to the duration is not past it, so a later update still writes one swing
    // frame at tn 1 before the following one completes. finish itself does not call complete, and
    // z is left untouched.
    elapsed_ = duration_;
    transform_->scale.x = endScale_;
    transform_->scale.y = endScale_;
}

// ----------------------------------------------------------------------------------- interpolator

template <class T>
JCBot_LerpTick<T>::JCBot_LerpTick(float duration, const T& start, const T& end, float delay, std::intptr_t userData,
                                  ValueCallback callback)
    : JCBot(delay), start_(start), end_(end), duration_(duration), userData_(userData), callback_(callback) {}

template <class T>
std::int32_t JCBot_LerpTick<T>::update(float dt) {
    if (finished_) {
        return QEL::RESULT_FINISHED;
    }
    elapsed_ += dt;
    // Reaching the duration sends the exact end value through finish rather than one last
    // interpolation. A duration of 0 or less ends on the first update.
    if (duration_ <= elapsed_) {
        finish();
        return QEL::RESULT_FINISHED;
    }
    // elapsed_ is below duration_ here, so t always lies in [0, 1).
    current_ = lerpClamped(start_, end_, elapsed_ / duration_);
    if (callback_ != nullptr) {
        callback_(userData_, &current_);
    }
    return 0;
}

template <class T>
void JCBot_LerpTick<T>::finish() {
    // The finished_ flag makes finish run once, so the callback gets the end value once and the
    // completion runs once, whether the end came from update or from MSG_FINISH.
    if (finished_) {
        return;
    }
    finished_ = true;
    current_ = end_;
    if (callback_ != nullptr) {
        callback_(userData_, &current_);
    }
    complete();
}

// The template's bodies live in this file, so only these two explicitly instantiated value types
// can be linked against.
template class JCBot_LerpTick<float>;
template class JCBot_LerpTick<QEL::JS_COLORf>;

// ------------------------------------------------------------------------------------------- tick

JCBot_Tick::JCBot_Tick(float delay, float duration) : JCBot(delay), duration_(duration) {}

// Waits for the duration after the start delay, then completes with no other effect.
std::int32_t JCBot_Tick::update(float dt) {
    elapsed_ += dt;
    if (duration_ <= elapsed_) {
        complete();
        return QEL::RESULT_FINISHED;
    }
    return 0;
}
