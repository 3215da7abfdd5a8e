/*
 * Compiles a pack's text sources into the game's XML. parseLevelSource reads a level's keys and
 * its '#'/'.' grid, and parseBoardLayout reads board.xml into a settings template, block geometry,
 * a screen area and looks ordered from largest cell to smallest. checkLevel and levelXml both call
 * chooseBoard to pick the first look whose board and clue strips fit the area. checkLevel also
 * demands that row and column logic reach exactly the drawn picture. Tutorial steps are validated
 * against the level's grid by parseTutorialStep and written by tutorialStepXml, and both paths
 * share fillTemplate and escapeXml.
 */
#include "tools/levels/level_compiler.h"

#include "tools/common/files.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace tools {

namespace {

// Gives "<stem>.txt:<line>: <message>", e.g. ("intro", 4, "no title") gives "intro.txt:4: no
// title"; tutorial steps pass their step name as the stem.
std::string lineError(const std::string& stem, int lineNumber, const std::string& message) {
    return stem + ".txt:" + std::to_string(lineNumber) + ": " + message;
}

// Any other character, even a space, makes the line a key line, so "#. #" is not a grid row.
bool isGridRow(std::string_view line) {
    return !line.empty() && line.find_first_not_of("#.") == std::string_view::npos;
}

// A missing attribute yields an empty value, so sscanf finds nothing and the pair is refused; any
// text after the two numbers is ignored.
bool readPair(const pugi::xml_node& node, const char* name, float& a, float& b) {
    const char* text = node.attribute(name).value();
    return std::sscanf(text, "%f %f", &a, &b) == 2;
}

// as_int(0) turns a missing or non-numeric attribute into 0, so both cases fail the same
// positivity check.
int readPositive(const pugi::xml_node& node, const char* name) {
    const int value = node.attribute(name).as_int(0);
    if (value <= 0) throw ToolError(std::string("board layout: attribute \"") + name + "\" must be positive");
    return value;
}

// Both numbers are read as floats and truncated toward zero, e.g. "10.7 -2.5" gives 10 and -2;
// there is no sign check, so negative shifts pass.
void readIntPair(const pugi::xml_node& node, const char* name, int& a, int& b) {
    float x = 0, y = 0;
    if (!readPair(node, name, x, y)) {
        throw ToolError(std::string("board layout: attribute \"") + name + "\" needs two numbers");
    }
    a = static_cast<int>(x);
    b = static_cast<int>(y);
}

// %g keeps up to six significant digits and drops trailing zeros, e.g. 12.5 gives "12.5" and 40
// gives "40".
std::string formatNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

// Key lines must all come before the grid: once one row has been read, any non-row line throws.
// The first row fixes the width, and rows are appended top to bottom, each left to right, with
// true for '#'.
LevelSource parseLevelSource(std::string_view text, const std::string& stem) {
    LevelSource level;
    level.stem = stem;
    forEachSourceLine(text, [&](int lineNumber, std::string_view line) {
        if (isGridRow(line)) {
            const int width = static_cast<int>(line.size());
            // The first row skips this check because the height is still 0, and it sets the width
            // that every later row must match.
            if (level.grid.height > 0 && width != level.grid.width) {
                throw ToolError(lineError(stem, lineNumber, "row of " + std::to_string(width) +
                                                                " cells in a grid " +
                                                                std::to_string(level.grid.width) + " wide"));
            }
            level.grid.width = width;
            ++level.grid.height;
            for (char cell : line) level.grid.cells.push_back(cell == '#');
            return;
        }
        if (level.grid.height > 0) throw ToolError(lineError(stem, lineNumber, "text after the grid"));
        std::string key, value;
        if (!splitKeyValue(line, key, value)) {
            throw ToolError(lineError(stem, lineNumber, "expected \"key = value\" or a grid row of '#' and '.'"));
        }
        if (key == "title") {
            level.title = value;
        } else if (key == "bonuses") {
            char* end = nullptr;
            // The empty check is needed because strtol on "" leaves end at the terminating '\0',
            // which would pass as 0; "3x" stops at 'x' and negative counts are refused, so -1 can
            // only come from the key being absent.
            const long count = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || count < 0) {
                throw ToolError(lineError(stem, lineNumber, "bonuses must be a number of cells"));
            }
            level.bonuses = static_cast<int>(count);
        } else {
            throw ToolError(lineError(stem, lineNumber, "unknown key \"" + key + "\""));
        }
    });
    // A level needs both a title line and at least one grid row.
    if (level.title.empty()) throw ToolError(stem + ".txt: no title");
    if (level.grid.height == 0) throw ToolError(stem + ".txt: no grid");
    return level;
}

