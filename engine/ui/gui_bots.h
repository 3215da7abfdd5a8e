#pragma once
// Bots that fade a widget with its whole subtree in or out. Windows build them from the "show" and
// "hide" entries of their "bots" lists.
#include <cstdint>

#include "engine/graphics/bots.h"

class JCPropertyMap;

namespace QEL {
class JC_GUI_OBJECT;
}

// Hides the widget at once (invisible, alpha 0); once started shows it and fades it in from alpha
// 0 to 1 over the duration.
class JCBot_GuiShow : public JCBot {
public:
    JCBot_GuiShow(float duration, float delay, QEL::JC_GUI_OBJECT* widget);
    // "show": "delay", "time" (the duration).
    static JCBot_GuiShow* create(const JCPropertyMap& description, QEL::JC_GUI_OBJECT* widget);

    void onStart() override;
    // -113 once the fade has ended.
    std::int32_t update(float dt) override;
    // Visible at full alpha at once.
    void finish() override;

private:
    QEL::JC_GUI_OBJECT* widget_;
    float duration_;
};

// Once started fades the widget out from alpha 1 to 0 over the duration and then hides it; with
// duration 0 it is hidden at once.
class JCBot_GuiHide : public JCBot {
public:
    JCBot_GuiHide(float duration, QEL::JC_GUI_OBJECT* widget, float delay);
    // "hide": "delay", "time" (the duration).
    static JCBot_GuiHide* create(const JCPropertyMap& description, QEL::JC_GUI_OBJECT* widget);

    void onStart() override;
    // 0 while the fade runs; then the widget is hidden and -113.
    std::int32_t update(float dt) override;
    // Alpha 0 and invisible at once.
    void finish() override;

private:
    float duration_;
    QEL::JC_GUI_OBJECT* widget_;
};

namespace QEL {
// The value callback of the widget fades: the value as the alpha of the widget (user data) and
// its subtree.
void applyWidgetAlpha(std::intptr_t widget, const float* alpha);
}  // namespace QEL
