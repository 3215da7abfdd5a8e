#pragma once
// Progress bars: a fraction shown as a fill over a background, both cut from one picture (the
// left half is the background, the right half the fill).
#include <cstdint>

#include "engine/graphics/sprite.h"
#include "engine/ui/widget.h"

namespace pugi {
class xml_node;
}

namespace QEL {

// What every progress display shares: the fraction, and a completion callback fired once each
// time the completion word turns from 0 to another value between two layouts.
class JC_BASEPROGRESS : public JC_GUI_OBJECT {
public:
    explicit JC_BASEPROGRESS(std::int32_t id) : JC_GUI_OBJECT(id) {}
    ~JC_BASEPROGRESS() override;
    // Lays the display out for the current fraction.
    virtual void refresh() = 0;

    std::int32_t completion = 0;
    float fraction = 0.0f;
    JS_CALLBACK* onComplete = nullptr;  // owned
    bool armed = false;
    float width = -1.0f;   // -1: from the picture
    float height = -1.0f;

protected:
    // Arms while the completion word is 0; fires the callback once the word is set.
    void checkCompletion();
};

class JC_GUI_PROGRESS_BAR : public JC_BASEPROGRESS {
public:
    explicit JC_GUI_PROGRESS_BAR(std::int32_t id = 0);
    ~JC_GUI_PROGRESS_BAR() override;

    // Reads ID (false without it) and both sprites from the element.
    bool load(const pugi::xml_node& element);
    // Fill width = fraction x width, the right half of the picture cut to the fraction, starting
    // at the background's left edge.
    void refresh() override;
    void draw() override;
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    G_SPRITE background;
    G_SPRITE fill;
    float fillWidth = 0.0f;
};

}  // namespace QEL
