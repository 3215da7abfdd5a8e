#pragma once
// The two on/off widgets. Screens read them with isChecked, set them with setChecked and react to
// the click code 8 that both report when the user toggles them. JC_GUI_CHECKBOX5 is a box drawn
// from a strip of five frames; JC_GUI_CHECKBOX_IOS is a sliding switch, a panel with a knob that
// glides to one side or the other.
#include <cstdint>
#include <string>

#include "engine/core/base_object.h"
#include "engine/core/records.h"
#include "engine/ui/widget.h"

namespace QEL {

class JC_QUAD;

class JC_GUI_CHECKBOX_INTERFACE : public JC_GUI_OBJECT {
public:
    explicit JC_GUI_CHECKBOX_INTERFACE(std::int32_t id) : JC_GUI_OBJECT(id) {}

    virtual bool isChecked() = 0;
    // `immediate` matters only where the change is animated.
    virtual void setChecked(bool checked, bool immediate) = 0;
};

// Frames of the strip: 0 box, 1 box under the pointer, 2 pressed box, 3 check mark (drawn over
// the box), 4 unused. The box answers to the pointer's last position as the mouse-move pass
// stored it, and to every key or button press and release (it does not look at the key table).
class JC_GUI_CHECKBOX5 : public JC_GUI_CHECKBOX_INTERFACE {
public:
    enum State : std::int32_t {
        STATE_UNCHECKED = 0,
        STATE_OVER = 1,     // unchecked, the pointer over it
        STATE_PRESSED = 2,  // unchecked, pressed
        STATE_CHECKED = 3,
    };
    static constexpr std::int32_t kFrameCount = 5;
    static constexpr std::int32_t kCheckMarkFrame = 3;

    JC_GUI_CHECKBOX5(std::int32_t id, const std::string& textureName);
    ~JC_GUI_CHECKBOX5() override;

    void draw() override;
    JS_GUI_EVENT* onMouseUp() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseMove() override;
    // Moves the quad's right and bottom edges, centres it again and resizes the area. A request
    // made before the first resource load is applied when the quad is made.
    void setSize(std::int32_t width, std::int32_t height) override;
    // The first load makes the quad (one frame wide) and the area; later loads take the texture
    // again after a release.
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    bool isChecked() override { return state == STATE_CHECKED; }
    // State 3 or 0 with its frame; the pressed flags stay as they are.
    void setChecked(bool checked, bool immediate) override;

    bool overWhileChecked = false;  // the pointer is over the box while it is checked
    bool pressed = false;           // a press was taken and its release is awaited
    JS_HIT_AREA* area = nullptr;    // owned; one frame of the quad on the widget's transform
    std::string textureName;
    std::int32_t state = STATE_UNCHECKED;
    JC_QUAD* quad = nullptr;  // owned; on the widget's transform
    bool created = false;

private:
    void showFrame(std::int32_t frame);
    void resize(float width, float height);
    bool hasPendingSize_ = false;
    std::int32_t pendingWidth_ = 0;
    std::int32_t pendingHeight_ = 0;
};

// A panel with a knob: checked puts the knob on the left, unchecked on the right. A click on the
// panel (any key or button press with the pointer on it) slides the knob across in 0.3 s; while
// it slides the switch refuses changes but still reports the click.
class JC_GUI_CHECKBOX_IOS : public JC_GUI_CHECKBOX_INTERFACE {
public:
    static constexpr float kSlideTime = 0.3f;

    JC_GUI_CHECKBOX_IOS(std::int32_t id, const std::string& panelTextureName, const std::string& knobTextureName);
    ~JC_GUI_CHECKBOX_IOS() override;

    // Drives the knob's slide; reports nothing.
    JS_GUI_EVENT* update() override;
    // The panel, then the knob; there is no visibility test.
    void draw() override;
    JS_GUI_EVENT* onMouseDown() override;
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    bool isChecked() override { return checked; }
    // Nothing before the first resource load, for the current value or while the knob slides.
    // Otherwise the knob jumps (immediate) or slides to its new side.
    void setChecked(bool checked, bool immediate) override;

    JS_HIT_AREA* area = nullptr;  // owned; the panel's rectangle on the widget's transform
    bool ready = true;            // false while the knob slides
    bool checked = true;
    JS_VECTOR3 checkedPosition;    // the knob's place relative to the panel's centre
    JS_VECTOR3 uncheckedPosition;
    JC_QUAD* panelQuad = nullptr;  // owned; on the widget's transform
    JC_QUAD* knobQuad = nullptr;   // owned, with its own transform under the widget's
    std::string panelTextureName;
    std::string knobTextureName;
    JC_BASE_LIST bots;  // the knob's slide
    bool created = false;

private:
    static std::int32_t onSlideEnded(std::intptr_t self);
};

}  // namespace QEL
