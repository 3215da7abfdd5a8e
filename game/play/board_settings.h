#pragma once
// The geometry of the running level (read from the level's "settings" element) and the assets of
// the puzzle screen that every level shares: the named animations, the effect settings and the
// text style of the selection counter. All pixels are design pixels of the 1024 x 768 screen.

#include "engine/core/property_map.h"
#include "engine/core/records.h"
#include "engine/graphics/font_library.h"
#include "engine/graphics/sprite.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pugi {
class xml_document;
class xml_node;
}

class gcBoardSettings {
public:
    gcBoardSettings() = default;
    gcBoardSettings(const gcBoardSettings&) = delete;
    gcBoardSettings& operator=(const gcBoardSettings&) = delete;

    ~gcBoardSettings();

    // Reads "elSize", "grid", "block", "shiftBlock", "position", "bonuses" and the sprites "block",
    // "selection_yes" and "selection_no", in this order, then derives the geometry. False at the
    // first missing part, for a cell size below 1, for a negative grid or block size and for a board
    // too large for its integer sizes; the fields read before keep their new values.
    // A level drawn for its own cell size may also carry "animations" (replacing the shared ones of
    // the same names), "numbers" (its clue panels, in the form of the numbers document) and
    // "left_ear" and "up_ear" (attribute "size": the thickness of its clue strips) and
    // "font_selected" (the text style of its selection counter, looked up in `fonts`); nothing of
    // these stays from the previous level.
    bool load(const pugi::xml_node& settings);

    // The level's animation of that name, else the shared one; an empty shared one is added under
    // the name when neither exists.
    QEL::G_ANIMATION& animation(const std::string& name);

    // The style the selection counter is printed in: the level's own when it brings one whose font
    // exists, else the shared one.
    const JCTextStyle& selectionStyle() const {
        return levelSelectedStyle.font != nullptr ? levelSelectedStyle : selectedStyle;
    }

    // The centre of the cell at (column, row), with the block gaps.
    QEL::JS_VECTOR2 cellCentre(std::int32_t column, std::int32_t row) const;

    // ------------------------------------------------------------ the level
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t shiftX = 0;  // taken off at every block boundary (negative: a gap)
    std::int32_t shiftY = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t blockX = 0;  // cells per block; 0: the whole axis is one block
    std::int32_t blockY = 0;
    std::int32_t boardWidth = 0;  // the frame around the grid
    std::int32_t boardHeight = 0;
    QEL::JS_VECTOR2 position;  // the centre of the board
    float frameLeft = 0.0f;
    float frameTop = 0.0f;
    float originX = 0.0f;  // the upper-left corner of the first cell
    float originY = 0.0f;
    std::uint32_t bonuses = 0;
    std::int32_t blocksAcross = 0;
    std::int32_t blocksDown = 0;
    QEL::G_SPRITE blockSprite;
    QEL::G_SPRITE selectionYes;  // the mark of a cell selected with 100
    QEL::G_SPRITE selectionNo;   // the mark of a cell selected with 101
    std::map<std::string, QEL::G_ANIMATION> levelAnimations;
    std::unique_ptr<pugi::xml_document> levelNumbers;  // null: the numbers document serves
    std::int32_t leftEarSize = 0;  // 0: the thickness of the ambient document
    std::int32_t upEarSize = 0;
    JCTextStyle levelSelectedStyle;  // no font: the shared style serves

    // ------------------------------------------------------------ the puzzle screen, set up once
    std::map<std::string, QEL::G_ANIMATION> animations;
    JCPropertyMap effects;  // "open_delay", "end_level_time"
    JCTextStyle selectedStyle;
    const JCFontLibrary::FontMap* fonts = nullptr;  // where a level's styles find their fonts; not owned

private:
    // False when the board would not fit the integer sizes.
    bool deriveGeometry();
    void readLevelLook(const pugi::xml_node& settings);
};
