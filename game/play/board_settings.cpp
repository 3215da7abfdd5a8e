/*
 * Reads a level's board from its "settings" element and turns it into pixel geometry. load fills
 * the integer pairs, the position, the bonuses value and the three sprites, then replaces the
 * level's own look through readLevelLook, checks the sizes and calls deriveGeometry.
 * deriveGeometry fixes the block counts, the board size, the frame corner and the first cell's
 * corner around the centre position. cellCentre reads those derived fields, so its places mean
 * something only after a load that returned true.
 */
#include "game/play/board_settings.h"

#include "engine/core/text.h"

#include <pugixml.hpp>

#include <limits>

namespace {

// The pair of the attribute into the two fields; a text with fewer than two numbers leaves them.
bool readPair(const pugi::xml_node& node, const char* name, std::int32_t& first, std::int32_t& second) {
    const pugi::xml_attribute attribute = node.attribute(name);
    // A missing attribute fails the read and leaves both fields as they were.
    if (!attribute) {
        return false;
    }
    QEL::JS_INT_PAIR pair{first, second};
    QEL::parseIntPair(attribute.value(), pair);
    first = pair.a;
    second = pair.b;
    return true;
}

// A fresh sprite read from the child; false when there is no such child.
bool readSprite(const pugi::xml_node& node, const char* name, QEL::G_SPRITE& sprite) {
    const pugi::xml_node child = node.child(name);
    if (!child) {
        return false;
    }
    sprite = QEL::G_SPRITE();  // nothing of the previous level's sprite stays
    // The load result is passed on, so a child that is present but fails to load also fails the
    // settings.
    return sprite.load(child);
}

bool fitsInt(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::int32_t earSize(const pugi::xml_node& settings, const char* name) {
    const pugi::xml_attribute size = settings.child(name).attribute("size");
    // A missing child or a missing attribute gives 0, which the header reads as the ambient
    // document's thickness.
    return size ? QEL::readInt(size.value()) : 0;
}

}  // namespace

gcBoardSettings::~gcBoardSettings() = default;

bool gcBoardSettings::load(const pugi::xml_node& settings) {
    if (!settings) {
        return false;
    }
    if (!readPair(settings, "elSize", cellWidth, cellHeight) || !readPair(settings, "grid", columns, rows) ||
        !readPair(settings, "block", blockX, blockY) || !readPair(settings, "shiftBlock", shiftX, shiftY)) {
        return false;
    }
    const pugi::xml_attribute positionText = settings.attribute("position");
    if (!positionText) {
        return false;
    }
    position.parse(positionText.value());
    const pugi::xml_attribute bonusesText = settings.attribute("bonuses");
    if (!bonusesText) {
        return false;
    }
    QEL::parseUnsigned(bonusesText.value(), bonuses);
    if (!readSprite(settings, "block", blockSprite) || !readSprite(settings, "selection_yes", selectionYes) ||
        !readSprite(settings, "selection_no", selectionNo)) {
        return false;
    }
    // Runs before the size check below, so even a load that then fails has already replaced the
    // level's look.
    readLevelLook(settings);
    // Mouse positions are divided by the cell size, and cells are laid out per block.
    if (cellWidth < 1 || cellHeight < 1 || columns < 0 || rows < 0 || blockX < 0 || blockY < 0) {
        return false;
    }
    return deriveGeometry();
}

bool gcBoardSettings::deriveGeometry() {
    // An axis without blocks is one block spanning the grid.
    const std::int64_t cellsX = blockX != 0 ? blockX : columns;
    const std::int64_t cellsY = blockY != 0 ? blockY : rows;
    // Ceiling division: 10 columns in blocks of 5 give 2 blocks, 11 columns give 3.
    blocksAcross = blockX != 0 ? (columns + blockX - 1) / blockX : 1;
    blocksDown = blockY != 0 ? (rows + blockY - 1) / blockY : 1;
    // Each block counts at its full cell count, and a shift is taken at every boundary plus both
    // outer edges: 5 cells of 30, 2 blocks and shiftX -4 give 300 - 3 x (-4) = 312. 64 bits keep
    // the products exact for fitsInt.
    const std::int64_t width = cellsX * cellWidth * blocksAcross - (blocksAcross + 1) * std::int64_t{shiftX};
    const std::int64_t height = cellsY * cellHeight * blocksDown - (blocksDown + 1) * std::int64_t{shiftY};
    if (!fitsInt(width) || !fitsInt(height)) {
        return false;  // no screen holds such a board
    }
    boardWidth = static_cast<std::int32_t>(width);
    boardHeight = static_cast<std::int32_t>(height);
    // The frame is centred on position; the first cell's corner lies one shift inside it, so a
    // negative shift moves it right and down.
    frameLeft = position.x - static_cast<float>(boardWidth) * 0.5f;
    frameTop = position.y - static_cast<float>(boardHeight) * 0.5f;
    originX = frameLeft - static_cast<float>(shiftX);
    originY = frameTop - static_cast<float>(shiftY);
    return true;
}

void gcBoardSettings::readLevelLook(const pugi::xml_node& settings) {
    levelAnimations.clear();
    for (const pugi::xml_node& element : settings.child("animations").children()) {
        if (element.type() == pugi::node_element) {
            // Keyed by the element's "name"; a repeated name resets and reloads the same entry, so
            // the last one wins.
            QEL::G_ANIMATION& animation = levelAnimations[element.attribute("name").value()];
            animation = QEL::G_ANIMATION();
            animation.load(element);
        }
    }
    levelNumbers.reset();
    if (const pugi::xml_node numbers = settings.child("numbers")) {
        // Copied into a document of its own, so it no longer depends on the level's document.
        levelNumbers = std::make_unique<pugi::xml_document>();
        levelNumbers->append_copy(numbers);
    }
    // Reset before the optional read, so a level without "font_selected" keeps nothing of the
    // previous level's style.
    levelSelectedStyle = JCTextStyle();
    if (const pugi::xml_node style = settings.child("font_selected")) {
        levelSelectedStyle.load(style, fonts);
    }
    leftEarSize = earSize(settings, "left_ear");
    upEarSize = earSize(settings, "up_ear");
}

QEL::G_ANIMATION& gcBoardSettings::animation(const std::string& name) {
    const auto own = levelAnimations.find(name);
    return own != levelAnimations.end() ? own->second : animations[name];
}

QEL::JS_VECTOR2 gcBoardSettings::cellCentre(std::int32_t column, std::int32_t row) const {
    // One gap per block boundary before the cell: with blockX 5, column 6 has 1 gap, so with
    // cellWidth 30 and shiftX -4 its x is originX + 6.5 x 30 + 4 = originX + 199.
    const std::int32_t gapsX = blockX != 0 ? column / blockX : 0;
    const std::int32_t gapsY = blockY != 0 ? row / blockY : 0;
    return {originX + (static_cast<float>(column) + 0.5f) * static_cast<float>(cellWidth) -
                static_cast<float>(gapsX) * static_cast<float>(shiftX),
            originY + (static_cast<float>(row) + 0.5f) * static_cast<float>(cellHeight) -
                static_cast<float>(gapsY) * static_cast<float>(shiftY)};
}
