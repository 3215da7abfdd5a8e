/*
 * Draws preview sheets from the shipped resources. readStringTable and readShippedLevels load the
 * string table and every level document in the pack and tutorial folders, unpacking LZO-packed
 * files, into grids. levelSheet lays those grids out as captioned tiles grouped by pack. artSheet
 * tiles every PNG under the resources, scaled into fixed boxes. SheetFont loads a bitmap font
 * description with one page image. All drawing ends in blendPixel, which clips to the image and
 * takes colours as 0xRRGGBBAA.
 */
#include "tools/preview/contact_sheet.h"

#include "tools/common/files.h"
#include "tools/packer/packing.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr std::uint32_t paper = 0xF4EEE1FF;
constexpr std::uint32_t ink = 0x1C1A17FF;
constexpr std::uint32_t seal = 0xC23B22FF;
constexpr std::uint32_t gridLine = 0xD9CFBDFF;
constexpr std::uint32_t blockLine = 0x8E8576FF;
constexpr std::uint32_t grey = 0x6B645AFF;

// Source-over blending of one pixel with an extra coverage factor.
void blendPixel(Image& image, int x, int y, std::uint32_t rgba, int coverage = 255) {
    // Pixels outside the image are dropped, so callers may draw partly off the sheet.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* pixel = image.at(x, y);
    // The colour's alpha is scaled by coverage. For example, alpha 255 with coverage 128 gives
    // alpha 128, a near even mix.
    const int alpha = static_cast<int>(rgba & 0xFF) * coverage / 255;
    for (int channel = 0; channel < 3; ++channel) {
        // Channel 0 comes from bits 24 to 31, channel 1 from 16 to 23, channel 2 from 8 to 15.
        const int source = static_cast<int>((rgba >> (24 - 8 * channel)) & 0xFF);
        pixel[channel] = static_cast<std::uint8_t>((source * alpha + pixel[channel] * (255 - alpha)) / 255);
    }
    // Result alpha is a + d(255 - a)/255, so an opaque destination stays opaque.
    pixel[3] = static_cast<std::uint8_t>(alpha + pixel[3] * (255 - alpha) / 255);
}

// Pixels are blended, not overwritten, so translucent colours mix with what is already drawn.
void fillRect(Image& image, int left, int top, int width, int height, std::uint32_t rgba) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) blendPixel(image, x, y, rgba);
    }
}

// Next code point of UTF-8 text; malformed bytes read as themselves.
unsigned nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte decides the continuation count: one from 0xC0, two from 0xE0, three from 0xF0.
    const unsigned first = byte(at++);
    int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    // ASCII bytes, stray continuation bytes and a sequence cut by the end of the text all come
    // back as the single byte's value.
    if (extra == 0 || at + static_cast<std::size_t>(extra) > text.size()) return first;
    // Keeps the lead byte's payload bits. Example: C3 A9 gives (0xC3 & 0x1F) << 6 | 0x29 = 0xE9.
    unsigned code = first & (0x3Fu >> extra);
    while (extra-- > 0) code = (code << 6) | (byte(at++) & 0x3Fu);
    return code;
}

// The document bytes as the game's repository reads them: LZO-packed files are unpacked.
std::string loadShipped(const fs::path& path) {
    const std::string bytes = readFile(path);
    // A file starting with the tag is unpacked; anything else is returned as read.
    return bytes.rfind("qellzo", 0) == 0 ? unpackLzo(bytes) : bytes;
}

