#pragma once
// A list of text rows over a panel, with a selection bar: a row is selected by a click or with the
// Up and Down arrow keys while the pointer is over the list. There is no scrolling: the first rows
// up to the visible count are drawn. Hosts fill the rows themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/widget.h"

namespace QEL {

class JC_BITMAP_FONT;
class JC_GUI_PANEL;
class JC_QUAD;

class JC_GUI_LISTBOX : public JC_GUI_OBJECT {
public:
    static constexpr std::int32_t kKeyUp = 38;
    static constexpr std::int32_t kKeyDown = 40;

    JC_GUI_LISTBOX(std::int32_t id, const std::string& selectionTexture, const std::string& panelTexture,
                   const std::string& sliderTexture, const std::string& fontTexture, const std::string& font,
                   float buttonDistance);
    ~JC_GUI_LISTBOX() override;

    // Appends the UTF-8 text as a row while there are fewer rows than the maximum.
    void addRow(const std::string& utf8);
    // The selected row's text; null when nothing (or no existing row) is selected.
    const wchar_t* selectedText() const;
    // The first row's text; empty without rows.
    std::wstring firstText() const;
    // Selects the last row equal to the text; the selection stays when none is.
    void selectText(const std::wstring& text);
    // The drawn row count; with the panel laid out, the row height follows.
    void setVisibleCount(std::int32_t count);
    // Both text colours, and the font's while it exists.
    void setTextColour(std::uint32_t colour);
    // A picture behind every drawn row and how many rows are drawn (0: all).
    void setRowTexture(const std::string& name, std::int32_t count);

    // Once loaded: the area, the panel and the bars take the size; rows share the height.
    void setSize(std::int32_t width, std::int32_t height) override;
    JS_GUI_EVENT* onMouseMove() override;
    JS_GUI_EVENT* onMouseDown() override;
    JS_GUI_EVENT* onMouseUp() override;
    void draw() override;
    // The first load makes the font, the bars and the area; later loads take the pictures again.
    // Every load loads the panel.
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    std::string rowTextureName;
    std::string selectionTextureName;
    std::string fontTextureName;
    std::string panelTextureName;
    std::string fontName;
    std::string sliderTextureName;  // kept, not drawn
    float buttonDistance = 0.0f;    // kept, not used
    JS_HIT_AREA* area = nullptr;    // owned; null until the first load
    bool loaded = false;
    std::uint32_t maximumRows = 0xFFFFFFFFu;
    std::int32_t visibleRows = 3;
    std::int32_t selection = 0;  // -1: none
    std::int32_t leftInsetDivisor = 20;
    std::int32_t rowHeight = 0;
    JC_GUI_PANEL* panel;             // owned, not in the tree; hangs on the widget's transform
    JC_BITMAP_FONT* font = nullptr;  // owned
    std::uint32_t textColour = 0xFF000000u;
    std::uint32_t selectedTextColour = 0xFF000000u;
    JC_QUAD* selectionQuad = nullptr;  // owned
    JC_QUAD* rowQuad = nullptr;        // owned; only with a row picture
    std::vector<std::wstring> rows;
    std::int32_t textOffsetX = 0;
    std::int32_t textOffsetY = 0;

private:
    float panelHeight() const;
    float panelWidth() const;
    std::int32_t rowAt(float mouseY) const;
    JS_TEXTURE* selectionTexture_ = nullptr;
    JS_TEXTURE* rowTexture_ = nullptr;
    JS_TEXTURE* fontTexture_ = nullptr;
};

}  // namespace QEL
