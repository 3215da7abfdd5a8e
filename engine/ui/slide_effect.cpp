#include "engine/ui/slide_effect.h"

#include <cmath>

#include "engine/graphics/animators.h"
#include "engine/os/clock.h"

using namespace QEL;

namespace {

// The mouse point of the input state; false when there is no input state.
bool readMouse(JS_POINT& point) {
    if (gEngineCallbacks.mousePoint == nullptr) {
        return false;
    }
    point = *gEngineCallbacks.mousePoint;
    return true;
}

// The time of the last update, from the engine's frame timer (the clock itself while no engine
// runs). Intervals are unsigned differences, right across the counter's wrap-around.
std::uint32_t nowMilliseconds() {
    if (gEngineObjects.frameTimer != nullptr) {
        return gEngineObjects.frameTimer->currentTime;
    }
    return os::milliseconds();
}

}  // namespace

std::int32_t turnTypeFromName(const std::string& name) {
    if (name == "MOMENTAL") {
        return TURN_MOMENTAL;
    }
    if (name == "SLIDE_HORIZONTAL") {
        return TURN_SLIDE_HORIZONTAL;
    }
    if (name == "SLIDE_VERTICAL") {
        return TURN_SLIDE_VERTICAL;
    }
    return TURN_MOMENTAL;
}

JCSlideEffect::JCSlideEffect() {
    slideFinished_.userWord = reinterpret_cast<std::intptr_t>(this);
    slideFinished_.function = &JCSlideEffect::onSlideFinished;
    updateEdgeZones();
}

JCSlideEffect::~JCSlideEffect() { slideList_.deleteAll(); }

std::int32_t JCSlideEffect::message(std::int32_t id, float, float, float, std::intptr_t) {
    switch (id) {
        case MSG_TICK:
            inSlidePass_ = true;
            slideList_.update();
            inSlidePass_ = false;
            if (pageChangePending_) {
                pageChangePending_ = false;
                // Last: the delegate may start the next slide, or even let go of the effect.
                if (delegate != nullptr) {
                    delegate->onPageChanged(reachedPage_);
                }
            }
            return 0;
        case MSG_BUTTON_PRESSED:
            beginDrag();
            return 0;
        case MSG_BUTTON_RELEASED:
            if (dragging_) {
                return endDrag() ? RESULT_STOP : 0;
            }
            return 0;
        case MSG_MOUSE_MOVED:
            followMouse();
            return 0;
        default:
            return 0;
    }
}

void JCSlideEffect::beginDrag() {
    if (!enabled || (turnType != TURN_SLIDE_HORIZONTAL && turnType != TURN_SLIDE_VERTICAL)) {
        return;
    }
    JS_POINT mouse;
    if (!readMouse(mouse)) {
        return;
    }
    const auto x = static_cast<float>(mouse.x);
    const auto y = static_cast<float>(mouse.y);
    // Strictly inside: a press on the border does not drag.
    if (!(slideRect.left < x && x < slideRect.right && slideRect.top < y && y < slideRect.bottom)) {
        return;
    }
    dragging_ = true;
    lastMouse_ = mouse;
    pressTime_ = nowMilliseconds();
    stopSlide();  // the transform stays where the slide had brought it
    if (delegate != nullptr) {
        delegate->onDragStarted();
    }
}

void JCSlideEffect::followMouse() {
    if (!dragging_) {
        return;
    }
    JS_POINT mouse;
    if (!readMouse(mouse)) {
        return;
    }
    if (target != nullptr) {
        if (turnType == TURN_SLIDE_HORIZONTAL) {
            target->position.x += static_cast<float>(mouse.x - lastMouse_.x);
        } else if (turnType == TURN_SLIDE_VERTICAL) {
            target->position.y += static_cast<float>(mouse.y - lastMouse_.y);
        }
    }
    lastMouse_ = mouse;
}

bool JCSlideEffect::endDrag() {
    dragging_ = false;
    if (!slideList_.empty()) {
        return false;  // a slide started by code during the drag goes on
    }
    const JS_TRANSFORM* reached = pageTransform(reachedPage_);
    if (target == nullptr || reached == nullptr) {
        // No page to measure against (none at all, or fewer than the reached one): the target
        // stays where the drag left it.
        return false;
    }
    const float offset = turnType == TURN_SLIDE_VERTICAL ? target->position.y - reached->position.y
                                                         : target->position.x - reached->position.x;
    JS_POINT mouse = lastMouse_;
    readMouse(mouse);
    if (!slideToPage(pageAfterRelease(offset, mouse))) {
        slideToPage(reachedPage_);
    }
    return std::fabs(offset) >= kMovedDistance;
}

