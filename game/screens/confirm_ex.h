#pragma once
// The confirmation with one more line of text that the game sets while it runs (the name of the
// profile about to be deleted), drawn in a font of the font library named by the window's
// settings, centred on the window and moving with it. The line is shown as it stands: a name that
// holds "%s" or "%d" is never read as a format.
//
// Settings (attributes of the settings element):
//   font_extra_text   the font library's name of the line's font; without it (or for a name the
//                     library does not have) the line is not drawn
//   color_extra_text  AARRGGBB of the line; without it the font keeps its own colour

#include <cstdint>
#include <string>

#include "engine/ui/dialogs.h"

namespace QEL {
class JC_WFONT;
}

class gcWindow_ConfirmEx : public JCWindow_Confirm {
public:
    ~gcWindow_ConfirmEx() override;

    // The confirmation, then the line centred on the window's live position.
    void draw() override;
    void onLoadSettings(const pugi::xml_node& settings) override;
    // The line's font is looked up in the font library of the screens' context.
    void onActivated() override;

    void setExtraText(const std::wstring& text) { extraText = text; }

    std::wstring extraText;
    std::string extraFontName;
    QEL::JC_WFONT* extraFont = nullptr;  // of the font library, not owned
    bool hasExtraColor = false;
    std::uint32_t extraColor = 0xFF000000u;
};
