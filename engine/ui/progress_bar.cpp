/*
 * Implements the completion check shared by progress displays, and the progress bar. The bar draws
 * a background sprite and a fill sprite on the widget's transform, both cut from one picture.
 * refresh sizes the fill from the fraction and then runs the completion check, so a caller sets
 * the fraction and completion and then calls refresh.
 */
#include "engine/ui/progress_bar.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "engine/ui/widget_texture.h"

namespace QEL {
namespace {

// u from left to right, v 0 to 1 over the sprite's four corners.
void setTexels(G_SPRITE& sprite, float left, float right) {
    auto& v = sprite.vertexArray();
    v[0].u = left, v[0].v = 0.0f;
    v[1].u = right, v[1].v = 0.0f;
    v[2].u = right, v[2].v = 1.0f;
    v[3].u = left, v[3].v = 1.0f;
}

}  // namespace

JC_BASEPROGRESS::~JC_BASEPROGRESS() { delete onComplete; }

void JC_BASEPROGRESS::checkCompletion() {
    // While completion is 0 the check arms. The first later call with a non-zero value fires the
    // callback once and disarms, and nothing fires again until completion goes back to 0.
    if (completion == 0) {
        armed = true;
    } else if (armed) {
        armed = false;
        JS_CALLBACK::call(onComplete, reinterpret_cast<std::intptr_t>(this));
    }
}

JC_GUI_PROGRESS_BAR::JC_GUI_PROGRESS_BAR(std::int32_t id) : JC_BASEPROGRESS(id) {
    type = GUI_TYPE_PROGRESS_BAR;
    // Both sprites hang on the widget's transform and move with it.
    background.setTransform(transform);
    fill.setTransform(transform);
}

JC_GUI_PROGRESS_BAR::~JC_GUI_PROGRESS_BAR() { releaseResources(); }

bool JC_GUI_PROGRESS_BAR::load(const pugi::xml_node& element) {
    const pugi::xml_attribute id = element.attribute("ID");
    if (!id) {
        return false;
    }
    // Parsed as base 10; text that is not a number gives 0.
    event.id = static_cast<std::int32_t>(std::strtol(id.value(), nullptr, 10));
    background.load(element);
    fill.load(element);
    return true;
}

void JC_GUI_PROGRESS_BAR::loadResources() {
    background.acquireTexture();
    fill.acquireTexture();
    // With no size given, the width is half the picture's width, because the picture holds both
    // halves: a 200-wide picture gives a bar 100 wide.
    if (width == -1.0f) {
        width = background.width() * 0.5f;
        height = background.height();
    }
    background.setSize(width, height);
    const std::int32_t anchor = background.anchor();
    // An anchor outside 0 to 8 leaves the background's hot spot as it was.
    if (anchor >= 0 && anchor <= 8) {
        background.setHotSpot(0.0f, 0.0f, anchor);
    }
    setTexels(background, 0.0f, 0.5f);
    refresh();
}

void JC_GUI_PROGRESS_BAR::refresh() {
    // With fraction 0.25 and width 100, the fill is 25 wide and shows u from 0.5 to 0.625.
    fillWidth = fraction * width;
    fill.setSize(fillWidth, height);
    setTexels(fill, 0.5f, 0.5f + fraction * 0.5f);
    fill.setHotSpot(width * 0.5f, 0.0f, HS_ML);
    checkCompletion();
}

void JC_GUI_PROGRESS_BAR::draw() {
    background.draw();
    fill.draw();
}

void JC_GUI_PROGRESS_BAR::releaseResources() {
    background.releaseTexture();
    fill.releaseTexture();
}

void JC_GUI_PROGRESS_BAR::setAlpha(float value) {
    // Each sprite has four vertices.
    setVertexAlpha(background.vertexArray().data(), 4, value);
    setVertexAlpha(fill.vertexArray().data(), 4, value);
}

}  // namespace QEL
