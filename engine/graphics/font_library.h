#pragma once
// The font library (one JC_WFONT per name, read from fonts.xml) and text styles (a font, a colour
// and an anchor named by the attributes "fntName", "fntColor" and "fntHotSpot" of an element).

#include "engine/graphics/font.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pugi {
class xml_node;
}

class JCFontLibrary {
public:
    using FontMap = std::map<std::string, std::unique_ptr<QEL::JC_WFONT>>;
    // Room every library font makes for one print.
    static constexpr std::int32_t kCharacters = 600;

    JCFontLibrary() = default;
    JCFontLibrary(const JCFontLibrary&) = delete;
    JCFontLibrary& operator=(const JCFontLibrary&) = delete;

    // Reads the "fonts" element of the named document (held while it is read). False when the
    // document cannot be had or has no "fonts" element.
    bool load(const std::string& resourceName);
    // One font for every child with "name", "texture" and "xml" whose name is new; the first entry
    // of a name wins. A font description that cannot be had is a fatal load error naming it; a page
    // texture that cannot be had leaves the renderer's default texture.
    void loadFont(const pugi::xml_node& fonts);
    // Gives every page texture back, collects, and leaves the fonts on the default texture.
    void releaseTextures();

    QEL::JC_WFONT* find(const std::string& name) const;
    const FontMap& fonts() const { return fonts_; }

private:
    FontMap fonts_;
};

class JCTextStyle {
public:
    // Reads "fntName" (required), "fntColor" (AARRGGBB in hexadecimal) and "fntHotSpot" ("HS_UL" ..
    // "HS_DR") from the element; absent optional attributes keep their values. False for a missing
    // element or map, without "fntName", or when the map has no such font (then there is no font).
    bool load(const pugi::xml_node& element, const JCFontLibrary::FontMap* fonts);

    QEL::JC_WFONT* font = nullptr;  // of the library, not owned
    std::string fontName;
    std::uint32_t color = 0xFFFFFFFF;
    std::int32_t anchor = QEL::HS_MID;
};
