/*
 * Implements the two panel widgets: one that shows a single texture and a nine-part frame, with
 * both sharing their mouse handling through the templates below. The move pass updates the hover
 * flag and drags a movable panel. The press pass reads that flag, so a move pass must run first.
 * The first loadResources makes the quads and the hit area; releaseResources swaps every texture
 * for the default one, and later loads take the textures back. The frame's layout does nothing
 * until its parts exist, and it is run again on every resize and load.
 */
#include "engine/ui/panel.h"

#include <algorithm>

#include "engine/graphics/mesh.h"
#include "engine/ui/widget_texture.h"

namespace QEL {

namespace {

// Render-state bits OR-ed into the frame's edge and centre quads in loadResources.
constexpr std::uint32_t kRepeatU = 0x8000;
constexpr std::uint32_t kRepeatV = 0x10000;

// A null hook is skipped; the widget goes to the callback as an integer.
void callWith(const JS_CALLBACK* hook, JC_GUI_OBJECT* widget) {
    if (hook != nullptr) {
        JS_CALLBACK::call(hook, reinterpret_cast<std::intptr_t>(widget));
    }
}

// What both panel kinds share: hover, press, release and drag over their area. The mouse point is
// the one the move pass stored.
template <typename Panel>
JS_GUI_EVENT* panelMouseMove(Panel& panel) {
    // Reset on every pass, so a pass with no transition and no drag answers null.
    panel.event.code = GUI_EVENT_NONE;
    if (panel.area == nullptr) {
        return nullptr;
    }
    const bool inside = JS_HIT_AREA::contains(*panel.area, panel.lastMouse.x, panel.lastMouse.y);
    // Hover callbacks fire only on a change of state, not on every move while inside or outside.
    if (inside && !panel.over) {
        callWith(panel.onHoverIn, &panel);
        panel.event.code = GUI_EVENT_ENTER;
        panel.over = true;
    } else if (!inside && panel.over) {
        callWith(panel.onHoverOut, &panel);
        panel.event.code = GUI_EVENT_LEAVE;
        panel.over = false;
    }
    // A drag overrides any enter or leave code from the same pass. The position is the pointer
    // minus the offset kept at press time: with offset (10, 5) and the pointer at (200, 100), the
    // panel moves to (190, 95).
    if (panel.dragging && panel.movable) {
        panel.setPosition(panel.lastMouse.x - static_cast<float>(panel.dragOffsetX),
                          panel.lastMouse.y - static_cast<float>(panel.dragOffsetY), 0.0f);
        // Unlike callWith, this also needs the callback's function to be set.
        if (panel.grabCallback != nullptr && panel.grabCallback->function != nullptr) {
            callWith(panel.grabCallback, &panel);
        }
        panel.event.code = GUI_EVENT_DRAG;
    }
    return panel.event.code != GUI_EVENT_NONE ? &panel.event : nullptr;
}

template <typename Panel>
JS_GUI_EVENT* panelMouseDown(Panel& panel) {
    panel.event.code = GUI_EVENT_NONE;
    // Only when the left-button state reads 1; any other state leaves the panel untouched.
    if (panel.area == nullptr || leftButtonState() != 1) {
        return nullptr;
    }
    // Uses the hover flag from the last move pass. A press off the panel drops the focus, so a
    // later release there cannot click.
    if (!panel.over) {
        panel.focused = false;
        return nullptr;
    }
    panel.dragging = true;
    panel.focused = true;
    // The offset is taken from the transform's own position and truncated to whole units.
    panel.dragOffsetX = static_cast<std::int32_t>(panel.lastMouse.x - panel.transform->position.x);
    panel.dragOffsetY = static_cast<std::int32_t>(panel.lastMouse.y - panel.transform->position.y);
    callWith(panel.onPress, &panel);
    panel.event.code = GUI_EVENT_PRESS;
    return &panel.event;
}

template <typename Panel>
JS_GUI_EVENT* panelMouseUp(Panel& panel) {
    panel.event.code = GUI_EVENT_NONE;
    // Only when the left-button state reads -1.
    if (panel.area == nullptr || leftButtonState() != -1) {
        return nullptr;
    }
    // Any release ends a drag: a pointer that outran the panel must not leave it stuck to the
    // pointer with the button up. Only a release on the panel reports.
    panel.dragging = false;
    // A click needs the press to have landed on the panel (focused) and the release to land on it
    // too.
    if (!panel.over || !panel.focused) {
        return nullptr;
    }
    callWith(panel.onRelease, &panel);
    panel.event.code = GUI_EVENT_CLICK;
    return &panel.event;
}

// Takes the texture again when the quad shows the default texture (after a release).
void retakeTexture(JC_QUAD* quad, const std::string& name) {
    // Only a quad showing the default texture takes one again, so a texture that is still held is
    // not acquired a second time.
    if (quad != nullptr && isWidgetDefaultTexture(quad->texture)) {
        quad->setTexture(acquireWidgetTexture(name));
    }
}

void giveBackTexture(JC_QUAD* quad) {
    // Skipping a quad that already shows the default keeps a second release from giving the same
    // texture back twice.
    if (quad != nullptr && !isWidgetDefaultTexture(quad->texture)) {
        releaseWidgetTexture(quad->texture);
        quad->setTexture(widgetDefaultTexture());
    }
}

}  // namespace

// ============================================================================================= panel

JC_GUI_PANEL::JC_GUI_PANEL(std::int32_t id, const std::string& textureNameIn)
    : JC_GUI_OBJECT(id), textureName(textureNameIn) {
    type = GUI_TYPE_PANEL;
}

// The panel owns the callback, the quad and the area; the quad and the area are null until the
// first load.
JC_GUI_PANEL::~JC_GUI_PANEL() {
    delete grabCallback;
    delete quad;
    delete area;
}

void JC_GUI_PANEL::draw() {
    // Draws nothing before the first load or while hidden.
    if (quad != nullptr && visible) {
        quad->draw();
    }
}

JS_GUI_EVENT* JC_GUI_PANEL::onMouseMove() { return panelMouseMove(*this); }
JS_GUI_EVENT* JC_GUI_PANEL::onMouseDown() { return panelMouseDown(*this); }
JS_GUI_EVENT* JC_GUI_PANEL::onMouseUp() { return panelMouseUp(*this); }

void JC_GUI_PANEL::setSize(std::int32_t w, std::int32_t h) {
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    if (quad != nullptr) {
        quad->setSize(width, height);
        // The hot spot is set again after the resize so the quad stays centred on the position.
        quad->setHotSpot(0.0f, 0.0f, HS_MID);
    }
    if (area != nullptr) {
        area->size1 = width;
        area->size2 = height;
    }
}

void JC_GUI_PANEL::loadResources() {
    if (!created) {
        // The quad sits on the widget's own transform, so it follows every move of the widget.
        quad = new JC_QUAD(acquireWidgetTexture(textureName), transform);
        if (quad->transform == nullptr) {
            quad->setTransform(transform);  // no texture at all (no renderer): an empty quad
        }
        quad->setHotSpot(0.0f, 0.0f, HS_MID);
        // The texture gives the size, whatever was asked before.
        width = quad->width();
        height = quad->height();
        // The hit area is a rectangle of the texture's size on the widget's transform.
        area = new JS_HIT_AREA;
        area->kind = JS_HIT_AREA::RECTANGLE;
        area->size1 = width;
        area->size2 = height;
        area->transform = transform;
        created = true;
    } else {
        retakeTexture(quad, textureName);
    }
    // Applies the stored alpha to the new quad or to the texture taken again.
    setAlpha(alpha);
}

void JC_GUI_PANEL::releaseResources() { giveBackTexture(quad); }

void JC_GUI_PANEL::setAlpha(float value) {
    if (quad != nullptr) {
        setVertexAlpha(quad->vertices, quad->vertexCount, value);
    }
}

// ================================================================================= nine-part panel

JC_GUI_PANEL9::JC_GUI_PANEL9(std::int32_t id, const std::array<std::string, PART_COUNT>& names)
    : JC_GUI_OBJECT(id), textureNames(names) {
    type = GUI_TYPE_PANEL9;
    // The area's own transform hangs under the widget's, so layout can centre it through the
    // pivot.
    areaTransform_.parent = transform;
}

JC_GUI_PANEL9::~JC_GUI_PANEL9() {
    delete grabCallback;
    // The pointers are cleared after deletion so none is left dangling.
    for (JC_QUAD*& part : parts) {
        delete part;
        part = nullptr;
    }
    delete area;
}

void JC_GUI_PANEL9::draw() {
    for (JC_QUAD* part : parts) {
        if (part != nullptr) {
            part->draw();
        }
    }
}

JS_GUI_EVENT* JC_GUI_PANEL9::onMouseMove() { return panelMouseMove(*this); }
JS_GUI_EVENT* JC_GUI_PANEL9::onMouseDown() { return panelMouseDown(*this); }
JS_GUI_EVENT* JC_GUI_PANEL9::onMouseUp() { return panelMouseUp(*this); }

void JC_GUI_PANEL9::setSize(std::int32_t w, std::int32_t h) {
    // Before the first load both minimums are 0, so only negative sizes are raised there;
    // loadResources applies the real minimums.
    width = std::max(minimumWidth, static_cast<float>(w));
    height = std::max(minimumHeight, static_cast<float>(h));
    layout();
    if (area != nullptr) {
        area->size1 = width;
        area->size2 = height;
    }
}

void JC_GUI_PANEL9::loadResources() {
    if (!created) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Each part gets its own transform, which is parented to the widget's below.
            JC_QUAD* part = new JC_QUAD(acquireWidgetTexture(textureNames[i]), nullptr);
            if (part->transform == nullptr) {
                part->setTransform(nullptr);
            }
            part->transform->parent = transform;
            parts[i] = part;
        }
        // The edges repeat along their length, the centre both ways, the corners not at all.
        parts[TX_1_2]->renderState |= kRepeatU;
        parts[TX_3_2]->renderState |= kRepeatU;
        parts[TX_2_1]->renderState |= kRepeatV;
        parts[TX_2_3]->renderState |= kRepeatV;
        parts[TX_2_2]->renderState |= kRepeatU | kRepeatV;

