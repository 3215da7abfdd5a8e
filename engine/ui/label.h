#pragma once
// The two passive widgets: a label, wide text drawn with a kerned bitmap font, and an image, a
// frame animation read from the widget's own XML element. Neither reacts to input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/graphics/font.h"
#include "engine/ui/widget.h"

namespace pugi {
class xml_node;
}

namespace QEL {

class G_ANIMATION;

class JC_GUI_WLABEL : public JC_GUI_OBJECT {
public:
    // Glyphs and texture are taken from the repository at the first resource load.
    JC_GUI_WLABEL(std::int32_t id, const std::string& fontName, const std::string& fontTextureName,
                  const std::wstring& text);

    // The text becomes the wide form of the UTF-8 text; the font makes room for as many
    // characters as the UTF-8 text has bytes. The text is drawn as the font's format ("%%" shows
    // a per-cent sign), as loaded and localised texts are.
    void setText(const std::string& utf8);
    // The text is shown as it stands, never read as a format; the font makes room for it. For
    // texts that come from a player or from data (names, formatted results).
    void setPlainText(const std::wstring& text);

    // The shared step of the screens that fill a label later: shows the label's format filled
    // with printf-style arguments (the language of formatWide), cut to capacity - 1 characters.
    // The format is the label's text at the first call (as loaded and localised) and stays for
    // the widget's life, so later calls fill the same format again and never read an earlier
    // result as one. The result is shown as it stands: a name among the arguments is never read
    // as a format.
    template <typename... Arguments>
    void showFormatted(std::size_t capacity, const Arguments&... arguments) {
        const JS_FORMAT_ARG list[sizeof...(Arguments) + 1] = {JS_FORMAT_ARG(arguments)..., JS_FORMAT_ARG(0)};
        showFormattedV(capacity, std::span<const JS_FORMAT_ARG>(list, sizeof...(Arguments)));
    }
    void showFormattedV(std::size_t capacity, std::span<const JS_FORMAT_ARG> arguments);
    // The format kept by the first showFormatted; empty before it.
    const std::wstring& format() const { return format_; }
    bool hasFormat() const { return formatTaken_; }

    // The text through the font at the widget's place, centred on it by default (the anchor).
    void draw() override;
    // First load: the font texture, then the glyphs from the font document (kept for the widget's
    // life). Later loads only take the texture again when it was given back.
    void loadResources() override;
    // Gives the texture back; the glyphs stay.
    void releaseResources() override;
    // Keeps the colour's red, green and blue and sets its alpha byte.
    void setAlpha(float alpha) override;

    // The texture the font draws with; the renderer's default texture while none is held.
    JS_TEXTURE* fontTexture() const { return font.texture(); }

    std::wstring text;              // drawn as the font's format text
    JC_WFONT font;                  // colour, anchor and line height are set by the builder
    std::string fontName;           // the BMFont document
    std::string fontTextureName;    // its page
    std::uint32_t lineHeightOverride = 0;  // 0 keeps the font's own
    bool fontLoaded = false;
    bool textIsFormat = true;  // false: the text is drawn as it stands

private:
    std::wstring format_;
    bool formatTaken_ = false;
};

class JC_GUI_IMAGE : public JC_GUI_OBJECT {
public:
    // Id from ID; the element read as an animation placed by the widget's transform; an anchor
    // name in HOT_SPOT places the pivot.
    explicit JC_GUI_IMAGE(const pugi::xml_node& element);
    ~JC_GUI_IMAGE() override;

    // Plays the animation by the frame time; never reports.
    JS_GUI_EVENT* update() override;
    void draw() override;
    // Report only an event code someone else wrote into the record (the image writes none).
    JS_GUI_EVENT* onMouseUp() override;
    JS_GUI_EVENT* onMouseDown() override;
    float getWidth() override;
    float getHeight() override;
    // The key by which the draw lists group images.
    JS_TEXTURE* getTexture() override;
    void loadResources() override;
    void releaseResources() override;
    void setAlpha(float alpha) override;

    // A held picture is given back and the new one taken at once; otherwise only the name
    // changes and the picture comes with the next resource load.
    void setTextureName(const std::string& name);
    // Shows the left half of the texture (u 0 to 0.5), or the right half (u 0.5 to 1), over its
    // whole height; for pictures that hold two states side by side (a star earned or not).
    void showTextureHalf(bool right);
    // Every vertex of the picture takes the colour 0xAARRGGBB, alpha included.
    void setColor(std::uint32_t argb);
    // The value callback of a colour bot (user word: the image): the colour on every vertex.
    static void applyColor(std::intptr_t image, const JS_COLORf* colour);

    G_ANIMATION* animation;  // owned; uses the widget's transform
};

}  // namespace QEL
