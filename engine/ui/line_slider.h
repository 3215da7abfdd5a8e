#pragma once
// Sliders along any line: a decrement button, an increment button and a knob between them, whose
// value runs from a minimum to a maximum in whole steps. JC_BASESLIDER holds the geometry, the
// value mapping, the parts' states and the dragging; JC_GUI_SLIDER13 draws it from one picture of
// 13 equal frames (buttons and knob idle/over/pressed, the two end caps, the track and the fill).
#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/widget.h"

namespace QEL {

class JC_QUAD;

class JC_BASESLIDER : public JC_GUI_OBJECT {
public:
    enum PartState : std::int32_t { PART_IDLE = 0, PART_OVER = 1, PART_PRESSED = 2 };

    // Start and end are screen points; the widget is placed at their middle and keeps them
    // relative to itself, pulled in by half a frame at each end.
    JC_BASESLIDER(std::int32_t id, float buttonDistance, float minimum, float maximum, float step, float value,
                  float startX, float startY, float endX, float endY, float radius, float frameWidth);
    ~JC_BASESLIDER() override;

    // Clamps the value to minimum..maximum, moves the knob to it and calls the value-changed
    // callback.
    virtual void setValue(float newValue);

    JS_GUI_EVENT* onMouseMove() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseUp() override;

    float offset = 0.0f;  // from each end button to the end of the track
    float minimum = 0.0f;
    float maximum = 100.0f;
    float step = 5.0f;
    float value = 0.0f;
    JS_VECTOR2 start;  // relative to the widget position
    JS_VECTOR2 end;
    float frameWidth = 0.0f;
    std::int32_t decrementState = PART_IDLE;
    std::int32_t incrementState = PART_IDLE;
    std::int32_t knobState = PART_IDLE;
    bool dragging = false;
    JS_VECTOR2 stepVector;    // pixels per value unit along the line
    JS_VECTOR2 offsetVector;  // the unit direction times the offset
    JS_VECTOR2 direction;     // unit, from the decrement to the increment button
    std::array<JS_HIT_AREA*, 3> areas{};                 // owned: decrement, increment, knob
    JS_TRANSFORM* decrementTransform = nullptr;          // owned, under the widget's transform
    JS_TRANSFORM* incrementTransform = nullptr;
    JS_TRANSFORM* knobTransform = nullptr;
    JS_CALLBACK* onValueChanged = nullptr;               // owned
    float buttonDistance = 1.5f;

protected:
    // Places the widget and the three parts for the frame width (the construction steps).
    void layOut(float newFrameWidth);
    // True when the pointer lies in the ellipse around the line with 5 % slack.
    bool isNear() const;
    // Moves the knob to the pointer's projection on the line and takes the value from it.
    void followPointer();

private:
    JS_VECTOR2 worldPoint(const JS_TRANSFORM& transform) const;
};

class JC_GUI_SLIDER13 : public JC_BASESLIDER {
public:
    static constexpr std::int32_t kFrames = 13;

    JC_GUI_SLIDER13(std::int32_t id, const std::string& textureName, float buttonDistance, float minimum,
                    float maximum, float step, float value, float startX, float startY, float endX, float endY,
                    float radius);
    ~JC_GUI_SLIDER13() override;

    // The base's, then the fill follows the knob.
    void setValue(float newValue) override;
    JS_GUI_EVENT* update() override { return nullptr; }
    JS_GUI_EVENT* onMouseMove() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseUp() override;
    // Start cap, end cap, track, fill, decrement button, increment button, knob; nothing before
    // the first load.
    void draw() override;
    // The first load lays the slider out again for the picture's frame width and makes the parts;
    // later loads only put the picture on them.
    void loadResources() override;
    void releaseResources() override;
    JS_TEXTURE* getTexture() override { return texture; }

    std::string textureName;
    JS_TEXTURE* texture = nullptr;
    JC_QUAD* decrementQuad = nullptr;  // owned, each of the seven
    JC_QUAD* incrementQuad = nullptr;
    JC_QUAD* knobQuad = nullptr;
    JC_QUAD* startCap = nullptr;
    JC_QUAD* endCap = nullptr;
    JC_QUAD* track = nullptr;
    JC_QUAD* fill = nullptr;
    float frameHeight = 0.0f;
    JS_VECTOR2 startCapPosition;
    JS_VECTOR2 trackCentre;
    JS_VECTOR2 endCapPosition;
    JS_VECTOR2 fillPosition;
    float fillLength = 0.0f;
    float trackLength = 0.0f;
    bool created = false;

private:
    void create();
    void updateFill();
    void showStates();
    bool holdsTexture_ = false;
};

}  // namespace QEL
