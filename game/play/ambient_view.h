#pragma once
// The frame view of the puzzle screen: everything drawn around and under the cells. The backdrop
// of every block and the ink border around the board, the two clue strips (above the board, and
// left of it turned a quarter turn) with a separator stick at every cell edge, the row and column
// bands that follow the selection, the error panel with one mark per wrong claim, and the level's
// score. It is read again from the gameplay document "ambient" for every level, once the level's
// board settings are known, since all of its geometry follows from them. Main thread only.

#include "engine/core/events.h"
#include "engine/core/records.h"
#include "engine/graphics/font_library.h"
#include "engine/graphics/nine_part.h"
#include "engine/graphics/sprite.h"
#include "game/play/board_events.h"
#include "game/play/board_settings.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class JCPropertyMap;

namespace pugi {
class xml_node;
}

// The block backdrops and the border around the board.
class gcBoardFrame {
public:
    explicit gcBoardFrame(const gcBoardSettings& board) : board(&board) {}
    gcBoardFrame(const gcBoardFrame&) = delete;
    gcBoardFrame& operator=(const gcBoardFrame&) = delete;

    // Never fails: the border's part names when the element exists (a null element leaves the
    // border as it is), the border centred on the board, and the block sprite a copy of the
    // level's "block" sprite anchored at its upper-left corner.
    void load(const pugi::xml_node& border);
    // The block sprite's texture, the border's textures, then the border's size.
    void loadResources();
    void releaseResources();
    // width := max(minimum width, board width + trunc(minimum width / 2)); the same for the height;
    // then the parts are laid out again.
    void sizeBorder();

    // One copy of the block sprite per block, upper-left corner at
    // (left + i (sprite width + shift x), top + j (sprite height + shift y)).
    void drawBlocks();
    void drawBorder() { border.draw(); }

    const gcBoardSettings* board;  // not owned
    QEL::G_SPRITE block;
    QEL::G_SPRITE9 border;
};

// A clue strip along one edge of the board, with its separator sticks. Everything of it hangs on
// its transform: local x runs along the board edge, the strip itself lies above the local origin
// (negative y), and the sticks stand on the edge and reach into the strip.
class gcEarStrip {
public:
    // Background anchored lower-left (6), both sticks bottom-middle (7); all three hang on the
    // strip's transform.
    gcEarStrip();
    gcEarStrip(const gcEarStrip&) = delete;
    gcEarStrip& operator=(const gcEarStrip&) = delete;

    // "background", "stick" and "stickBlock" are read when present. The layout fields are the
    // caller's.
    void load(const pugi::xml_node& element);
    // Width := length, height := thickness, the anchor again, and the texture repeating at its own
    // size (again once the texture is loaded).
    void sizeBackground(float length, float thickness);
    void loadResources();
    void releaseResources();

    // Where separator i (0 .. count) stands along the strip, and whether it is a block stick.
    // Separator 0 and every separator at a block boundary is a block stick, shifted back by the
    // half gap; every later separator moves on by one gap.
    struct Separator {
        float x = 0.0f;
        bool block = false;
    };
    std::vector<Separator> separators() const;

    // The background, then count + 1 separators.
    void draw();

    QEL::JS_TRANSFORM transform;
    float halfGap = 0.0f;
    std::int32_t step = 0;
    std::int32_t count = 0;
    std::int32_t blockEvery = 0;
    float length = 0.0f;     // the background's size, kept for the texture tiling
    float thickness = 0.0f;
    QEL::G_SPRITE background;
    QEL::G_SPRITE stick;
    QEL::G_SPRITE blockStick;
};

// The row and column bands through the selection's last cell.
class gcHighlight : public QEL::gListener {
public:
    // Listens to 15 (shown at the cell), 16 and 10 (hidden) and joins the dispatcher.
    explicit gcHighlight(QEL::gEventManager& events);
    gcHighlight(const gcHighlight&) = delete;
    gcHighlight& operator=(const gcHighlight&) = delete;

    // "vertical", "horisontal" (band texture names) and "shift" are required. The horizontal band
    // becomes board width x cell height starting at the board's left edge, the vertical one cell
    // width x board height starting at its top edge, both tiling their texture. The bands start
    // hidden.
    bool load(const pugi::xml_node& element, const gcBoardSettings& board);
    void loadResources();
    void releaseResources();
    // The horizontal band, then the vertical one, while visible.
    void draw();

    void onSelectionChanged(gcElement* cell, GEElement::Type type);
    void hide() { visible = false; }

    bool visible = false;
    std::int32_t boardWidth = 0;
    std::int32_t boardHeight = 0;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    QEL::JS_INT_PAIR shift;
    QEL::G_SPRITE horizontal;  // anchor middle-left (3)
    QEL::G_SPRITE vertical;    // anchor top-middle (1)
};