std::vector<fs::path> sortedFolder(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    // Directory iteration order is unspecified; sorting fixes the order of packs and levels.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Copies `source` scaled by `scale` into the target with its top-left at (left, top): box
// averaging when shrinking, nearest pixels when enlarging, blended over what is there.
void drawScaled(Image& target, const Image& source, int left, int top, double scale) {
    // The output size is rounded but never below one pixel.
    const int width = std::max(1, static_cast<int>(std::lround(source.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(source.height * scale)));
    for (int y = 0; y < height; ++y) {
        // Target row y covers source rows [y/scale, (y+1)/scale), widened to at least one row. At
        // scale 0.5, row 3 averages rows 6 and 7. At scale 2, rows 6 and 7 both read row 3.
        const int sy0 = static_cast<int>(y / scale);
        const int sy1 = std::min(source.height, std::max(sy0 + 1, static_cast<int>((y + 1) / scale)));
        for (int x = 0; x < width; ++x) {
            const int sx0 = static_cast<int>(x / scale);
            const int sx1 = std::min(source.width, std::max(sx0 + 1, static_cast<int>((x + 1) / scale)));
            double sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const std::uint8_t* pixel = source.at(sx, sy);
                    const double alpha = pixel[3] / 255.0;
                    // Colours are weighted by alpha, so transparent pixels add no colour to the
                    // average.
                    for (int channel = 0; channel < 3; ++channel) sum[channel] += pixel[channel] * alpha;
                    sum[3] += alpha;
                }
            }
            const double count = static_cast<double>((sx1 - sx0) * (sy1 - sy0));
            // A fully transparent block draws nothing.
            if (sum[3] <= 0) continue;
            std::uint32_t rgba = 0;
            for (int channel = 0; channel < 3; ++channel) {
                // Dividing by the alpha sum undoes the weighting, while alpha is averaged over
                // every pixel in the block. Example: one opaque red pixel and one transparent
                // pixel give red at alpha 128.
                rgba |= static_cast<std::uint32_t>(std::lround(sum[channel] / sum[3])) << (24 - 8 * channel);
            }
            rgba |= static_cast<std::uint32_t>(std::lround(255.0 * sum[3] / count));
            blendPixel(target, left + x, top + y, rgba);
        }
    }
}

// Draws the text cut to `maxWidth` pixels with "..." so that labels never overlap: at its end,
// or at its start where the end matters more (paths).
void drawLabel(Image& image, const SheetFont& font, int x, int y, std::string text, int maxWidth,
               std::uint32_t rgba, bool keepEnd = false) {
    // Text that already fits is drawn unchanged.
    if (font.width(text) > maxWidth) {
        // Removes one character per step from the cut side until the text plus "..." fits. If
        // nothing fits, only "..." is drawn.
        while (!text.empty() && font.width(keepEnd ? "..." + text : text + "...") > maxWidth) {
            // Cut whole UTF-8 characters only: a lead byte with its continuation bytes.
            const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
            if (keepEnd) {
                // At the start, drop the lead byte and then the continuation bytes that followed
                // it.
                text.erase(0, 1);
                while (!text.empty() && continuation(text.front())) text.erase(0, 1);
            } else {
                while (!text.empty() && continuation(text.back())) text.pop_back();
                if (!text.empty()) text.pop_back();
            }
        }
        text = keepEnd ? "..." + text : text + "...";
    }
    font.draw(image, x, y, text, rgba);
}

}  // namespace

// Reads the font's common, pages, chars and kernings elements. Only the first page image is used,
// found relative to the description's folder. Glyphs are keyed by code point and kernings by
// character pair.
SheetFont::SheetFont(const fs::path& descriptionXml) {
    pugi::xml_document document;
    if (!document.load_file(descriptionXml.c_str())) throw ToolError("cannot read the font " + descriptionXml.string());
    const pugi::xml_node font = document.child("font");
    lineHeight_ = font.child("common").attribute("lineHeight").as_int();
    page_ = readPng(descriptionXml.parent_path() / font.child("pages").child("page").attribute("file").value());
    for (pugi::xml_node c : font.child("chars").children("char")) {
        glyphs_[c.attribute("id").as_uint()] = {c.attribute("x").as_int(),       c.attribute("y").as_int(),
                                               c.attribute("width").as_int(),   c.attribute("height").as_int(),
                                               c.attribute("xoffset").as_int(), c.attribute("yoffset").as_int(),
                                               c.attribute("xadvance").as_int()};
    }
    for (pugi::xml_node k : font.child("kernings").children("kerning")) {
        kernings_[{k.attribute("first").as_uint(), k.attribute("second").as_uint()}] = k.attribute("amount").as_int();
    }
    // Missing attributes read as 0, so a description without glyphs or line height fails here
    // rather than while drawing.
    if (glyphs_.empty() || lineHeight_ <= 0) throw ToolError(descriptionXml.string() + ": no glyphs");
}

