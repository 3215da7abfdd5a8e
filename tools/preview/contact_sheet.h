#pragma once
// Contact sheets of the finished Resources folder, for a person to look over: every level's
// picture with its name and size, and every shipped picture and font page. They are drawn from
// what ships (level files, LZO-packed or not, and strings.xml), so they show what a player sees.

#include "tools/common/png.h"
#include "tools/levels/line_solver.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// A bitmap font of the game (its XML description and page) used to write the labels.
class SheetFont {
public:
    explicit SheetFont(const std::filesystem::path& descriptionXml);

    int lineHeight() const { return lineHeight_; }
    int width(std::string_view text) const;
    // Draws UTF-8 text with its top-left corner at (x, y), tinted with an 0xRRGGBBAA colour.
    void draw(Image& target, int x, int y, std::string_view text, std::uint32_t rgba) const;

private:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, xAdvance = 0;
    };
    Image page_;
    int lineHeight_ = 0;
    std::map<unsigned, Glyph> glyphs_;
    std::map<std::pair<unsigned, unsigned>, int> kernings_;
};

// One shipped level: where it ships and what it shows.
struct ShippedLevel {
    std::string pack;   // the pack folder
    std::string id;     // "<pack>.<stem>", its key in strings.xml
    std::string title;  // its name from strings.xml ("?" when strings.xml lacks it)
    PictureGrid grid;
};

// The text of every key of a strings.xml document.
std::map<std::string, std::string> readStringTable(const std::filesystem::path& stringsXml);

// Every level file of every pack folder ("pack*", "tutorial*") in playing order.
std::vector<ShippedLevel> readShippedLevels(const std::filesystem::path& resources,
                                            const std::map<std::string, std::string>& strings);

Image levelSheet(const std::vector<ShippedLevel>& levels, const std::map<std::string, std::string>& strings,
                 const SheetFont& font);

// Every PNG below the Resources folder, on a grey checkerboard that shows both dark ink and the
// white glyphs of the font pages, scaled to fit its tile (small pictures enlarged by whole steps).
Image artSheet(const std::filesystem::path& resources, const SheetFont& font);

}  // namespace tools