// The error panel: one mark per counted wrong claim, each appearing "ping" seconds after the one
// before, and a lock on every slot beyond the level's allowed errors. The controller sets the
// capacity and resets the count.
class gcErrorPanel : public QEL::gListener {
public:
    // Listens to 19 (a wrong claim) and 22 (a run undone) and joins the dispatcher.
    explicit gcErrorPanel(QEL::gEventManager& events);
    // Deletes the marks and the pending bots.
    ~gcErrorPanel();
    gcErrorPanel(const gcErrorPanel&) = delete;
    gcErrorPanel& operator=(const gcErrorPanel&) = delete;

    // "pos", "grid", "interval", "ping" and the children "sprite" and "sprite_lock" are required;
    // "background" is optional.
    bool load(const pugi::xml_node& element);
    // The textures of the mark template, the background and the lock; then the mark size.
    void loadResources();
    void releaseResources();
    // The background and every mark advance; the front pending bot runs.
    void update(float dt);
    // While visible: the background, every mark, then a lock on each slot from the last one down
    // to the capacity.
    void draw();

    // Where a mark's anchor stands in slot k: slots fill row by row, "grid" columns to a row, each
    // one mark size plus the interval on from the one before.
    QEL::JS_VECTOR2 slotPosition(std::int32_t k) const;

    // A wrong claim: while the count is below the capacity, one more mark is scheduled.
    void onClaimWrong(gcElement* cell);
    // A run undone: each of its wrong claims that was counted takes back its mark (the newest
    // pending one, else the newest shown one), and the count falls by one. A claim that was never
    // counted (beyond the capacity, or from before the marks were cleared) takes nothing back.
    void onRunUndone(const gcCellList* cells);
    // The tokens after "errors": "is_visible" with a boolean.
    void onCommand(const std::deque<std::string>& tokens);
    // Deletes every mark and every pending bot (the count is the controller's to reset).
    void clearMarks();

    std::size_t pendingCount() const { return pending.size(); }

    QEL::JS_VECTOR2 pos;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
    float ping = 0.0f;
    QEL::JS_INT_PAIR grid;      // slots per row, rows
    QEL::JS_INT_PAIR interval;  // gap between slots, x and y
    std::int32_t markWidth = 0;
    std::int32_t markHeight = 0;
    QEL::G_ANIMATION sprite;      // the template of one mark
    QEL::G_ANIMATION background;  // optional
    QEL::G_ANIMATION spriteLock;
    std::vector<QEL::G_ANIMATION*> marks;  // owned, oldest first
    QEL::JS_BOT_QUEUE pending;              // owned tick bots; only the front one runs
    bool visible = true;
    bool hasBackground = false;

private:
    static std::int32_t onPingElapsed(std::intptr_t panel);
    void addMark();

    // The wrong claims that were counted and not taken back, in order.
    std::vector<const gcElement*> counted_;
};

// The level's score, printed with a text style.
struct gcScoreText {
    // The element's text style (its font must exist) and "pos" are required; then present.
    bool load(const pugi::xml_node& element, const JCFontLibrary::FontMap* fonts);
    // "%i" of the shown score at the position, with the style's colour and anchor.
    void draw();

    bool present = false;
    std::int32_t shown = 0;
    JCTextStyle style;
    QEL::JS_INT_PAIR pos;
};

class gcAmbientView {
public:
    // The board settings are read, not owned; the highlight and the error panel listen to the
    // dispatcher's board events.
    gcAmbientView(const gcBoardSettings& board, QEL::gEventManager& events);
    gcAmbientView(const gcAmbientView&) = delete;
    gcAmbientView& operator=(const gcAmbientView&) = delete;

    // Once per level, after the board settings: the gameplay map's "ambient" names the document
    // (a missing key or document is the fatal load error "gameplay.ambient"). The score's style
    // looks its font up in the fonts given. False at the first part that is missing.
    bool load(const JCPropertyMap& gameplay, const JCFontLibrary::FontMap* fonts);
    // The same on the document's root element (border, strips, highlight, error panel, score).
    bool loadElement(const pugi::xml_node& root, const JCFontLibrary::FontMap* fonts);
    void loadResources();
    void releaseResources();
    // One frame of a running level (the engine's frame time).
    void update();

    // The drawing order around the board's own: blocks, the up strip and the left strip, the
    // highlight; then the cells; then the overlay (border, error panel, score).
    void drawBlocks() { blockFrame.drawBlocks(); }
    void drawStrips();
    void drawHighlight() { highlight.draw(); }
    void drawOverlay();

    // The tokens after "gameplay" and "ambient": "errors" hands the rest to the error panel; any
    // other first token does nothing.
    void onCommand(const std::deque<std::string>& tokens);

    const gcBoardSettings* board;  // not owned
    gcBoardFrame blockFrame;
    gcEarStrip leftEar;
    gcEarStrip upEar;
    gcHighlight highlight;
    gcErrorPanel errorPanel;
    gcScoreText score;
};