// Measures the advance sum with kerning exactly as draw moves its pen, not the inked extent. A
// code point with no glyph is skipped and does not become the previous character for kerning.
int SheetFont::width(std::string_view text) const {
    int pen = 0;
    unsigned previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned code = nextCodePoint(text, at);
        const auto glyph = glyphs_.find(code);
        if (glyph == glyphs_.end()) continue;
        const auto kerning = kernings_.find({previous, code});
        if (kerning != kernings_.end()) pen += kerning->second;
        pen += glyph->second.xAdvance;
        previous = code;
    }
    return pen;
}

void SheetFont::draw(Image& target, int x, int y, std::string_view text, std::uint32_t rgba) const {
    int pen = x;
    unsigned previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned code = nextCodePoint(text, at);
        const auto found = glyphs_.find(code);
        if (found == glyphs_.end()) continue;
        const auto kerning = kernings_.find({previous, code});
        if (kerning != kernings_.end()) pen += kerning->second;
        const Glyph& glyph = found->second;
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                // Glyph pixels outside the page image are skipped.
                if (glyph.x + gx >= page_.width || glyph.y + gy >= page_.height) continue;
                // The page's alpha supplies coverage only; the colour always comes from rgba.
                const int coverage = page_.at(glyph.x + gx, glyph.y + gy)[3];
                if (coverage > 0) blendPixel(target, pen + glyph.xOffset + gx, y + glyph.yOffset + gy, rgba, coverage);
            }
        }
        pen += glyph.xAdvance;
        previous = code;
    }
}

std::map<std::string, std::string> readStringTable(const fs::path& stringsXml) {
    pugi::xml_document document;
    if (!document.load_file(stringsXml.c_str())) throw ToolError("cannot read " + stringsXml.string());
    std::map<std::string, std::string> strings;
    // Matches Row elements whatever their namespace prefix. Each row's cells give the text inside
    // their first child, the first cell being the key and the second the value. Rows with fewer
    // than two cells are skipped, and a later duplicate key overwrites an earlier one.
    for (pugi::xpath_node row : document.select_nodes("//*[local-name()='Row']")) {
        std::vector<std::string> cells;
        for (pugi::xml_node cell : row.node().children()) cells.emplace_back(cell.first_child().text().get());
        if (cells.size() >= 2) strings[cells[0]] = cells[1];
    }
    return strings;
}

std::vector<ShippedLevel> readShippedLevels(const fs::path& resources,
                                            const std::map<std::string, std::string>& strings) {
    std::vector<ShippedLevel> levels;
    for (const fs::path& pack : sortedFolder(resources)) {
        const std::string packName = pack.filename().string();
        // Only folders whose names start with "pack" or "tutorial" are read. Every regular file
        // inside is taken as a level document.
        if (!fs::is_directory(pack) || (packName.rfind("pack", 0) != 0 && packName.rfind("tutorial", 0) != 0)) continue;
        for (const fs::path& file : sortedFolder(pack)) {
            if (!fs::is_regular_file(file)) continue;
            const std::string bytes = loadShipped(file);
            pugi::xml_document document;
            if (!document.load_buffer(bytes.data(), bytes.size())) throw ToolError("cannot read " + file.string());
            const pugi::xml_node root = document.document_element();
            ShippedLevel level;
            level.pack = packName;
            const std::string fileName = file.filename().string();
            // The id is the folder name plus the file name up to its first dot. For example,
            // pack01/cat.xml gives "pack01.cat", the key form levelc writes into the names.
            level.id = packName + "." + fileName.substr(0, fileName.find('.'));
            const auto title = strings.find(level.id);
            level.title = title == strings.end() ? "?" : title->second;
            // The grid attribute must hold two positive integers, width then height.
            if (std::sscanf(root.child("settings").attribute("grid").value(), "%d %d", &level.grid.width,
                            &level.grid.height) != 2 ||
                level.grid.width <= 0 || level.grid.height <= 0) {
                throw ToolError(file.string() + ": no grid size");
            }
            for (pugi::xml_node cell : root.child("gElements").children()) {
                // Element children of gElements are taken as cells in row order. A type of 100
                // counts as filled and any other type as empty.
                if (cell.type() == pugi::node_element) level.grid.cells.push_back(cell.attribute("type").as_int() == 100);
            }
            // A count that differs from width times height would make grid.at read the wrong
            // cells, so it is rejected.
            if (level.grid.cells.size() != static_cast<std::size_t>(level.grid.width * level.grid.height)) {
                throw ToolError(file.string() + ": the cells do not fill the grid");
            }
            levels.push_back(std::move(level));
        }
    }
    return levels;
}

