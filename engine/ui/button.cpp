/*
 * Moves the button through its states from the pointer passes. Mouse moves and the periodic update
 * both run the hover check; a left press while hovered gives PRESSED, and the release gives the
 * click. Every state change goes through setState, which also shows the matching frame of the
 * strip. The quad is built and cut to one frame at the first resource load, then switches between
 * the named texture and the default texture as resources are released and loaded again.
 */
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/graphics/mesh.h"
#include "engine/ui/widget_texture.h"

namespace QEL {

JC_GUI_BUTTON5::JC_GUI_BUTTON5(std::int32_t id, const std::string& textureNameIn)
    : JC_GUI_OBJECT(id), textureName(textureNameIn) {
    type = GUI_TYPE_BUTTON5;
}

JC_GUI_BUTTON5::~JC_GUI_BUTTON5() {
    delete quad;
    quad = nullptr;
}

void JC_GUI_BUTTON5::showFrame() {
    if (quad != nullptr) {
        quad->setFrame(kFrames, state);
    }
}

void JC_GUI_BUTTON5::setState(std::int32_t value) {
    state = value;
    showFrame();
}

void JC_GUI_BUTTON5::resetState() { setState(NORMAL); }

bool JC_GUI_BUTTON5::isPointerOver() const {
    if (quad == nullptr || quad->transform == nullptr) {
        return false;
    }
    float x = 0.0f;
    float y = 0.0f;
    currentMousePoint(x, y);
    const JS_VECTOR2 local = quad->transform->toLocal(x, y);
    return 0.0f < local.x && local.x < quad->width() && 0.0f < local.y && local.y < quad->height();
}

bool JC_GUI_BUTTON5::checkHover() {
    if (isPointerOver()) {
        // Already over, pressed or disabled: no second ENTER while the pointer stays on the
        // button.
        if (state != NORMAL) {
            return false;
        }
        setState(OVER);
        callHook(onHoverIn);
        event.code = GUI_EVENT_ENTER;
        focused = true;
        return true;
    }
    if (state != OVER && state != PRESSED) {
        return false;  // a disabled button is left alone
    }
    // Leaving while pressed also cancels the press: the release then finds NORMAL, not PRESSED,
    // and reports no click.
    setState(NORMAL);
    callHook(onHoverOut);
    event.code = GUI_EVENT_LEAVE;
    focused = false;
    return true;
}

JS_GUI_EVENT* JC_GUI_BUTTON5::onMouseMove() {
    event.code = GUI_EVENT_NONE;
    if (quad == nullptr) {
        return nullptr;
    }
    return checkHover() ? &event : nullptr;
}

JS_GUI_EVENT* JC_GUI_BUTTON5::update() {
    if (quad == nullptr) {
        return nullptr;
    }
    hoverTimer += gEngineCallbacks.frameTime;
    if (hoverTimer >= kHoverCheckInterval) {
        checkHover();
        hoverTimer = 0.0f;
    }
    return nullptr;
}

JS_GUI_EVENT* JC_GUI_BUTTON5::onMouseDown() {
    event.code = GUI_EVENT_NONE;
    // Only the hover check sets focused and OVER, so a press needs a prior hover entry and a left
    // button state of 1. The release below asks for -1.
    if (quad == nullptr || !focused || state != OVER || leftButtonState() != 1) {
        return nullptr;
    }
    setState(PRESSED);
    callHook(onPress);
    event.code = GUI_EVENT_PRESS;
    return &event;
}

JS_GUI_EVENT* JC_GUI_BUTTON5::onMouseUp() {
    event.code = GUI_EVENT_NONE;
    if (quad == nullptr || !focused || state != PRESSED || leftButtonState() != -1) {
        return nullptr;
    }
    // The pointer can be outside here only when no hover check has run since it left; the button
    // then goes back to NORMAL instead of OVER.
    setState(isPointerOver() ? OVER : NORMAL);
    callHook(onRelease);
    event.code = GUI_EVENT_CLICK;
    return &event;
}

void JC_GUI_BUTTON5::setEnabled(bool enable) {
    JC_GUI_OBJECT::setEnabled(enable);
    setState(enable ? NORMAL : DISABLED);
}

void JC_GUI_BUTTON5::draw() {
    if (quad != nullptr && visible) {
        quad->draw();
    }
}

void JC_GUI_BUTTON5::loadResources() {
    if (quad == nullptr) {
        quad = new JC_QUAD(acquireWidgetTexture(textureName), transform);
        if (quad->transform == nullptr) {
            quad->setTransform(transform);  // no texture at all (no renderer): an empty quad
        }
        // One frame wide: the right edge at a fifth of the texture.
        auto& vertices = quad->vertexArray();
        // Example: vertices 0 and 1 at x 0 and 500 give frameWidth 100, so the right edge moves to
        // x 100.
        const float frameWidth = (vertices[1].x - vertices[0].x) * 0.2f;
        vertices[1].x = vertices[0].x + frameWidth;
        vertices[2].x = vertices[0].x + frameWidth;
        quad->setHotSpot(0.0f, 0.0f, HS_MID);
        showFrame();
    } else if (isWidgetDefaultTexture(quad->texture)) {
        quad->setTexture(acquireWidgetTexture(textureName));
    }
    setAlpha(alpha);
}

void JC_GUI_BUTTON5::releaseResources() {
    // When the default texture is already in place there is nothing to give back, so a second
    // release does not release the texture twice.
    if (quad == nullptr || isWidgetDefaultTexture(quad->texture)) {
        return;
    }
    releaseWidgetTexture(quad->texture);
    quad->setTexture(widgetDefaultTexture());
}

void JC_GUI_BUTTON5::setAlpha(float value) {
    if (quad != nullptr) {
        setVertexAlpha(quad->vertices, quad->vertexCount, value);
    }
}

}  // namespace QEL
