#pragma once
// The slide effect turns the pages of a paged grid by moving the grid's transform. While the
// player drags inside the slide rectangle the transform follows the mouse along the turning axis;
// on release a quick flick, or a slow drag that ends near an edge of the rectangle, turns to the
// neighbouring page and anything else falls back to the page it came from. Every turn is a
// transform animation at a fixed speed, so its duration follows the distance. Code may also slide
// to any page.
//
// The grid embeds the effect, forwards its tick (message 1) and its press, release and move
// messages (47, 48, 49) to it, and hears about drag starts and finished slides as its delegate.
// The mouse point is read from the engine's input state (slot 17), and drag times from the
// engine's frame timer (the time of the last update).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base_object.h"
#include "engine/core/engine.h"
#include "engine/core/records.h"

// Told about the effect's drags and finished slides.
class JCSlideEffectDelegate {
public:
    virtual void onDragStarted() = 0;
    // A slide has ended on the page.
    virtual void onPageChanged(std::int32_t page) = 0;

protected:
    JCSlideEffectDelegate() = default;
    ~JCSlideEffectDelegate() = default;
    JCSlideEffectDelegate(const JCSlideEffectDelegate&) = default;
    JCSlideEffectDelegate& operator=(const JCSlideEffectDelegate&) = default;
};

// How pages turn: sliding sideways, sliding up and down, or at once (no dragging).
enum JE_TURN_TYPE : std::int32_t {
    TURN_SLIDE_HORIZONTAL = 0,
    TURN_SLIDE_VERTICAL = 1,
    TURN_MOMENTAL = 2,
};

// "MOMENTAL" 2, "SLIDE_HORIZONTAL" 0, "SLIDE_VERTICAL" 1 (exact); any other text 2.
std::int32_t turnTypeFromName(const std::string& name);

class JCSlideEffect : public QEL::JC_BASE {
public:
    static constexpr float kSpeed = 1500.0f;               // pixels per second
    static constexpr float kTurnDistance = 100.0f;         // a release turns only this far from the page
    static constexpr std::uint32_t kFlickMilliseconds = 500; // a release this soon after the press is a flick
    static constexpr float kMovedDistance = 4.0f;          // a drag this far counts as moved (no click)

    JCSlideEffect();
    // Deletes a running slide; the target is left where it stands.
    ~JCSlideEffect() override;
    // The end-of-slide callback points at the effect itself: an effect is never copied.
    JCSlideEffect(const JCSlideEffect&) = delete;
    JCSlideEffect& operator=(const JCSlideEffect&) = delete;

    // 1 runs the running slide; 47 begins a drag; 48 ends a drag that is under way and answers
    // -109 when the target stood 4 pixels or more away from the reached page at the release;
    // 49 follows the mouse. Everything else, and every other answer, is 0.
    std::int32_t message(std::int32_t id, float a, float b, float c, std::intptr_t p) override;

    // Slides the target to the page's transform, replacing a slide that is still running. False,
    // and nothing changes, for a page outside 0 .. page count - 1 (or without a target or page
    // transforms for it).
    bool slideToPage(std::int32_t page);
    // Call after the page count, the page offset or the target changes: one copy of the target per
    // page, without parent, moved back by one page offset per page along the turning axis.
    void buildPageTransforms();
    // Call after the slide rectangle or the turn type changes: the inner rectangle is the slide
    // rectangle less a quarter of its extent at both ends of the turning axis (all 0 when momental).
    void updateEdgeZones();

    // The end-of-slide callback; the user word is the effect. The page the slide was going to
    // becomes the reached page, and the delegate hears of it (after the slide pass when the slide
    // ends inside one). Always 0.
    static std::int32_t onSlideFinished(std::intptr_t effect);

    bool isDragging() const { return dragging_; }
    bool isSliding() const { return !slideList_.empty(); }
    // The page reached by the last finished slide (0 at start).
    std::int32_t reachedPage() const { return reachedPage_; }
    // The page of the last slide started.
    std::int32_t targetPage() const { return targetPage_; }
    const std::vector<QEL::JS_TRANSFORM>& pageTransforms() const { return pageTransforms_; }
    const QEL::JS_RECTf& innerRect() const { return innerRect_; }

    // Set directly by the grid and by game windows.
    bool enabled = true;
    std::int32_t turnType = TURN_SLIDE_HORIZONTAL;
    std::int32_t pageCount = 1;
    QEL::JS_RECTf slideRect{412.0f, 284.0f, 612.0f, 484.0f};  // drags start strictly inside
    QEL::JS_VECTOR2 pageOffset{1024.0f, 768.0f};               // from one page to the next
    JCSlideEffectDelegate* delegate = nullptr;
    QEL::JS_TRANSFORM* target = nullptr;

private:
    void beginDrag();
    void followMouse();
    // True when the drag counted as moved.
    bool endDrag();
    // Deletes a running slide, leaving the target where it stands.
    void stopSlide();
    void finishSlide();
    // The page's transform, or null when there is none.
    const QEL::JS_TRANSFORM* pageTransform(std::int32_t page) const;
    // The page a release turns to from the reached page, given how far the target stands from it
    // along the turning axis; the reached page itself when the release does not turn.
    std::int32_t pageAfterRelease(float offset, const QEL::JS_POINT& mouse) const;

    QEL::JC_BASE_LIST slideList_;  // the running slide
    float speed_ = kSpeed;
    QEL::JS_CALLBACK slideFinished_;
    bool dragging_ = false;
    std::int32_t reachedPage_ = 0;
    std::int32_t targetPage_ = 0;
    QEL::JS_POINT lastMouse_;
    std::uint32_t pressTime_ = 0;  // frame-timer milliseconds of the drag start
    std::vector<QEL::JS_TRANSFORM> pageTransforms_;
    QEL::JS_RECTf innerRect_;
    bool inSlidePass_ = false;      // the slide list is being ticked
    bool pageChangePending_ = false; // a slide ended inside the pass: tell the delegate after it
};