Image levelSheet(const std::vector<ShippedLevel>& levels, const std::map<std::string, std::string>& strings,
                 const SheetFont& font) {
    // Six tiles per row. Each tile is the picture box plus two caption lines and a margin.
    constexpr int columns = 6, boxWidth = 180, boxHeight = 135, margin = 16;
    const int line = font.lineHeight();
    const int tileWidth = boxWidth + margin, tileHeight = boxHeight + 2 * line + margin;

    // Packs in order, each with its levels.
    std::vector<std::pair<std::string, std::vector<const ShippedLevel*>>> packs;
    // readShippedLevels returns levels pack by pack, so a new group starts whenever the pack name
    // changes.
    for (const ShippedLevel& level : levels) {
        if (packs.empty() || packs.back().first != level.pack) packs.push_back({level.pack, {}});
        packs.back().second.push_back(&level);
    }
    int height = margin;
    for (const auto& pack : packs) {
        // Each pack adds a heading line, half a margin and one tile row per six levels, rounded
        // up; 7 levels take 2 rows.
        height += line + margin / 2 + static_cast<int>((pack.second.size() + columns - 1) / columns) * tileHeight;
    }
    // A height of at least 1 keeps the image valid when there are no levels.
    Image sheet(margin + columns * tileWidth, std::max(height, 1), paper);

    int top = margin;
    for (const auto& [pack, packLevels] : packs) {
        // The pack heading looks its title up under the bare folder name.
        const auto title = strings.find(pack);
        font.draw(sheet, margin, top, pack + ": " + (title == strings.end() ? "?" : title->second) + " (" +
                                         std::to_string(packLevels.size()) + " levels)",
                  seal);
        top += line + margin / 2;
        for (std::size_t i = 0; i < packLevels.size(); ++i) {
            const ShippedLevel& level = *packLevels[i];
            const PictureGrid& grid = level.grid;
            const int left = margin + static_cast<int>(i % columns) * tileWidth;
            const int tileTop = top + static_cast<int>(i / columns) * tileHeight;
            // Largest whole cell size that fits both ways, at least 1. A 15 x 10 grid gets min(12,
            // 13) = 12: a 180 x 120 picture placed 7 pixels down.
            const int cell = std::max(1, std::min(boxWidth / grid.width, boxHeight / grid.height));
            const int x0 = left + (boxWidth - cell * grid.width) / 2;
            const int y0 = tileTop + (boxHeight - cell * grid.height) / 2;
            fillRect(sheet, x0, y0, cell * grid.width, cell * grid.height, 0xFBF8F0FF);
            // Draws width + 1 vertical lines with every fifth one darker. The horizontal lines are
            // one pixel longer so they close the bottom-right corner.
            for (int c = 0; c <= grid.width; ++c) {
                fillRect(sheet, x0 + c * cell, y0, 1, cell * grid.height, c % 5 == 0 ? blockLine : gridLine);
            }
            for (int r = 0; r <= grid.height; ++r) {
                fillRect(sheet, x0, y0 + r * cell, cell * grid.width + 1, 1, r % 5 == 0 ? blockLine : gridLine);
            }
            for (int r = 0; r < grid.height; ++r) {
                for (int c = 0; c < grid.width; ++c) {
                    // Filled cells start one pixel in and are cell - 1 wide, so grid lines stay
                    // visible. With a cell size of 1 nothing is filled.
                    if (grid.at(c, r)) fillRect(sheet, x0 + c * cell + 1, y0 + r * cell + 1, cell - 1, cell - 1, ink);
                }
            }
            // Two captions under the box, both cut to the box width: the number and title, then
            // the size and id.
            drawLabel(sheet, font, left, tileTop + boxHeight + 2, std::to_string(i + 1) + ". " + level.title, boxWidth,
                      ink);
            drawLabel(sheet, font, left, tileTop + boxHeight + 2 + line,
                      std::to_string(grid.width) + " x " + std::to_string(grid.height) + "  " + level.id, boxWidth,
                      grey);
        }
        // Moves top past this pack's tile rows, matching the height reserved above.
        top += static_cast<int>((packLevels.size() + columns - 1) / columns) * tileHeight;
    }
    return sheet;
}

