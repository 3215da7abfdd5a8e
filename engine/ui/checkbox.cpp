/*
 * Implements the two toggles with shared helpers that build quads and hit rectangles. The box
 * keeps a state from 0 to 3 and two flags: moves set the hover states from the hit area, a press
 * sets pressed, and the release turns a pressed unchecked box into a checked one, or a checked one
 * back to its hover state, reporting a click. The switch parents a knob quad to the panel and, on
 * a click, hands a timed move of the knob to its bot list, which update drives. Both widgets build
 * their quads and areas only at the first resource load.
 */
#include "engine/ui/checkbox.h"

#include "engine/core/engine.h"
#include "engine/graphics/bots.h"
#include "engine/graphics/mesh.h"
#include "engine/ui/texture_use.h"

namespace QEL {

namespace {

// A quad over the whole texture on the transform (the transform is used even without a texture).
JC_QUAD* makeQuad(JS_TEXTURE* texture, JS_TRANSFORM* transform) {
    auto* quad = new JC_QUAD(texture, transform);
    // The constructor can leave the quad's transform null; setting it here keeps the quad on the
    // given transform either way.
    if (quad->transform == nullptr) {
        quad->setTransform(transform);
    }
    return quad;
}

// The rectangle shares the widget's transform, so it follows the widget; its sizes are fixed here
// and change only through resize.
JS_HIT_AREA* makeRectangle(float width, float height, const JS_TRANSFORM* transform) {
    auto* area = new JS_HIT_AREA;
    area->kind = JS_HIT_AREA::RECTANGLE;
    area->size1 = width;
    area->size2 = height;
    area->transform = transform;
    return area;
}

}  // namespace

// ------------------------------------------------------------------------------------- check box

JC_GUI_CHECKBOX5::JC_GUI_CHECKBOX5(std::int32_t id, const std::string& texture)
    : JC_GUI_CHECKBOX_INTERFACE(id), textureName(texture) {
    type = GUI_TYPE_CHECKBOX5;
}

JC_GUI_CHECKBOX5::~JC_GUI_CHECKBOX5() {
    delete area;
    delete quad;
}

void JC_GUI_CHECKBOX5::showFrame(std::int32_t frame) {
    if (quad != nullptr) {
        quad->setFrame(kFrameCount, frame);
    }
}

void JC_GUI_CHECKBOX5::setChecked(bool checked, bool) {
    state = checked ? STATE_CHECKED : STATE_UNCHECKED;
    showFrame(state);
}

JS_GUI_EVENT* JC_GUI_CHECKBOX5::onMouseMove() {
    event.code = GUI_EVENT_NONE;
    if (!created) {
        return nullptr;
    }
    if (JS_HIT_AREA::contains(*area, lastMouse.x, lastMouse.y)) {
        if (state == STATE_CHECKED) {
            // Reported on every move over the checked box.
            overWhileChecked = true;
            focused = true;
            callHook(onHoverIn);
            event.code = GUI_EVENT_ENTER;
        } else if (state == STATE_UNCHECKED) {
            state = STATE_OVER;
            callHook(onHoverIn);
            event.code = GUI_EVENT_ENTER;
            focused = true;
        }
    } else if (state == STATE_CHECKED) {
        // Leaving a pressed checked box cancels the press.
        overWhileChecked = false;
        pressed = false;
    } else if (state == STATE_OVER) {
        state = STATE_UNCHECKED;
        pressed = false;
        callHook(onHoverOut);
        event.code = GUI_EVENT_LEAVE;
        focused = false;
    }
    // A pressed unchecked box keeps its state when the pointer leaves: the release still checks it.
    showFrame(state);
    return event.code != GUI_EVENT_NONE ? &event : nullptr;
}

JS_GUI_EVENT* JC_GUI_CHECKBOX5::onMouseDown() {
    event.code = GUI_EVENT_NONE;
    // Only a hovered unchecked box or a checked box with the pointer over it takes a press. A
    // checked box stays in state 3 and records the press in the pressed flag alone.
    const bool pressUnchecked = state == STATE_OVER && focused;
    if (pressUnchecked) {
        state = STATE_PRESSED;
    }
    if (!pressUnchecked && !(state == STATE_CHECKED && overWhileChecked)) {
        return nullptr;
    }
    pressed = true;
    callHook(onPress);
    event.code = GUI_EVENT_PRESS;
    return &event;
}

JS_GUI_EVENT* JC_GUI_CHECKBOX5::onMouseUp() {
    event.code = GUI_EVENT_NONE;
    if (!pressed) {
        return nullptr;
    }
    // Release of a checked press unchecks into the hover state (3 to 1); release of an unchecked
    // press checks it (2 to 3). Any other state leaves pressed set and reports nothing.
    if (state == STATE_CHECKED) {
        state = STATE_OVER;
    } else if (state == STATE_PRESSED) {
        state = STATE_CHECKED;
    } else {
        return nullptr;
    }
    pressed = false;
    showFrame(state);
    callHook(onRelease);
    event.code = GUI_EVENT_CLICK;
    return &event;
}

void JC_GUI_CHECKBOX5::draw() {
    if (!visible || quad == nullptr) {
        return;
    }
    if (state == STATE_CHECKED) {
        // The box under the mark follows the flags: a checked box that is pressed draws frame 2,
        // then frame 3 over it.
        showFrame(pressed ? STATE_PRESSED : overWhileChecked ? STATE_OVER : STATE_UNCHECKED);
        quad->draw();
        showFrame(kCheckMarkFrame);
        quad->draw();
        return;
    }
    showFrame(state);
    quad->draw();
}

// Edges are placed from vertex 0, so the size is absolute. The quad and area must exist already,
// which setSize ensures by waiting for created.
void JC_GUI_CHECKBOX5::resize(float width, float height) {
    auto& vertices = quad->vertexArray();
    vertices[1].x = vertices[0].x + width;
    vertices[2].x = vertices[0].x + width;
    vertices[2].y = vertices[0].y + height;
    vertices[3].y = vertices[0].y + height;
    quad->setHotSpot(0.0f, 0.0f, HS_MID);
    area->size1 = width;
    area->size2 = height;
}

void JC_GUI_CHECKBOX5::setSize(std::int32_t width, std::int32_t height) {
    if (!created) {
        hasPendingSize_ = true;
        pendingWidth_ = width;
        pendingHeight_ = height;
        return;
    }
    resize(static_cast<float>(width), static_cast<float>(height));
}

void JC_GUI_CHECKBOX5::loadResources() {
    if (created) {
        // After the first load, only the texture is restored; the state, size and area are kept.
        widget_textures::takeAgain(*quad, textureName);
        return;
    }
    quad = makeQuad(acquireWidgetTexture(textureName), transform);
    // The strip is cut to one frame before the area is made, so the hit rectangle covers one frame
    // and not the whole strip.
    widget_textures::cutToOneFrame(*quad);
    quad->setFrame(kFrameCount, state);
    area = makeRectangle(quad->width(), quad->height(), transform);
    created = true;
    // A size asked for before creation replaces the frame size: an earlier setSize(40, 20) gives a
    // 40 by 20 quad and area here.
    if (hasPendingSize_) {
        hasPendingSize_ = false;
        resize(static_cast<float>(pendingWidth_), static_cast<float>(pendingHeight_));
    }
    setAlpha(alpha);
}

void JC_GUI_CHECKBOX5::releaseResources() {
    if (quad != nullptr) {
        widget_textures::giveBack(*quad);
    }
}

void JC_GUI_CHECKBOX5::setAlpha(float value) {
    if (quad != nullptr) {
        widget_textures::setAlpha(*quad, value);
    }
}

// ---------------------------------------------------------------------------------------- switch

JC_GUI_CHECKBOX_IOS::JC_GUI_CHECKBOX_IOS(std::int32_t id, const std::string& panelTexture,
                                         const std::string& knobTexture)
    : JC_GUI_CHECKBOX_INTERFACE(id), panelTextureName(panelTexture), knobTextureName(knobTexture) {
    type = GUI_TYPE_CHECKBOX_IOS;
}

JC_GUI_CHECKBOX_IOS::~JC_GUI_CHECKBOX_IOS() {
    // The slide writes into the knob's transform: it goes first.
    bots.deleteAll();
    delete area;
    delete knobQuad;
    delete panelQuad;
}

// The slide's completion gets the switch back from the user word that setChecked stores; the
// destructor deletes the bots before the switch goes away.
std::int32_t JC_GUI_CHECKBOX_IOS::onSlideEnded(std::intptr_t self) {
    reinterpret_cast<JC_GUI_CHECKBOX_IOS*>(self)->ready = true;
    return 0;
}

void JC_GUI_CHECKBOX_IOS::setChecked(bool value, bool immediate) {
    if (knobQuad == nullptr || value == checked || !ready) {
        return;
    }
    checked = value;
    const JS_VECTOR3& target = checked ? checkedPosition : uncheckedPosition;
    JS_TRANSFORM* knob = knobQuad->transform;
    // An immediate change starts no slide, so ready stays true.
    if (immediate) {
        knob->position = {target.x, target.y, 0.0f};
        return;
    }
    // ready stays false until onSlideEnded runs, so setChecked refuses every change until the move
    // finishes.
    ready = false;
    auto* slide = new JCBot_Move(knob, knob->position.x, knob->position.y, knob->position.z, target.x, target.y,
                                 target.z, kSlideTime, 0.0f);
    slide->completion.userWord = reinterpret_cast<std::intptr_t>(this);
    slide->completion.function = &JC_GUI_CHECKBOX_IOS::onSlideEnded;
    bots.add(slide);
}

JS_GUI_EVENT* JC_GUI_CHECKBOX_IOS::update() {
    bots.update();
    return nullptr;
}

void JC_GUI_CHECKBOX_IOS::draw() {
    if (!created) {
        return;
    }
    panelQuad->draw();
    knobQuad->draw();
}

JS_GUI_EVENT* JC_GUI_CHECKBOX_IOS::onMouseDown() {
    event.code = GUI_EVENT_NONE;
    const JS_POINT* mouse = gEngineCallbacks.mousePoint;
    // The switch reads the engine's mouse point at the time of the press, unlike the box, which
    // uses the position stored by the move pass.
    if (!created || mouse == nullptr ||
        !JS_HIT_AREA::contains(*area, static_cast<float>(mouse->x), static_cast<float>(mouse->y))) {
        return nullptr;
    }
    // Reported also while the knob slides, when nothing changes.
    setChecked(!checked, false);
    event.code = GUI_EVENT_CLICK;
    return &event;
}

void JC_GUI_CHECKBOX_IOS::loadResources() {
    if (created) {
        widget_textures::takeAgain(*panelQuad, panelTextureName);
        widget_textures::takeAgain(*knobQuad, knobTextureName);
        return;
    }
    panelQuad = makeQuad(acquireWidgetTexture(panelTextureName), transform);
    knobQuad = makeQuad(acquireWidgetTexture(knobTextureName), nullptr);
    // Parenting the knob to the widget's transform makes its position relative to the panel, so
    // the slide moves the knob alone.
    knobQuad->transform->parent = transform;
    area = makeRectangle(panelQuad->width(), panelQuad->height(), transform);
    // a is the knob's offset from the panel's centre that brings its edge to the panel's edge. A
    // 120-wide panel and a 40-wide knob give a = 40, with the unchecked side at +40 and the
    // checked side at -40.
    const float a = panelQuad->width() * 0.5f - knobQuad->width() * 0.5f;
    uncheckedPosition = {a, 0.0f, 0.0f};
    checkedPosition = {-a, 0.0f, 0.0f};
    // The knob starts on the checked side, matching the initial checked = true.
    knobQuad->transform->position = checkedPosition;
    panelQuad->setHotSpot(0.0f, 0.0f, HS_MID);
    knobQuad->setHotSpot(0.0f, 0.0f, HS_MID);
    created = true;
    setAlpha(alpha);
}

void JC_GUI_CHECKBOX_IOS::releaseResources() {
    if (!created) {
        return;
    }
    widget_textures::giveBack(*panelQuad);
    widget_textures::giveBack(*knobQuad);
}

void JC_GUI_CHECKBOX_IOS::setAlpha(float value) {
    if (!created) {
        return;
    }
    widget_textures::setAlpha(*panelQuad, value);
    widget_textures::setAlpha(*knobQuad, value);
}

}  // namespace QEL
