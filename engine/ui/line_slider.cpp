/*
 * Implements a slider laid along a line between two points. JC_BASESLIDER keeps the value, the
 * decrement and increment buttons at the ends and the knob between them; each part sits on its own
 * transform under the widget's and has a circular hit area. JC_GUI_SLIDER13 draws the slider from
 * one texture split into frames. layOut turns the ends into points relative to the widget's centre
 * and derives the vectors that map a value to a knob position, which setValue and followPointer
 * then use. The mouse handlers move each part between idle, over and pressed and return the
 * widget's event record only when something changed; the picture class redraws frames only then.
 */
#include "engine/ui/line_slider.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/graphics/mesh.h"
#include "engine/platform/renderer.h"
#include "engine/ui/widget_texture.h"

namespace QEL {
namespace {

constexpr std::uint32_t kRepeatBits = 0x18000;

float lengthOf(float x, float y) { return std::sqrt(x * x + y * y); }

// The area keeps a pointer to the part's transform, so it follows the part wherever layOut or a
// drag puts it; the slider deletes it.
JS_HIT_AREA* circleOn(JS_TRANSFORM* transform, float radius) {
    auto* area = new JS_HIT_AREA;
    area->kind = JS_HIT_AREA::CIRCLE;
    area->size1 = radius;
    area->transform = transform;
    return area;
}

}  // namespace

// ---------------------------------------------------------------- the slider's logic

JC_BASESLIDER::JC_BASESLIDER(std::int32_t id, float distance, float minimumValue, float maximumValue,
                             float stepValue, float initialValue, float startX, float startY, float endX,
                             float endY, float radius, float initialFrameWidth)
    : JC_GUI_OBJECT(id),
      minimum(minimumValue),
      maximum(maximumValue),
      step(stepValue),
      value(initialValue),
      decrementTransform(new JS_TRANSFORM),
      incrementTransform(new JS_TRANSFORM),
      knobTransform(new JS_TRANSFORM),
      buttonDistance(distance) {
    // Every part hangs on the widget's transform, so its position is relative to the widget's
    // centre once laid out.
    for (JS_TRANSFORM* part : {decrementTransform, incrementTransform, knobTransform}) {
        part->parent = transform;
    }
    areas = {circleOn(decrementTransform, radius), circleOn(incrementTransform, radius), circleOn(knobTransform, radius)};
    // The ends are screen points until the first lay-out makes them relative to the widget.
    start = {startX, startY};
    end = {endX, endY};
    // A zero frame width means the first layOut has no earlier pull to undo.
    frameWidth = 0.0f;
    layOut(initialFrameWidth);
    // Places the knob for the starting value, clamped to the range.
    setValue(initialValue);
}

JC_BASESLIDER::~JC_BASESLIDER() {
    for (JS_HIT_AREA* area : areas) {
        delete area;
    }
    delete decrementTransform;
    delete incrementTransform;
    delete knobTransform;
    // onValueChanged is deleted with the widget, so the slider owns whatever callback is stored
    // there.
    delete onValueChanged;
}

void JC_BASESLIDER::layOut(float newFrameWidth) {
    // The ends as screen points, as they were before the last lay-out pulled them in.
    const float oldPull = frameWidth * 0.5f;
    // Recovers the screen ends by adding the widget's position and undoing the previous pull, so
    // layOut can run again with another width without the ends drifting.
    JS_VECTOR2 a{transform->position.x + start.x - direction.x * oldPull, transform->position.y + start.y - direction.y * oldPull};
    JS_VECTOR2 b{transform->position.x + end.x + direction.x * oldPull, transform->position.y + end.y + direction.y * oldPull};

    frameWidth = newFrameWidth;
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    const float length = lengthOf(dx, dy);
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    // When the ends coincide, the direction stays (0,0), so every vector derived below is zero.
    direction = {dx, dy};
    // Both ends are pulled in by half the frame width. Example: ends (0,0) and (100,0) with the
    // widget at the origin, frame width 10 and buttonDistance 1 give (5,0) and (95,0), the widget
    // at (50,0), start (-45,0), end (45,0) and offset 10.
    const float pull = frameWidth * 0.5f;
    a = {a.x + dx * pull, a.y + dy * pull};
    b = {b.x - dx * pull, b.y - dy * pull};
    const float midX = (a.x + b.x) * 0.5f;
    const float midY = (a.y + b.y) * 0.5f;
    transform->position.x = midX;
    transform->position.y = midY;
    start = {a.x - midX, a.y - midY};
    end = {b.x - midX, b.y - midY};

    offset = buttonDistance * frameWidth;
    decrementTransform->position = {start.x, start.y, 0.0f};
    incrementTransform->position = {end.x, end.y, 0.0f};

    const float span = lengthOf(end.x - start.x, end.y - start.y);
    const float range = std::fabs(maximum - minimum);
    // This is the length along the line per value unit. Continuing the example with range 0 to 10:
    // (90 - 20) / 10 = 7. A zero range gives 0, so every value sits at the first knob position.
    const float perUnit = range != 0.0f ? (span - 2.0f * offset) / range : 0.0f;
    stepVector = {direction.x * perUnit, direction.y * perUnit};
    offsetVector = {direction.x * offset, direction.y * offset};
}

void JC_BASESLIDER::setValue(float newValue) {
    value = newValue;
    if (value > maximum) {
        value = maximum;
    }
    if (value < minimum) {
        value = minimum;
    }
    // The knob sits at the decrement button, plus the offset, plus one stepVector per unit above
    // the minimum. Value 4 in the example puts it at -45 + 10 + 28 = -7.
    const float along = value - minimum;
    knobTransform->position = {decrementTransform->position.x + offsetVector.x + stepVector.x * along,
                               decrementTransform->position.y + offsetVector.y + stepVector.y * along, 0.0f};
    // The callback runs on every call, even when the value did not change, as after a drag or in
    // the constructor.
    if (onValueChanged != nullptr) {
        JS_CALLBACK::call(onValueChanged, 0);
    }
}

JS_VECTOR2 JC_BASESLIDER::worldPoint(const JS_TRANSFORM& part) const {
    const JS_TRANSFORM placed = part.world();
    return {placed.position.x, placed.position.y};
}

bool JC_BASESLIDER::isNear() const {
    const JS_TRANSFORM placed = transform->world();
    const float ax = placed.position.x + start.x;
    const float ay = placed.position.y + start.y;
    const float bx = placed.position.x + end.x;
    const float by = placed.position.y + end.y;
    const float ab = lengthOf(bx - ax, by - ay);
    const float pa = lengthOf(lastMouse.x - ax, lastMouse.y - ay);
    const float pb = lengthOf(lastMouse.x - bx, lastMouse.y - by);
    // The pointer is near when pa + pb exceeds ab by at most 5% of ab, an ellipse around the
    // segment. With ab 100, a point 10 above the middle gives 2 × 50.99 - 100 = 1.98, which is
    // near; a point 25 above gives 11.8, which is not.
    return ab * 0.05f >= pa + pb - ab;
}

void JC_BASESLIDER::followPointer() {
    const JS_VECTOR2 d = worldPoint(*decrementTransform);
    const JS_VECTOR2 lineX{end.x - start.x, end.y - start.y};
    const float lineLength = lengthOf(lineX.x, lineX.y);
    // This is the pointer's distance along the line from the decrement button. Behind the button
    // it is clamped to 0; past the far end it is caught by the maximum check below.
    float projection = lineLength > 0.0f ? ((lastMouse.x - d.x) * lineX.x + (lastMouse.y - d.y) * lineX.y) / lineLength : 0.0f;
    if (projection < 0.0f) {
        projection = 0.0f;
    }
    const JS_VECTOR3& from = decrementTransform->position;
    knobTransform->position = {from.x + direction.x * projection, from.y + direction.y * projection, 0.0f};

    const float stepLength = lengthOf(stepVector.x, stepVector.y);
    const float distance = lengthOf(knobTransform->position.x - from.x, knobTransform->position.y - from.y);
    // A slider without range or with steps below 1 has no whole steps to snap to: it stays at its minimum
    // or takes the whole value.
    float taken = stepLength > 0.0f ? std::floor((distance - offset) / stepLength + minimum) : minimum;
    // The value is rounded down to a multiple of the whole step (with step 2, a raw 7 becomes 6),
    // while the knob stays where the pointer put it.
    const auto wholeStep = static_cast<std::int64_t>(step);
    if (wholeStep != 0) {
        const auto whole = static_cast<std::int64_t>(taken);
        taken = static_cast<float>(whole - whole % wholeStep);
    }
    value = taken;
    // Within one step of either end, the value becomes that end and the knob jumps to that end's
    // knob position. With 0 to 10 and step 1, anything above 9 gives 10 and anything below 1 gives
    // 0.
    if (value > maximum - step) {
        value = maximum;
        knobTransform->position = {incrementTransform->position.x - offsetVector.x,
                                   incrementTransform->position.y - offsetVector.y, 0.0f};
    } else if (value < minimum + step) {
        value = minimum;
        knobTransform->position = {from.x + offsetVector.x, from.y + offsetVector.y, 0.0f};
    }
}

JS_GUI_EVENT* JC_BASESLIDER::onMouseMove() {
    // The record is reset on each call, so a returned pointer describes only this move.
    event.code = GUI_EVENT_NONE;
    const bool near = isNear();
    // Focus follows nearness, and onMouseDown acts only while focused.
    focused = near;
    if (near) {
        std::int32_t* states[3] = {&decrementState, &incrementState, &knobState};
        // Parts are checked in the order decrement, increment, knob, and the first change ends the
        // loop, so one move reports at most one enter or leave.
        for (std::size_t part = 0; part < 3 && event.code == GUI_EVENT_NONE; ++part) {
            const bool inside = JS_HIT_AREA::contains(*areas[part], lastMouse.x, lastMouse.y);
            if (*states[part] == PART_IDLE && inside) {
                *states[part] = PART_OVER;
                event.code = GUI_EVENT_ENTER;
            } else if (*states[part] == PART_OVER && !inside) {
                *states[part] = PART_IDLE;
                event.code = GUI_EVENT_LEAVE;
                // Any part that leaves the over state ends a drag, whichever part was pressed.
                dragging = false;
            }
        }
        if (event.code == GUI_EVENT_NONE && knobState == PART_PRESSED && dragging) {
            followPointer();
            event.code = GUI_EVENT_CHANGE;
        }
    } else if (knobState == PART_PRESSED) {
        dragging = false;
        knobState = PART_OVER;
        setValue(value);
        event.code = GUI_EVENT_CHANGE;
    }
    return event.code != GUI_EVENT_NONE ? &event : nullptr;
}

JS_GUI_EVENT* JC_BASESLIDER::onMouseDown() {
    event.code = GUI_EVENT_NONE;
    // The first part in the over state, in the order decrement, increment, knob, becomes pressed
    // and starts a drag.
    if (focused && leftButtonState() == 1) {
        for (std::int32_t* state : {&decrementState, &incrementState, &knobState}) {
            if (*state == PART_OVER) {
                *state = PART_PRESSED;
                event.code = GUI_EVENT_PRESS;
                dragging = true;
                break;
            }
        }
    }
    // onPress runs on every mouse-down, whether or not a part was pressed.
    if (onPress != nullptr) {
        JS_CALLBACK::call(onPress, 0);
    }
    return event.code != GUI_EVENT_NONE ? &event : nullptr;
}

JS_GUI_EVENT* JC_BASESLIDER::onMouseUp() {
    event.code = GUI_EVENT_NONE;
    // A pressed button moves the value one step down or up, clamped by setValue. A pressed knob
    // re-sets its snapped value so the knob lands on that value's position. The part returns to
    // over, not idle, because the pointer is still on it.
    if (leftButtonState() == -1) {
        if (decrementState == PART_PRESSED) {
            setValue(value - step);
            decrementState = PART_OVER;
            event.code = GUI_EVENT_CHANGE;
            dragging = false;
        } else if (incrementState == PART_PRESSED) {
            setValue(value + step);
            incrementState = PART_OVER;
            event.code = GUI_EVENT_CHANGE;
            dragging = false;
        } else if (knobState == PART_PRESSED) {
            setValue(value);
            knobState = PART_OVER;
            event.code = GUI_EVENT_CHANGE;
            dragging = false;
        }
    }
    // onRelease runs on every mouse-up, whether or not a part was released.
    if (onRelease != nullptr) {
        JS_CALLBACK::call(onRelease, 0);
    }
    return event.code != GUI_EVENT_NONE ? &event : nullptr;
}

// ---------------------------------------------------------------- the 13-frame picture

JC_GUI_SLIDER13::JC_GUI_SLIDER13(std::int32_t id, const std::string& name, float distance, float minimumValue,
                                 float maximumValue, float stepValue, float initialValue, float startX,
                                 float startY, float endX, float endY, float radius)
    : JC_BASESLIDER(id, distance, minimumValue, maximumValue, stepValue, initialValue, startX, startY, endX, endY,
                    radius, widgetDefaultTexture() != nullptr ? static_cast<float>(widgetDefaultTexture()->width / kFrames) : 0.0f),
      textureName(name),
      texture(widgetDefaultTexture()) {
    // The base lays out with the default texture's frame width (integer division by kFrames), or 0
    // without a default texture; create lays out again with the real texture.
    type = GUI_TYPE_SLIDER13;
}

JC_GUI_SLIDER13::~JC_GUI_SLIDER13() {
    // A held texture is given back before the quads are destroyed; the base destructor then frees
    // the part transforms those quads used.
    releaseResources();
    for (JC_QUAD* quad : {decrementQuad, incrementQuad, knobQuad, startCap, endCap, track, fill}) {
        if (quad != nullptr) {
            quad->destroy();
        }
    }
}

void JC_GUI_SLIDER13::setValue(float newValue) {
    JC_BASESLIDER::setValue(newValue);
    // The fill follows every value change; before create, updateFill does nothing.
    updateFill();
}

void JC_GUI_SLIDER13::loadResources() {
    // A picture still held from an earlier load is kept, not taken a second time.
    if (!holdsTexture_) {
        JS_TEXTURE* taken = acquireWidgetTexture(textureName);
        // holdsTexture_ is set only when a real texture came back, so a failed acquire is retried
        // at the next load and is never given back.
        holdsTexture_ = !isWidgetDefaultTexture(taken);
        texture = taken;
    }
    // The first load builds the quads; later loads point the existing seven quads at the new
    // texture.
    if (!created) {
        create();
    } else {
        for (JC_QUAD* quad : {decrementQuad, incrementQuad, knobQuad, startCap, endCap, track, fill}) {
            quad->setTexture(texture);
        }
    }
    // The widget's alpha is applied again once the quads have their texture.
    JC_GUI_OBJECT::setAlpha(alpha);
}

void JC_GUI_SLIDER13::releaseResources() {
    if (holdsTexture_) {
        releaseResourceHandle(texture);
        holdsTexture_ = false;
    }
    // The quads are pointed at the default texture so none keeps a released one.
    texture = widgetDefaultTexture();
    if (created) {
        for (JC_QUAD* quad : {decrementQuad, incrementQuad, knobQuad, startCap, endCap, track, fill}) {
            quad->setTexture(texture);
        }
    }
}

void JC_GUI_SLIDER13::create() {
    if (texture == nullptr) {
        // created stays false, so draw, updateFill and showStates do nothing and the next
        // loadResources tries create again.
        return;  // no renderer: nothing can be drawn
    }
    // The frame width is the texture width divided by kFrames in integers, then converted to
    // float.
    const float fw = static_cast<float>(texture->width / kFrames);
    frameHeight = static_cast<float>(texture->height);
    // This lays out again with the real frame width. The base setValue then moves the knob onto
    // the new vectors; this class's override would reach a fill that does not exist yet.
    layOut(fw);
    JC_BASESLIDER::setValue(value);

    const JS_VECTOR2 u = direction;
    // Each cap sits half a frame beyond the first or last knob position, outward along the line.
    startCapPosition = {start.x + offsetVector.x - u.x * fw * 0.5f, start.y + offsetVector.y - u.y * fw * 0.5f};
    endCapPosition = {end.x - offsetVector.x + u.x * fw * 0.5f, end.y - offsetVector.y + u.y * fw * 0.5f};
    trackCentre = {(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f};
    // The track spans only the stretch between the two offset points, where the knob can travel.
    trackLength = lengthOf(end.x - start.x - 2.0f * offsetVector.x, end.y - start.y - 2.0f * offsetVector.y);

    // A quad given no transform has its own, hung on the widget's; the others share a part's
    // transform and move with it.
    auto makeQuad = [&](JS_TRANSFORM* on) {
        auto* quad = new JC_QUAD(texture, on);
        if (on == nullptr) {
            quad->transform->parent = transform;
        }
        return quad;
    };
    decrementQuad = makeQuad(decrementTransform);
    incrementQuad = makeQuad(incrementTransform);
    knobQuad = makeQuad(knobTransform);
    startCap = makeQuad(nullptr);
    endCap = makeQuad(nullptr);
    track = makeQuad(nullptr);
    fill = makeQuad(nullptr);

    // The frame index is the state for decrement, state + 3 for increment, state + 6 for the knob,
    // and 9 and 11 for the caps; the track and fill instead take theirs by shifting u.
    const std::pair<JC_QUAD*, std::int32_t> framed[] = {
        {decrementQuad, decrementState}, {incrementQuad, incrementState + 3}, {knobQuad, knobState + 6}, {startCap, 9}, {endCap, 11}};
    for (const auto& [quad, frame] : framed) {
        quad->setSize(fw, frameHeight);
        quad->setFrame(kFrames, frame);
        quad->setHotSpot(0.0f, 0.0f, HS_MID);
    }
    startCap->transform->position = {startCapPosition.x, startCapPosition.y, 0.0f};
    endCap->transform->position = {endCapPosition.x, endCapPosition.y, 0.0f};

    knobQuad->renderState |= kRepeatBits;
    track->renderState |= kRepeatBits;
    fill->renderState |= kRepeatBits;  // tiled along its length like the track
    track->setSize(fw, trackLength);
    track->tileTexture();
    for (JS_VERTEX& vertex : track->vertexArray()) {
        // Shifting u by 10 frames puts the tiled track on frame 10 of the strip.
        vertex.u += 10.0f / kFrames;
    }
    track->setHotSpot(0.0f, 0.0f, HS_MID);
    track->transform->position = {trackCentre.x, trackCentre.y, 0.0f};

    // The angle of the line: the increment button below the decrement button turns one way.
    const float angle = end.y > start.y ? std::acos(u.x) : std::acos(-u.x) + std::numbers::pi_v<float>;
    for (JS_TRANSFORM* part : {decrementTransform, incrementTransform, knobTransform, startCap->transform, endCap->transform}) {
        part->rotation.z = angle;
    }
    // The track and fill are sized with their length along local y, so they turn a quarter turn
    // less than the parts.
    track->transform->rotation.z = angle - std::numbers::pi_v<float> / 2.0f;
    fill->transform->rotation.z = angle - std::numbers::pi_v<float> / 2.0f;

    created = true;
    // created is set first because updateFill returns early without it.
    updateFill();
}

void JC_GUI_SLIDER13::updateFill() {
    if (!created) {
        return;
    }
    const float fw = frameWidth;
    fillPosition = {start.x + offsetVector.x, start.y + offsetVector.y};
    // The fill runs from the first knob position to the knob, so its length is 0 at the minimum.
    fillLength = lengthOf(knobTransform->position.x - fillPosition.x, knobTransform->position.y - fillPosition.y);
    fill->setSize(fw, fillLength);
    fill->tileTexture();
    for (JS_VERTEX& vertex : fill->vertexArray()) {
        // Shifting u by 12 frames puts the fill on frame 12.
        vertex.u += 12.0f / kFrames;
    }
    fill->setHotSpot(0.0f, 0.0f, HS_MU);
    fill->transform->position = {fillPosition.x, fillPosition.y, 0.0f};
}

void JC_GUI_SLIDER13::showStates() {
    if (!created) {
        return;
    }
    // After any reported event the fill and the three part frames follow the current value and
    // states.
    updateFill();
    decrementQuad->setFrame(kFrames, decrementState);
    incrementQuad->setFrame(kFrames, incrementState + 3);
    knobQuad->setFrame(kFrames, knobState + 6);
}

JS_GUI_EVENT* JC_GUI_SLIDER13::onMouseMove() {
    // Frames are refreshed only when the base reported an event.
    JS_GUI_EVENT* result = JC_BASESLIDER::onMouseMove();
    if (result != nullptr) {
        showStates();
    }
    return result;
}

JS_GUI_EVENT* JC_GUI_SLIDER13::onMouseDown() {
    JS_GUI_EVENT* result = JC_BASESLIDER::onMouseDown();
    if (result != nullptr) {
        showStates();
    }
    return result;
}

JS_GUI_EVENT* JC_GUI_SLIDER13::onMouseUp() {
    JS_GUI_EVENT* result = JC_BASESLIDER::onMouseUp();
    if (result != nullptr) {
        showStates();
        if (onRelease != nullptr) {
            JS_CALLBACK::call(onRelease, 0);
        }
    }
    return result;
}

void JC_GUI_SLIDER13::draw() {
    if (!created) {
        return;
    }
    // The caps, track and fill are drawn first, so the buttons and knob appear on top.
    for (JC_QUAD* quad : {startCap, endCap, track, fill, decrementQuad, incrementQuad, knobQuad}) {
        quad->draw();
    }
}

}  // namespace QEL
