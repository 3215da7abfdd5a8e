#pragma once
// Panels, the backgrounds of dialogs and groups of controls: a panel draws one texture at its
// natural size, a nine-part panel builds a frame of any size from nine textures (corners, edges
// that repeat along the frame, a centre that repeats both ways). Both report the pointer entering
// (3) and leaving (4), a press (7), a release (8) and, when movable, a drag (9).
#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/widget.h"

namespace QEL {

class JC_QUAD;

class JC_GUI_PANEL : public JC_GUI_OBJECT {
public:
    JC_GUI_PANEL(std::int32_t id, const std::string& textureName);
    ~JC_GUI_PANEL() override;

    void draw() override;
    JS_GUI_EVENT* onMouseUp() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseMove() override;
    float getWidth() override { return width; }
    float getHeight() override { return height; }
    // The size, and with it the quad and the area once they exist.
    void setSize(std::int32_t width, std::int32_t height) override;
    // The first load makes the quad and the area at the texture's size; later loads take a
    // given-back texture again.
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    bool movable = true;
    JS_CALLBACK* grabCallback = nullptr;  // owned; called with the widget while dragged
    std::string textureName;
    float width = 0.0f;
    float height = 0.0f;
    std::int32_t dragOffsetX = 0;  // the pointer's offset from the position when the drag began
    std::int32_t dragOffsetY = 0;
    JC_QUAD* quad = nullptr;       // owned; on the widget's transform
    JS_HIT_AREA* area = nullptr;   // owned
    bool over = false;
    bool dragging = false;
    bool created = false;
};

class JC_GUI_PANEL9 : public JC_GUI_OBJECT {
public:
    // The parts row by row: top left, top edge, top right, left edge, centre, right edge, bottom
    // left, bottom edge, bottom right.
    enum Part : std::int32_t {
        TX_1_1 = 0, TX_1_2, TX_1_3,
        TX_2_1, TX_2_2, TX_2_3,
        TX_3_1, TX_3_2, TX_3_3,
        PART_COUNT
    };

    JC_GUI_PANEL9(std::int32_t id, const std::array<std::string, PART_COUNT>& textureNames);
    ~JC_GUI_PANEL9() override;

    // The nine parts, top left first, whether visible or not.
    void draw() override;
    JS_GUI_EVENT* onMouseUp() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseMove() override;
    float getWidth() override { return width; }
    float getHeight() override { return height; }
    // The size, never below the parts' minimum; the parts follow once they exist.
    void setSize(std::int32_t width, std::int32_t height) override;
    // The first load makes the parts; later loads take given-back textures again.
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    // Sizes the centre and the edges to the frame (their textures repeat) and puts every part
    // around the centre, which sits on the widget's position.
    void layout();

    bool movable = false;
    JS_CALLBACK* grabCallback = nullptr;  // owned
    float width = 0.0f;
    float height = 0.0f;
    float minimumWidth = 0.0f;
    float minimumHeight = 0.0f;
    std::int32_t dragOffsetX = 0;
    std::int32_t dragOffsetY = 0;
    std::array<JC_QUAD*, PART_COUNT> parts{};  // owned; each on its own transform under the widget's
    std::array<std::string, PART_COUNT> textureNames;
    JS_HIT_AREA* area = nullptr;  // owned
    bool over = false;
    bool dragging = false;
    bool created = false;

private:
    // Places the area over the frame: it sits on its own transform under the widget's, centred.
    JS_TRANSFORM areaTransform_;
};

}  // namespace QEL
