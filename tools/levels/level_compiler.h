#pragma once
// Turns the text grids of a pack ('#' filled, '.' empty) into the game's level files and the
// pack folder around them: one level XML per grid, the pack card (main/pack.xml) and the grid
// of level cards (main/pages.xml), plus the names that go into strings.xml.

#include "tools/levels/line_solver.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

// One level as written in assets: "title = ..." and optional "bonuses = n" lines, then the
// grid rows. Lines starting with ';' are comments.
struct LevelSource {
    std::string stem;     // the file name without ".txt"; the level id is "<pack>.<stem>"
    std::string title;    // the picture's name, stored in strings.xml under the level id
    int bonuses = -1;     // bonus cells; -1 picks one per twenty filled cells (at least one)
    PictureGrid grid;
};

LevelSource parseLevelSource(std::string_view text, const std::string& stem);

// One size of the board: its cells and the clue panels drawn for them.
struct BoardLook {
    int cell = 0;
    std::string font;                        // the numbers font of the clues
    int rowInterval = 0, columnInterval = 0;  // between two numbers of a line
    int rowMargin = 0, columnMargin = 0;      // from the board's edge to the nearest number
    int markDrop = 0;                         // the satisfied mark under a number's centre
    int stripEnd = 0;                         // room of a strip beyond its outermost number
};

// The geometry of the levels (assets/levels/board.xml): the "settings" template with the blocks,
// sprites and clue panels, the screen area in which each board and its clue strips are centred,
// and the looks, largest cell first.
struct BoardLayout {
    std::string settingsXml;  // the "settings" element of board.xml, its {placeholders} unfilled
    int blockX = 0, blockY = 0;
    int shiftX = 0, shiftY = 0;
    float areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
    int maxColumns = 0, maxRows = 0;
    std::vector<BoardLook> looks;
};

BoardLayout parseBoardLayout(std::string_view xml);

struct BoardPlacement {
    const BoardLook* look = nullptr;
    int width = 0, height = 0;      // the frame around the grid
    float x = 0, y = 0;             // its centre
    int leftStrip = 0, upStrip = 0;  // thickness of the clue strips
    bool fits = false;              // board and strips lie inside the area
};

// The board of a grid in a look as the game lays it out, with strips for the given numbers of
// clues in its longest row and column, centred with them in the area on whole pixels.
BoardPlacement placeBoard(const BoardLayout& layout, const BoardLook& look, int columns, int rows, int rowClues,
                          int columnClues);

// The placement in the largest look that fits the area; throws ToolError naming the level when
// none does.
BoardPlacement chooseBoard(const BoardLayout& layout, const LevelSource& level);

// Throws ToolError naming the level when the grid is too large, does not fit the area with its
// clues, has no filled cell, or cannot be solved by row and column logic alone.
void checkLevel(const LevelSource& level, const BoardLayout& layout);

int bonusCount(const LevelSource& level);

std::string levelXml(const LevelSource& level, const BoardLayout& layout);

// One step of a tutorial level, written as "key = value" lines in
// <pack source>/tutorial/<level stem>/<step>.txt and compiled into the step's window file:
//   text    = what the note says ("\n" breaks a line)
//   key     = instead of text: the strings.xml key of what the note says (assets/strings)
//   cells   = cells the player must open to go on: "column row" pairs joined by "|", from 0
//   crosses = empty cells the player must cross to go on, written as cells are
//   action  = what the player must do instead: level_did_complete, use_reset, use_hint,
//             use_store, close_store or buy::<item>
//   button  = next (go on when pressed) or start_game (leave the tutorial for the first level)
//   picture = a picture of data/share/image/tutorial shown at the note's left (name only)
//   start   = a command sent when the step shows (any number, in order)
//   end     = a command sent when the step hides (any number, in order)
// A step that waits only for its button locks the board while it shows; any other frees it.
struct TutorialStep {
    std::string name;  // the step file's name without ".txt"; holds no "_" and no "."
    std::string text;
    std::string textKey;
    std::vector<std::pair<int, int>> cells;  // the awaited cells: filled ones, then crossed ones
    bool hasCells = false;
    std::string action;
    std::string button;
    std::string picture;
    std::vector<std::string> start;
    std::vector<std::string> end;
};

// Throws ToolError when a key is unknown, a value malformed, a cell lies outside the grid, a
// cell to fill is empty or a cell to cross is filled in the picture, or the step gives the player
// no way to go on.
TutorialStep parseTutorialStep(std::string_view text, const std::string& name, const PictureGrid& grid);

// The step's window description from the template. Its placeholders: {name} (the window name),
// {text} (the strings.xml key of the note), {finish} (the awaited cells and action),
// {button_visible} ("1" when the step has a button), {button_text} (the button label's key),
// {button_texture} (the button's picture: "button_small_default" for the Play that leaves the
// tutorial, the default where it stands beside a lesson's finish card, else "button_small"),
// {settings} (the key that gives the button, ID 3, its meaning), {messages_start} and
// {messages_end} (the commands), {picture} (the picture's IMAGE, ID 6, or nothing) and {text_x}
// (the note text's x, moved right of a picture).
std::string tutorialStepXml(const TutorialStep& step, const std::string& windowName, const std::string& textKey,
                            std::string_view stepTemplate);

// "{name}" placeholders of a template replaced by the given texts (already escaped where they
// are XML text); a placeholder without a value throws.
std::string fillTemplate(std::string_view text, const std::map<std::string, std::string>& values);

std::string escapeXml(std::string_view text);

}  // namespace tools