// The document element must have "settings" and "layout" children. The settings need "elSize" to
// be exactly the cell placeholder and need the three child elements. They must not carry the
// attributes levelXml writes per level. Looks are kept in document order with strictly shrinking
// cells, which is what lets chooseBoard try the largest first.
BoardLayout parseBoardLayout(std::string_view xml) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) throw ToolError("board layout: not a valid XML document");
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node settings = root.child("settings");
    const pugi::xml_node area = root.child("layout");
    if (!settings || !area) throw ToolError("board layout: needs a \"settings\" and a \"layout\" element");

    BoardLayout layout;
    // A missing "block" or "shiftBlock" throws inside readIntPair; only the block sizes are then
    // required to be positive.
    readIntPair(settings, "block", layout.blockX, layout.blockY);
    readIntPair(settings, "shiftBlock", layout.shiftX, layout.shiftY);
    if (layout.blockX <= 0 || layout.blockY <= 0) throw ToolError("board layout: block sizes must be positive");
    if (std::string_view(settings.attribute("elSize").value()) != "{cell} {cell}") {
        throw ToolError("board layout: \"elSize\" is \"{cell} {cell}\", the size of each look");
    }
    for (const char* child : {"block", "selection_yes", "selection_no"}) {
        if (!settings.child(child)) throw ToolError(std::string("board layout: settings lack \"") + child + "\"");
    }
    // levelXml writes grid, position and bonuses itself from each level's grid, placement and
    // bonus count.
    for (const char* levelOwned : {"grid", "position", "bonuses"}) {
        if (settings.attribute(levelOwned)) {
            throw ToolError(std::string("board layout: \"") + levelOwned + "\" belongs to each level");
        }
    }
    std::ostringstream copy;
    // format_raw stores the element on one line with its {placeholders} intact; levelXml fills
    // them per look and parses the result again.
    settings.print(copy, "  ", pugi::format_raw);
    layout.settingsXml = copy.str();

    float left = 0, top = 0, right = 0, bottom = 0;
    // The area must hold four numbers with right > left and bottom > top; otherwise it throws.
    if (std::sscanf(area.attribute("area").value(), "%f %f %f %f", &left, &top, &right, &bottom) != 4 ||
        right <= left || bottom <= top) {
        throw ToolError("board layout: \"area\" needs left top right bottom");
    }
    layout.areaLeft = left;
    layout.areaTop = top;
    layout.areaRight = right;
    layout.areaBottom = bottom;
    // checkLevel rejects grids wider or taller than max_grid.
    readIntPair(area, "max_grid", layout.maxColumns, layout.maxRows);

    for (const pugi::xml_node& element : root.children("look")) {
        BoardLook look;
        look.cell = readPositive(element, "cell");
        look.font = element.attribute("font").value();
        if (look.font.empty()) throw ToolError("board layout: a look needs a \"font\"");
        look.rowInterval = readPositive(element, "row_interval");
        look.columnInterval = readPositive(element, "column_interval");
        look.rowMargin = readPositive(element, "row_margin");
        look.columnMargin = readPositive(element, "column_margin");
        look.markDrop = readPositive(element, "mark_drop");
        look.stripEnd = readPositive(element, "strip_end");
        // Equal cell sizes are refused as well, so each look is strictly smaller than the one
        // before it.
        if (!layout.looks.empty() && look.cell >= layout.looks.back().cell) {
            throw ToolError("board layout: looks go from the largest cell to the smallest");
        }
        layout.looks.push_back(look);
    }
    if (layout.looks.empty()) throw ToolError("board layout: no look");
    return layout;
}

