#pragma once
// The one-line text box: a background picture with a typing area inside it, wide text drawn glyph
// by glyph with a simple bitmap font and a blinking caret while the box has the keyboard. Keys
// reach it through the mouse-down pass, which the owner runs on every key or button press; it
// takes typed characters, Backspace, Delete and the Left and Right arrows, and refuses input past a
// character count, a pixel width or the width of its typing area.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/records.h"
#include "engine/ui/widget.h"

namespace QEL {

class JC_BITMAP_FONT;
class JC_QUAD;

class JC_GUI_LINEBOX : public JC_GUI_OBJECT {
public:
    static constexpr std::int32_t kNoMaximumWidth = 2147483647;
    // Half the fixed offset of a loaded bitmap font: how far left- and right-anchored text stands
    // in from the typing area's edge.
    static constexpr float kTextInset = 10.0f;
    // Virtual keys the box edits with.
    static constexpr std::int32_t kBackspace = 8;
    static constexpr std::int32_t kTab = 9;
    static constexpr std::int32_t kLeft = 37;
    static constexpr std::int32_t kRight = 39;
    static constexpr std::int32_t kDelete = 46;

    // The typing area's inset from the background's edges, in pixels.
    struct Margins {
        float left = 4.0f;
        float top = 4.0f;
        float right = 4.0f;
        float bottom = 4.0f;
    };

    JC_GUI_LINEBOX(std::int32_t id, const std::string& backgroundTexture, const std::string& fontTexture,
                   const std::string& fontName);
    ~JC_GUI_LINEBOX() override;

    // The caret's blink while the box has the keyboard; reports nothing.
    JS_GUI_EVENT* update() override;
    // The background, then the text and the caret; there is no visibility test.
    void draw() override;
    // A left click gives or takes the keyboard (code 7 when it lands in the typing area); a key
    // press edits the text of a box that has the keyboard (code 10 when a character goes in).
    JS_GUI_EVENT* onMouseDown() override;
    // In hover mode every move focuses the box and reports code 11.
    JS_GUI_EVENT* onMouseMove() override;
    // The first load makes the background, the font and the typing area; later loads take the
    // textures again after a release. Each load ends by applying the widget's alpha.
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    // Replaces the text and puts the caret at 0 when the font is loaded and the text fits the
    // maximum length, the typing area and the maximum width; otherwise nothing changes.
    void setText(const std::wstring& text);
    std::wstring getText() const { return text; }
    // The typing area's inset from the background's edges; applied at once when the area exists.
    void setMargins(float left, float top, float right, float bottom);
    // Places the text by an anchor (0..8): left, centre or right of the typing area by the
    // anchor's column. Only with a loaded font.
    void setTextAnchor(std::int32_t anchor);

    Margins margins;
    std::wstring text;
    std::wstring excludedCharacters;  // never inserted; hosts write it
    JS_HIT_AREA* area = nullptr;      // owned; the typing area, on its own transform
    JC_BITMAP_FONT* font = nullptr;   // owned
    JC_QUAD* background = nullptr;    // owned; on the widget's transform
    std::string backgroundTextureName;
    std::string fontTextureName;
    std::string fontName;
    std::uint32_t textColor = 0xFFFFFFFFu;  // hosts write it; shown from the next draw
    JS_TRANSFORM* textTransform;            // owned; where the text is anchored, under the area
    std::int32_t textAnchor = HS_ML;
    std::int32_t caret = 0;           // the caret stands before this character
    std::int32_t maxLength = -1;      // characters; compared unsigned, so -1 admits any length
    std::int32_t maxWidth = kNoMaximumWidth;  // pixels
    bool caretVisible = false;
    float blinkPeriod = 0.5f;
    float blinkCountdown = 0.5f;
    bool hoverFocus = false;          // every mouse move focuses the box (code 11)
    bool clickFocusDisabled = false;  // the host gives and takes the keyboard itself
    bool created = false;

private:
    void applyMargins();
    bool canInsert(wchar_t character, std::int32_t virtualKey) const;
    void applyTextColor();
    std::unique_ptr<JS_TRANSFORM> areaTransform_;
    std::uint32_t shownColor_ = 0;  // the colour the font quad's vertices carry
};

}  // namespace QEL
