#pragma once
// The push button: one texture holding five equal frames side by side, showing the frame of its
// state. It reports the pointer entering (3) and leaving (4), a press (7) and a click (8: released
// on it after a press).
#include <cstdint>
#include <string>

#include "engine/ui/widget.h"

namespace QEL {

class JC_QUAD;

class JC_GUI_BUTTON5 : public JC_GUI_OBJECT {
public:
    // The state is also the frame shown (frame 3 of the strip is not used).
    enum State : std::int32_t { NORMAL = 0, OVER = 1, PRESSED = 2, DISABLED = 4 };
    static constexpr std::int32_t kFrames = 5;
    // Seconds between the hover checks of the update pass.
    static constexpr float kHoverCheckInterval = 0.1f;

    JC_GUI_BUTTON5(std::int32_t id, const std::string& textureName);
    ~JC_GUI_BUTTON5() override;

    // Every 0.1 s the hover check; the state may change, but the pass reports nothing.
    JS_GUI_EVENT* update() override;
    void draw() override;
    // Release of the left button after a press on it: code 8.
    JS_GUI_EVENT* onMouseUp() override;
    // The left button going down while the pointer is over it: code 7.
    JS_GUI_EVENT* onMouseDown() override;
    // The hover check: code 3 or 4 on a change.
    JS_GUI_EVENT* onMouseMove() override;
    // Stores the flag on the button and its children; normal state when enabled, disabled state
    // otherwise.
    void setEnabled(bool enabled) override;
    // The first load makes the quad from the texture; later loads take a given-back texture again.
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    // Normal state and frame 0.
    void resetState();
    // The state and its frame (when the quad exists); what screens use to grey a button out.
    void setState(std::int32_t state);
    // Whether the mouse point lies strictly inside the shown frame.
    bool isPointerOver() const;

    std::int32_t state = NORMAL;
    JC_QUAD* quad = nullptr;  // owned; on the widget's transform, made at the first load
    std::string textureName;
    float hoverTimer = 0.0f;

private:
    // The hover check of the move and update passes: true when it set an event code.
    bool checkHover();
    void showFrame();
};

}  // namespace QEL