std::int32_t JCSlideEffect::pageAfterRelease(float offset, const JS_POINT& mouse) const {
    const bool horizontal = turnType == TURN_SLIDE_HORIZONTAL;
    const bool vertical = turnType == TURN_SLIDE_VERTICAL;
    if ((!horizontal && !vertical) || std::fabs(offset) < kTurnDistance) {
        return reachedPage_;
    }
    // A flick turns towards where it was dragged: dragging to the left (or up) brings the next
    // page in.
    if (nowMilliseconds() - pressTime_ <= kFlickMilliseconds) {
        return offset < 0.0f ? reachedPage_ + 1 : reachedPage_ - 1;
    }
    // A slow drag turns when it ends in an edge zone: the left (or upper) one for the next page.
    const auto point = static_cast<float>(horizontal ? mouse.x : mouse.y);
    const float low = horizontal ? innerRect_.left : innerRect_.top;
    const float high = horizontal ? innerRect_.right : innerRect_.bottom;
    if (point < low) {
        return reachedPage_ + 1;
    }
    if (point > high) {
        return reachedPage_ - 1;
    }
    return reachedPage_;
}

bool JCSlideEffect::slideToPage(std::int32_t page) {
    if (page < 0 || page >= pageCount) {
        return false;
    }
    const JS_TRANSFORM* destination = pageTransform(page);
    if (target == nullptr || destination == nullptr) {
        return false;
    }
    // One slide at a time: the new one starts from where the old one has brought the target.
    stopSlide();
    targetPage_ = page;
    float distance = 0.0f;
    if (turnType == TURN_SLIDE_HORIZONTAL) {
        distance = destination->position.x - target->position.x;
    } else if (turnType == TURN_SLIDE_VERTICAL) {
        distance = destination->position.y - target->position.y;
    }
    auto* slide = new JC_BOT_TRANSFORM(std::fabs(distance) / speed_, target, *destination, 0.0f);
    slide->message(MSG_SET_COMPLETION, 0.0f, 0.0f, 0.0f, reinterpret_cast<std::intptr_t>(&slideFinished_));
    slideList_.add(slide);
    return true;
}

void JCSlideEffect::buildPageTransforms() {
    pageTransforms_.clear();
    if (target == nullptr || pageCount <= 0) {
        return;
    }
    pageTransforms_.reserve(static_cast<std::size_t>(pageCount));
    for (std::int32_t page = 0; page < pageCount; ++page) {
        JS_TRANSFORM transform = *target;
        transform.parent = nullptr;
        if (turnType == TURN_SLIDE_VERTICAL) {
            transform.position.y -= static_cast<float>(page) * pageOffset.y;
        } else {
            transform.position.x -= static_cast<float>(page) * pageOffset.x;
        }
        pageTransforms_.push_back(transform);
    }
}

void JCSlideEffect::updateEdgeZones() {
    if (turnType == TURN_SLIDE_HORIZONTAL) {
        const float zone = (slideRect.right - slideRect.left) / 4.0f;
        innerRect_ = {slideRect.left + zone, slideRect.top, slideRect.right - zone, slideRect.bottom};
    } else if (turnType == TURN_SLIDE_VERTICAL) {
        const float zone = (slideRect.bottom - slideRect.top) / 4.0f;
        innerRect_ = {slideRect.left, slideRect.top + zone, slideRect.right, slideRect.bottom - zone};
    } else {
        innerRect_ = {};
    }
}

std::int32_t JCSlideEffect::onSlideFinished(std::intptr_t effect) {
    reinterpret_cast<JCSlideEffect*>(effect)->finishSlide();
    return 0;
}

void JCSlideEffect::finishSlide() {
    reachedPage_ = targetPage_;
    if (inSlidePass_) {
        pageChangePending_ = true;  // the finished slide is still in the list
    } else if (delegate != nullptr) {
        delegate->onPageChanged(reachedPage_);
    }
}

void JCSlideEffect::stopSlide() {
    // Inside the slide pass the only slide is the one that has just ended; the pass deletes it.
    if (!inSlidePass_) {
        slideList_.deleteAll();
    }
}

const JS_TRANSFORM* JCSlideEffect::pageTransform(std::int32_t page) const {
    if (page < 0 || static_cast<std::size_t>(page) >= pageTransforms_.size()) {
        return nullptr;
    }
    return &pageTransforms_[static_cast<std::size_t>(page)];
}