Image artSheet(const fs::path& resources, const SheetFont& font) {
    std::vector<fs::path> pictures;
    // Collects every .png anywhere under the resources; sorting by path fixes the tile order.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(resources)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") pictures.push_back(entry.path());
    }
    std::sort(pictures.begin(), pictures.end());
    if (pictures.empty()) throw ToolError("no picture in " + resources.string());

    constexpr int columns = 5, boxWidth = 250, boxHeight = 190, margin = 16;
    const int line = font.lineHeight();
    const int tileWidth = boxWidth + margin, tileHeight = boxHeight + 2 * line + margin;
    const int rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    Image sheet(margin + columns * tileWidth, margin + rows * tileHeight, paper);

    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Image picture = readPng(pictures[i]);
        const int left = margin + static_cast<int>(i % columns) * tileWidth;
        const int top = margin + static_cast<int>(i / columns) * tileHeight;
        // A checkerboard of 8-pixel squares behind each picture makes transparent areas visible.
        // The last squares are clipped to the box.
        for (int y = 0; y < boxHeight; y += 8) {
            for (int x = 0; x < boxWidth; x += 8) {
                fillRect(sheet, left + x, top + y, std::min(8, boxWidth - x), std::min(8, boxHeight - y),
                         ((x + y) / 8) % 2 ? 0x9A968FFF : 0xB3AFA8FF);
            }
        }
        // Largest scale that fits the box. A 100 x 50 picture gets min(2.5, 3.8) = 2.5, floored to
        // 2, and is shown at 200 x 100.
        double scale = std::min(static_cast<double>(boxWidth) / picture.width,
                                static_cast<double>(boxHeight) / picture.height);
        // Shrink to fit; enlarge small pictures by whole steps only, at most eight times.
        if (scale >= 1.0) scale = std::min(8.0, std::floor(scale));
        const int width = static_cast<int>(std::lround(picture.width * scale));
        const int height = static_cast<int>(std::lround(picture.height * scale));
        // Centres the scaled picture in its box, using the same rounding drawScaled uses for its
        // size.
        drawScaled(sheet, picture, left + (boxWidth - width) / 2, top + (boxHeight - height) / 2, scale);
        const fs::path path = fs::relative(pictures[i], resources);
        char size[64];
        // %.2g prints two significant digits, for example "x2" or "x0.37".
        std::snprintf(size, sizeof size, "%d x %d, shown x%.2g", picture.width, picture.height, scale);
        drawLabel(sheet, font, left, top + boxHeight + 2, path.filename().string() + "  " + size, boxWidth, ink);
        // The folder path is cut from its start, keeping the part nearest the file.
        drawLabel(sheet, font, left, top + boxHeight + 2 + line, path.parent_path().generic_string(), boxWidth, grey,
                  true);
    }
    return sheet;
}

}  // namespace tools
