#pragma once
// The slider the screens use for volumes: a bar picture and a runner dragged along it. The bar
// shows the left half of its picture as the empty track and the right half, cut at the runner, as
// the filled part. The value is a fraction 0..1 in whole-pixel steps of the runner.
#include <cstdint>
#include <string>

#include "engine/ui/widget.h"

namespace QEL {

class JC_QUAD;

class JC_GUI_SIMPLE_SLIDER : public JC_GUI_OBJECT {
public:
    JC_GUI_SIMPLE_SLIDER(std::int32_t id, const std::string& progressTexture, const std::string& runnerTexture);
    ~JC_GUI_SIMPLE_SLIDER() override;

    // Stores the fraction and, once laid out, moves the runner to the whole pixel nearest below
    // it, which stores the value again from that pixel (so values outside 0..1 are clamped).
    void setValue(float fraction);

    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseMove() override;
    JS_GUI_EVENT* onMouseUp() override;
    void draw() override;
    // The first load takes both pictures and lays the slider out; later loads only take the
    // pictures again.
    void loadResources() override;
    void releaseResources() override;

    std::string progressTextureName;
    std::string runnerTextureName;
    float runnerWidth = 0.0f;
    float runnerHeight = 0.0f;
    float halfBarWidth = 0.0f;
    float barHeight = 0.0f;
    JC_QUAD* bar = nullptr;     // owned; its transform hangs on the widget's
    JC_QUAD* runner = nullptr;  // owned; its transform hangs on the bar's
    JS_HIT_AREA* area = nullptr;  // owned; the runner's rectangle
    float travel = 0.0f;          // how far the runner's centre can move
    float value = 0.0f;
    bool dragging = false;

private:
    // Moves the runner to the screen x (a whole pixel) within the travel and takes the value from it.
    void moveRunnerTo(float x);
    float barWorldX() const;
    JS_TEXTURE* progressTexture_ = nullptr;  // held from load to release
    JS_TEXTURE* runnerTexture_ = nullptr;
};

}  // namespace QEL