        // Only the top corners count. With two 16-wide corners the minimum is 32, so setSize(20,
        // …) gives a width of 32 and a centre 0 wide.
        minimumWidth = parts[TX_1_1]->width() + parts[TX_1_3]->width();
        // The side edges' heights, but never less than the corners stacked on the left need: the
        // centre must not get a negative height.
        minimumHeight = std::max(parts[TX_2_1]->height() + parts[TX_2_3]->height(),
                                 parts[TX_1_1]->height() + parts[TX_3_1]->height());
        // A size below the minimum (0: none given) becomes the minimum.
        width = std::max(width, minimumWidth);
        height = std::max(height, minimumHeight);

        area = new JS_HIT_AREA;
        area->kind = JS_HIT_AREA::RECTANGLE;
        area->size1 = width;
        area->size2 = height;
        area->transform = &areaTransform_;
        created = true;
    } else {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            retakeTexture(parts[i], textureNames[i]);
        }
    }
    layout();
    setAlpha(alpha);
}

void JC_GUI_PANEL9::releaseResources() {
    for (JC_QUAD* part : parts) {
        giveBackTexture(part);
    }
}

void JC_GUI_PANEL9::setAlpha(float value) {
    for (JC_QUAD* part : parts) {
        if (part != nullptr) {
            setVertexAlpha(part->vertices, part->vertexCount, value);
        }
    }
}