// Computes the frame, the clue strips and the board's centre for one look and reports whether
// strips plus frame fit the area. The values are filled in even when they do not fit, and
// chooseBoard reads only fits.
BoardPlacement placeBoard(const BoardLayout& layout, const BoardLook& look, int columns, int rows, int rowClues,
                          int columnClues) {
    // The frame covers whole blocks; a shift of -g leaves g pixels around and between blocks.
    const int blocksAcross = (columns + layout.blockX - 1) / layout.blockX;
    const int blocksDown = (rows + layout.blockY - 1) / layout.blockY;
    BoardPlacement placement;
    placement.look = &look;
    // Example: blockX 5, cell 40, 12 columns, shiftX -2 gives blocksAcross (12+4)/5 = 3 and width
    // 5*40*3 - 4*(-2) = 608.
    placement.width = layout.blockX * look.cell * blocksAcross - (blocksAcross + 1) * layout.shiftX;
    placement.height = layout.blockY * look.cell * blocksDown - (blocksDown + 1) * layout.shiftY;
    // A line with no clues is sized like one with one number, e.g. margin 10, interval 20, 3
    // clues, end 15 gives 10 + 2*20 + 15 = 65.
    placement.leftStrip = look.rowMargin + (std::max(rowClues, 1) - 1) * look.rowInterval + look.stripEnd;
    placement.upStrip = look.columnMargin + (std::max(columnClues, 1) - 1) * look.columnInterval + look.stripEnd;
    const float totalWidth = static_cast<float>(placement.leftStrip + placement.width);
    const float totalHeight = static_cast<float>(placement.upStrip + placement.height);
    placement.fits = totalWidth <= layout.areaRight - layout.areaLeft && totalHeight <= layout.areaBottom - layout.areaTop;
    // The strips sit left of and above the board, and the strip plus frame are centred together on
    // a whole pixel. Example: area 0..1024 with total 65 + 608 = 673 gives floor(175.5) = 175, so
    // the frame starts at 240 and x = 240 + 304 = 544.
    const float left = std::floor((layout.areaLeft + layout.areaRight - totalWidth) * 0.5f) +
                       static_cast<float>(placement.leftStrip);
    const float top = std::floor((layout.areaTop + layout.areaBottom - totalHeight) * 0.5f) +
                      static_cast<float>(placement.upStrip);
    placement.x = left + static_cast<float>(placement.width) * 0.5f;
    placement.y = top + static_cast<float>(placement.height) * 0.5f;
    return placement;
}

namespace {

// Returns the length of the longest clue list, or 0 for no lines.
int mostClues(const std::vector<LineClue>& lines) {
    std::size_t most = 0;
    for (const LineClue& line : lines) most = std::max(most, line.size());
    return static_cast<int>(most);
}

}  // namespace

// Clue counts are taken once from the grid and each look is tried in stored order, so the first
// fit is the largest cell that fits.
BoardPlacement chooseBoard(const BoardLayout& layout, const LevelSource& level) {
    const int mostInARow = mostClues(rowClues(level.grid));
    const int mostInAColumn = mostClues(columnClues(level.grid));
    for (const BoardLook& look : layout.looks) {
        const BoardPlacement placement =
            placeBoard(layout, look, level.grid.width, level.grid.height, mostInARow, mostInAColumn);
        if (placement.fits) return placement;
    }
    throw ToolError(level.stem + ": the board and its clues do not fit the screen area");
}

// An explicit count, 0 included, wins. Otherwise one bonus per twenty filled cells, at least one,
// e.g. 45 filled gives 2 and 19 gives 1.
int bonusCount(const LevelSource& level) {
    if (level.bonuses >= 0) return level.bonuses;
    const auto filled = std::count(level.grid.cells.begin(), level.grid.cells.end(), true);
    return std::max(1, static_cast<int>(filled / 20));
}

// Checks run in order: size against max_grid, fit in the area, at least one filled cell, bonuses
// not above filled cells, then line solving.
void checkLevel(const LevelSource& level, const BoardLayout& layout) {
    const PictureGrid& grid = level.grid;
    const std::string name = level.stem + ": ";
    if (grid.width > layout.maxColumns || grid.height > layout.maxRows) {
        throw ToolError(name + "grid " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                        " is larger than " + std::to_string(layout.maxColumns) + " x " +
                        std::to_string(layout.maxRows));
    }
    // Called only so that it throws when no look fits; the placement is discarded.
    chooseBoard(layout, level);
    const auto filled = std::count(grid.cells.begin(), grid.cells.end(), true);
    if (filled == 0) throw ToolError(name + "the picture has no filled cell");
    if (bonusCount(level) > filled) throw ToolError(name + "more bonus cells than filled cells");

    // When solving stops short, the cells left unknown are counted for the message.
    const LineSolveResult solved = solveByLines(rowClues(grid), columnClues(grid));
    if (!solved.complete()) {
        int unknown = 0;
        for (CellState cell : solved.cells) unknown += cell == CellState::unknown;
        throw ToolError(name + "row and column logic cannot solve the grid (" + std::to_string(unknown) +
                        " cells stay open); it needs guessing or has more than one solution");
    }
    // Even a complete solution is compared cell by cell with the drawn picture, and any cell whose
    // filled state differs rejects the level.
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        if ((solved.cells[i] == CellState::filled) != grid.cells[i]) {
            throw ToolError(name + "the solver reached a different picture");
        }
    }
}

