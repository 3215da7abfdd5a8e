/*
 * Implements a slider made of two quads: the bar, on its own transform under the widget's, and the
 * runner under the bar's transform. The value in 0 to 1 maps to the runner's x across travel, the
 * bar's shown width minus the runner's, centred on the bar. Pressing on the runner starts a drag,
 * each move puts the runner at the pointer's x, and the release ends the drag with a click event.
 * draw uses the bar quad twice: once for the track from the picture's left half, then for a fill
 * from the right half up to the runner's centre.
 */
#include "engine/ui/simple_slider.h"

#include <cmath>

#include "engine/graphics/mesh.h"
#include "engine/platform/renderer.h"
#include "engine/ui/widget_texture.h"

namespace QEL {

JC_GUI_SIMPLE_SLIDER::JC_GUI_SIMPLE_SLIDER(std::int32_t id, const std::string& progressTexture,
                                           const std::string& runnerTexture)
    : JC_GUI_OBJECT(id), progressTextureName(progressTexture), runnerTextureName(runnerTexture) {
    type = GUI_TYPE_OBJECT;
}

JC_GUI_SIMPLE_SLIDER::~JC_GUI_SIMPLE_SLIDER() {
    releaseResources();
    delete area;
    if (runner != nullptr) {
        runner->destroy();
    }
    if (bar != nullptr) {
        bar->destroy();
    }
}

float JC_GUI_SIMPLE_SLIDER::barWorldX() const { return bar->transform->world().position.x; }

void JC_GUI_SIMPLE_SLIDER::moveRunnerTo(float x) {
    // Clamps to the track in world space. For a bar at x 400 with a shown width of 200 and a
    // 20-wide runner, travel is 180 and left is 310; x 355 gives value 0.25 and places the runner
    // at -45 relative to the bar.
    const float left = barWorldX() - travel * 0.5f;
    // The negated tests also send a NaN to the limit.
    if (!(x > left)) {
        x = left;
    }
    x = std::trunc(x);
    if (!(x < left + travel)) {
        x = left + travel;
    }
    x = std::trunc(x);
    // A runner as wide as the track cannot move: it stays at the start.
    value = travel > 0.0f ? (x - left) / travel : 0.0f;
    // Relative to the bar's transform, which the runner is parented to.
    runner->transform->position = {value * travel - travel * 0.5f, 0.0f, 0.0f};
}

void JC_GUI_SIMPLE_SLIDER::setValue(float fraction) {
    value = fraction;
    if (bar != nullptr) {
        // Before the first load only the value is stored; loadResources applies it. A fraction
        // above 1 is clamped, so the stored value ends at 1.
        moveRunnerTo(std::trunc(barWorldX() - travel * 0.5f + travel * fraction));
    }
}

void JC_GUI_SIMPLE_SLIDER::loadResources() {
    // A picture still held from an earlier load is kept, not taken a second time.
    if (isWidgetDefaultTexture(progressTexture_)) {
        progressTexture_ = acquireWidgetTexture(progressTextureName);
    }
    if (isWidgetDefaultTexture(runnerTexture_)) {
        runnerTexture_ = acquireWidgetTexture(runnerTextureName);
    }
    // A later load gives the existing quads their textures again and makes nothing new.
    if (bar != nullptr) {
        bar->setTexture(progressTexture_);
        runner->setTexture(runnerTexture_);
        JC_GUI_OBJECT::setAlpha(alpha);
        return;
    }
    bar = new JC_QUAD(progressTexture_, nullptr);
    bar->transform->parent = transform;
    barHeight = bar->height();
    // The bar shows half of its picture, so its size is half the picture's width.
    halfBarWidth = bar->width() * 0.5f;
    bar->setSize(halfBarWidth, barHeight);
    bar->setHotSpot(0.0f, 0.0f, HS_MID);

    runner = new JC_QUAD(runnerTexture_, nullptr);
    runner->transform->parent = bar->transform;
    runner->setHotSpot(0.0f, 0.0f, HS_MID);
    runnerWidth = runner->width();
    runnerHeight = runner->height();
    // The runner's centre can move this far; a runner as wide as the shown bar gives 0.
    travel = halfBarWidth - runnerWidth;

    // The hit area covers only the runner, so a press on the bare track starts no drag.
    area = new JS_HIT_AREA;
    area->kind = JS_HIT_AREA::RECTANGLE;
    area->size1 = runnerWidth;
    area->size2 = runnerHeight;
    area->transform = runner->transform;

    setValue(value);
    JC_GUI_OBJECT::setAlpha(alpha);
}

void JC_GUI_SIMPLE_SLIDER::releaseResources() {
    // After the release, the held pointers are cleared and the quads show the default texture.
    JS_TEXTURE* fallback = widgetDefaultTexture();
    for (JS_TEXTURE** held : {&progressTexture_, &runnerTexture_}) {
        releaseWidgetTexture(*held);
        *held = nullptr;
    }
    if (bar != nullptr) {
        bar->setTexture(fallback);
        runner->setTexture(fallback);
    }
}

JS_GUI_EVENT* JC_GUI_SIMPLE_SLIDER::onMouseDown() {
    if (area == nullptr || !JS_HIT_AREA::contains(*area, lastMouse.x, lastMouse.y)) {
        return nullptr;
    }
    dragging = true;
    event.code = GUI_EVENT_PRESS;
    return &event;
}

JS_GUI_EVENT* JC_GUI_SIMPLE_SLIDER::onMouseMove() {
    if (!dragging) {
        return nullptr;
    }
    moveRunnerTo(std::trunc(lastMouse.x));
    event.code = GUI_EVENT_DRAG;
    return &event;
}

JS_GUI_EVENT* JC_GUI_SIMPLE_SLIDER::onMouseUp() {
    if (!dragging) {
        return nullptr;
    }
    dragging = false;
    event.code = GUI_EVENT_CLICK;
    return &event;
}

void JC_GUI_SIMPLE_SLIDER::draw() {
    if (bar == nullptr) {
        return;
    }
    // The track: the left half of the bar picture.
    bar->showFraction(0.0f, 0.0f, 0.5f, 1.0f);
    bar->setSize(halfBarWidth, barHeight);
    bar->draw();

    // The fill: the right half, cut where the runner's centre stands.
    const float barX = barWorldX();
    const float runnerX = runner->transform->world().position.x;
    // along is the runner centre's share of the bar's shown width, measured from its left edge.
    // With the bar at 400 and 200 wide, the left edge is 300, so a runner at 355 gives 0.275: a
    // fill 55 wide showing u from 0.5 to 0.6375.
    const float along = halfBarWidth > 0.0f ? (runnerX - (barX - halfBarWidth * 0.5f)) / halfBarWidth : 0.0f;
    bar->showFraction(0.5f, 0.0f, along * 0.5f + 0.5f, 1.0f);
    bar->setSize(halfBarWidth * along, barHeight);
    bar->draw();

    // Drawn last, so the runner lies over the track and the fill.
    runner->draw();
}

}  // namespace QEL