void JC_GUI_PANEL9::layout() {
    if (!created) {
        return;
    }
    // The centre's size is the frame minus the top corners' widths and the left corners' heights.
    // For a 100×60 frame with 16×16 corners the centre is 68×28.
    const float cw = width - parts[TX_1_1]->width() - parts[TX_1_3]->width();
    const float ch = height - parts[TX_1_1]->height() - parts[TX_3_1]->height();

    // Edges keep their thickness and stretch only along the frame; the centre takes the whole
    // inner size.
    parts[TX_2_2]->setSize(cw, ch);
    parts[TX_1_2]->setSize(cw, parts[TX_1_2]->height());
    parts[TX_3_2]->setSize(cw, parts[TX_3_2]->height());
    parts[TX_2_1]->setSize(parts[TX_2_1]->width(), ch);
    parts[TX_2_3]->setSize(parts[TX_2_3]->width(), ch);
    // After the resize, the textures of the five stretched parts are tiled again to their new
    // sizes.
    for (Part stretched : {TX_2_2, TX_1_2, TX_3_2, TX_2_1, TX_2_3}) {
        parts[stretched]->tileTexture();
    }

    // Every part is offset by half the centre's size: 34 across and 14 down for the frame above.
    const float hx = cw / 2.0f;
    const float hy = ch / 2.0f;
    parts[TX_2_2]->setHotSpot(0.0f, 0.0f, HS_MID);
    parts[TX_1_1]->setHotSpot(hx, hy, HS_DR);
    parts[TX_1_2]->setHotSpot(0.0f, hy, HS_MD);
    parts[TX_1_3]->setHotSpot(-hx, hy, HS_DL);
    parts[TX_2_1]->setHotSpot(hx, 0.0f, HS_MR);
    parts[TX_2_3]->setHotSpot(-hx, 0.0f, HS_ML);
    parts[TX_3_1]->setHotSpot(hx, -hy, HS_UR);
    parts[TX_3_2]->setHotSpot(0.0f, -hy, HS_MU);
    parts[TX_3_3]->setHotSpot(-hx, -hy, HS_UL);

    // The area is centred on the position, as the frame is.
    areaTransform_.pivot = {width / 2.0f, height / 2.0f, 0.0f};
}

}  // namespace QEL
