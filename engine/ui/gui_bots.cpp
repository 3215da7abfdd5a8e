/*
 * Builds the fade bots from property maps and runs them. Each bot's onStart adds a JCBot_LerpTick
 * child that feeds a float through applyWidgetAlpha to the widget, and update reports finished
 * once the child list is empty. A missing "time" or "delay" reads as 0. finish jumps straight to
 * the end state, so a bot cut short leaves the widget as a completed fade would.
 */
#include "engine/ui/gui_bots.h"

#include <string>

#include "engine/core/property_map.h"
#include "engine/ui/widget.h"

namespace {

float readFloat(const JCPropertyMap& description, const std::string& key) {
    const JCProperty* property = description.find(key);
    return property != nullptr ? property->floatValue() : 0.0f;
}

void showTree(QEL::JC_GUI_OBJECT* widget, bool visible, float alpha) {
    widget->setVisibleTree(visible);
    widget->setAlphaTree(alpha);
}

}  // namespace

namespace QEL {

// The lerp hands back the widget as its integer user word, which is cast back here, so that word
// must be a JC_GUI_OBJECT pointer.
void applyWidgetAlpha(std::intptr_t widget, const float* alpha) {
    reinterpret_cast<JC_GUI_OBJECT*>(widget)->setAlphaTree(*alpha);
}

}  // namespace QEL

// ---------------------------------------------------------------------------------------- show

JCBot_GuiShow::JCBot_GuiShow(float duration, float delay, QEL::JC_GUI_OBJECT* widget)
    : JCBot(delay), widget_(widget), duration_(duration) {
    // The widget is hidden at construction rather than at start, so it stays invisible through the
    // whole delay.
    showTree(widget_, false, 0.0f);
}

JCBot_GuiShow* JCBot_GuiShow::create(const JCPropertyMap& description, QEL::JC_GUI_OBJECT* widget) {
    return new JCBot_GuiShow(readFloat(description, "time"), readFloat(description, "delay"), widget);
}

void JCBot_GuiShow::onStart() {
    // It is made visible at alpha 0 before the lerp's first tick, so it never shows at full alpha
    // before fading in.
    showTree(widget_, true, 0.0f);
    children_.add(new JCBot_LerpTick<float>(duration_, 0.0f, 1.0f, 0.0f, reinterpret_cast<std::intptr_t>(widget_),
                                            &QEL::applyWidgetAlpha));
}

std::int32_t JCBot_GuiShow::update(float) { return children_.empty() ? QEL::RESULT_FINISHED : 0; }

void JCBot_GuiShow::finish() { showTree(widget_, true, 1.0f); }

// ---------------------------------------------------------------------------------------- hide

JCBot_GuiHide::JCBot_GuiHide(float duration, QEL::JC_GUI_OBJECT* widget, float delay)
    : JCBot(delay), duration_(duration), widget_(widget) {}

JCBot_GuiHide* JCBot_GuiHide::create(const JCPropertyMap& description, QEL::JC_GUI_OBJECT* widget) {
    return new JCBot_GuiHide(readFloat(description, "time"), widget, readFloat(description, "delay"));
}

void JCBot_GuiHide::onStart() {
    // With a zero duration there is nothing to interpolate, so the widget is hidden in the same
    // step and update finishes on its first call because no child was added.
    if (duration_ != 0.0f) {
        widget_->setAlphaTree(1.0f);
        children_.add(new JCBot_LerpTick<float>(duration_, 1.0f, 0.0f, 0.0f,
                                                reinterpret_cast<std::intptr_t>(widget_), &QEL::applyWidgetAlpha));
    } else {
        widget_->setAlphaTree(0.0f);
        widget_->setVisibleTree(false);
    }
}

std::int32_t JCBot_GuiHide::update(float) {
    if (!children_.empty()) {
        return 0;
    }
    // Visibility is cleared only after the fade, so the widget stays drawn while its alpha falls.
    widget_->setVisibleTree(false);
    return QEL::RESULT_FINISHED;
}

void JCBot_GuiHide::finish() {
    widget_->setAlphaTree(0.0f);
    widget_->setVisibleTree(false);
}