// Fills the settings template for the chosen look. Any placeholder in board.xml outside these
// eight names makes fillTemplate throw. Only the font is escaped, since the other values are
// digits. Example: cell 25 gives half_cell "12.5".
std::string levelXml(const LevelSource& level, const BoardLayout& layout) {
    const BoardPlacement placement = chooseBoard(layout, level);
    const BoardLook& look = *placement.look;
    const std::string filled = fillTemplate(layout.settingsXml, {{"cell", std::to_string(look.cell)},
                                                                 {"half_cell", formatNumber(static_cast<float>(look.cell) * 0.5f)},
                                                                 {"font", escapeXml(look.font)},
                                                                 {"row_interval", std::to_string(look.rowInterval)},
                                                                 {"column_interval", std::to_string(look.columnInterval)},
                                                                 {"row_margin", std::to_string(look.rowMargin)},
                                                                 {"column_margin", std::to_string(look.columnMargin)},
                                                                 {"mark_drop", std::to_string(look.markDrop)}});
    pugi::xml_document settings;
    settings.load_string(filled.c_str());
    pugi::xml_node source = settings.document_element();

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("level");
    pugi::xml_node target = root.append_child("settings");
    // Attributes in the order the game reads them.
    target.append_attribute("elSize") = source.attribute("elSize").value();
    target.append_attribute("grid") =
        (std::to_string(level.grid.width) + " " + std::to_string(level.grid.height)).c_str();
    // Of the template's attributes only elSize, block and shiftBlock are carried over; its child
    // elements follow in full.
    target.append_attribute("block") = source.attribute("block").value();
    target.append_attribute("shiftBlock") = source.attribute("shiftBlock").value();
    // position is the frame's centre from placeBoard.
    target.append_attribute("position") = (formatNumber(placement.x) + " " + formatNumber(placement.y)).c_str();
    target.append_attribute("bonuses") = bonusCount(level);
    for (pugi::xml_node child : source.children()) target.append_copy(child);
    target.append_child("left_ear").append_attribute("size") = placement.leftStrip;
    target.append_child("up_ear").append_attribute("size") = placement.upStrip;

    // Each grid row is preceded by a comment counting rows from 1, then one element per cell left
    // to right: type 100 for filled, 101 for empty.
    pugi::xml_node elements = root.append_child("gElements");
    for (int row = 0; row < level.grid.height; ++row) {
        elements.append_child(pugi::node_comment)
            .set_value((" row " + std::to_string(row + 1) + " ").c_str());
        for (int column = 0; column < level.grid.width; ++column) {
            elements.append_child("e").append_attribute("type") = level.grid.at(column, row) ? 100 : 101;
        }
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

namespace {

// "column row" pairs joined by "|"; each must lie in the grid and be filled (or, to cross, empty).
void parseCells(const std::string& value, const std::string& name, int lineNumber, const PictureGrid& grid,
                bool filled, std::vector<std::pair<int, int>>& cells) {
    // The loop also runs with at equal to the length, so an empty value or a trailing "|" yields
    // an empty pair that throws. Example: "3 4|0 1" reads "3 4", then "0 1", then at becomes 8 and
    // the loop ends.
    std::size_t at = 0;
    while (at <= value.size()) {
        const std::size_t bar = std::min(value.find('|', at), value.size());
        int column = -1, row = -1;
        char extra = 0;
        const std::string pair = value.substr(at, bar - at);
        // Exactly two numbers must match: trailing text such as "3 4 x" lets %c match too and is
        // refused, while surrounding spaces are allowed.
        if (std::sscanf(pair.c_str(), "%d %d %c", &column, &row, &extra) != 2) {
            throw ToolError(lineError(name, lineNumber, "cells are \"column row\" pairs joined by \"|\""));
        }
        if (column < 0 || row < 0 || column >= grid.width || row >= grid.height) {
            throw ToolError(lineError(name, lineNumber, "cell " + pair + " lies outside the grid"));
        }
        // Cells to open must be filled in the picture and cells to cross must be empty; repeated
        // pairs are kept as they are.
        if (grid.at(column, row) != filled) {
            throw ToolError(lineError(name, lineNumber,
                                      "cell " + pair + (filled ? " is empty in the picture" : " is filled in the picture")));
        }
        cells.emplace_back(column, row);
        at = bar + 1;
    }
}

// One indented message element per command, each escaped into its attribute; no commands give an
// empty string.
std::string messagesXml(const std::vector<std::string>& commands) {
    std::string xml;
    for (const std::string& command : commands) {
        xml += "    <message value=\"" + escapeXml(command) + "\"/>\n";
    }
    return xml;
}

}  // namespace

// Single-valued keys (text, key, action, button, picture) keep their last line, while cells,
// crosses, start and end accumulate in order. Crossed cells are held apart and appended after
// every filled cell once all lines are read.
TutorialStep parseTutorialStep(std::string_view text, const std::string& name, const PictureGrid& grid) {
    if (name.empty() || name.find_first_of("_. ") != std::string::npos) {
        throw ToolError(name + ".txt: tutorial step names hold no \"_\", \".\" or space");
    }
    TutorialStep step;
    step.name = name;
    std::vector<std::pair<int, int>> crosses;
    forEachSourceLine(text, [&](int lineNumber, std::string_view line) {
        std::string key, value;
        if (!splitKeyValue(line, key, value)) throw ToolError(lineError(name, lineNumber, "expected \"key = value\""));
        if (key == "text") {
            step.text = value;
        } else if (key == "key") {
            if (value.empty() || value.find_first_of(" <>&\"'") != std::string::npos) {
                throw ToolError(lineError(name, lineNumber, "a text key holds no space and no XML character"));
            }
            step.textKey = value;
        } else if (key == "cells" || key == "crosses") {
            step.hasCells = true;
            parseCells(value, name, lineNumber, grid, key == "cells", key == "cells" ? step.cells : crosses);
        } else if (key == "action") {
            static const char* const actions[] = {"level_did_complete", "use_reset", "use_hint", "use_store",
                                                  "close_store"};
            // Besides the fixed list, any "buy::" command with a non-empty item is accepted, so
            // "buy::" alone is refused.
            const bool known = std::find(std::begin(actions), std::end(actions), value) != std::end(actions) ||
                               (value.rfind("buy::", 0) == 0 && value.size() > 5);
            if (!known) throw ToolError(lineError(name, lineNumber, "unknown action \"" + value + "\""));
            step.action = value;
        } else if (key == "button") {
            if (value != "next" && value != "start_game") {
                throw ToolError(lineError(name, lineNumber, "button is \"next\" or \"start_game\""));
            }
            step.button = value;
        } else if (key == "picture") {
            // The name is placed into a texture path in tutorialStepXml.
            if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
                throw ToolError(lineError(name, lineNumber, "a picture is named by lower-case letters, digits and \"_\""));
            }
            step.picture = value;
        } else if (key == "start" || key == "end") {
            if (value.empty()) throw ToolError(lineError(name, lineNumber, "no command"));
            (key == "start" ? step.start : step.end).push_back(value);
        } else {
            throw ToolError(lineError(name, lineNumber, "unknown key \"" + key + "\""));
        }
    });
    step.cells.insert(step.cells.end(), crosses.begin(), crosses.end());
    // Exactly one of text and key is required: both empty or both given throws.
    if (step.text.empty() == step.textKey.empty()) throw ToolError(name + ".txt: give a text or a key, not both");
    // A step must give the player a way on: cells to open or cross, an action, or a button.
    if (!step.hasCells && step.action.empty() && step.button.empty()) {
        throw ToolError(name + ".txt: the step needs cells, an action or a button to go on");
    }
    return step;
}

namespace {

// Steps stand above the board and its bars. The step that leaves the tutorial shows with the won
// lesson's finish window (layer 50, which takes every press below it), so it stands above that
// window and below the trophy announcements (60) and the fade (100).
constexpr const char* kStepLayer = "30";
constexpr const char* kLeavingStepLayer = "55";

}  // namespace

std::string tutorialStepXml(const TutorialStep& step, const std::string& windowName, const std::string& textKey,
                            std::string_view stepTemplate) {
    std::string finish;
    // A step waits for play when it has cells or an action; only then is a finish block written,
    // holding the cells, the action or both.
    const bool waitsForPlay = step.hasCells || !step.action.empty();
    if (waitsForPlay) {
        finish = "  <finish>\n";
        if (step.hasCells) {
            std::string cells;
            // Cells are joined as parseCells reads them, e.g. (3,4),(0,1) gives "3 4|0 1".
            for (const auto& [column, row] : step.cells) {
                if (!cells.empty()) cells += "|";
                cells += std::to_string(column) + " " + std::to_string(row);
            }
            finish += "    <elements value=\"" + cells + "\"/>\n";
        }
        if (!step.action.empty()) finish += "    <action value=\"" + escapeXml(step.action) + "\"/>\n";
        finish += "  </finish>\n";
    }
    // The template's button widget has ID 3; only the key that names it makes it work.
    std::string settings;
    if (step.button == "next") settings = "    <param key=\"button_next\" value=\"3\"/>\n";
    if (step.button == "start_game") settings = "    <param key=\"button_start_game\" value=\"3\"/>\n";
    // A step read only while the board waits: moves made meanwhile would go unjudged.
    std::vector<std::string> start{std::string("gameplay::process::is_block::") + (waitsForPlay ? "false" : "true")};
    // The step's own start commands come after the board lock command, in file order.
    start.insert(start.end(), step.start.begin(), step.start.end());
    std::string picture;
    if (!step.picture.empty()) {
        picture = "    <IMAGE ID=\"6\" TEXTURE=\"data/share/image/tutorial " + step.picture +
                  ".png\" HOT_SPOT=\"HS_MID\" POSITION=\"-318 0\">\n"
                  "      <ANIMATION frames=\"1\" grid=\"1 1\" fps=\"1\"/>\n    </IMAGE>\n";
    }
    // The placeholder values are written straight into the window; only the window name, text key
    // and action pass through escapeXml.
    return fillTemplate(stepTemplate, {{"name", escapeXml(windowName)},
                                       {"text", escapeXml(textKey)},
                                       {"finish", finish},
                                       {"button_visible", step.button.empty() ? "0" : "1"},
                                       {"button_text", step.button == "start_game" ? "tutorial_play" : "tutorial_next"},
                                       {"button_texture", step.button == "start_game" ? "button_small_default" : "button_small"},
                                       {"settings", settings},
                                       {"messages_start", messagesXml(start)},
                                       {"messages_end", messagesXml(step.end)},
                                       {"picture", picture},
                                       {"text_x", step.picture.empty() ? "-50" : "8"},
                                       {"layer", step.button == "start_game" ? kLeavingStepLayer : kStepLayer}});
}

// Replaces the five XML special characters and copies every other byte unchanged, e.g. a<"b">
// gives a&lt;&quot;b&quot;&gt;.
std::string escapeXml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// Copies the text and replaces each valid {name} with its value. An inserted value is not scanned
// again, so a "{x}" inside it stays literal. Example: "a{cell}b" with cell 40 gives "a40b".
std::string fillTemplate(std::string_view text, const std::map<std::string, std::string>& values) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open);
        // An opening brace with no closing brace after it ends the scan, and the rest is copied as
        // it stands.
        if (close == std::string_view::npos) break;
        const std::string name(text.substr(open + 1, close - open - 1));
        // A brace whose contents are not a lower-case name is copied literally and scanning
        // resumes just after it. Example: in "{ {cell}" the first brace is kept and "{cell}" is
        // still replaced.
        if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789") != std::string::npos) {
            out.append(text.substr(at, open + 1 - at));
            at = open + 1;
            continue;
        }
        const auto value = values.find(name);
        // A valid name missing from the values throws rather than being left in the output.
        if (value == values.end()) throw ToolError("template placeholder {" + name + "} has no value");
        out.append(text.substr(at, open - at));
        out += value->second;
        at = close + 1;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace tools
