#pragma once
// A clue panel: the numbers of the row clues left of the board (one line per row) or of the column
// clues above it (one line per column). The last clue of a line sits nearest the board and the
// others run outward, one interval apart; a satisfied number takes the second colour and shows
// its mark, a copy of the panel's mark animation.

#include "engine/core/records.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/play/clue_tracker.h"

#include <cstdint>
#include <string>

namespace pugi {
class xml_node;
}

class JCFontLibrary;

class gcNumbersPanel {
public:
    enum Orientation : std::int32_t {
        UP = 0,    // the column clues, above the board
        LEFT = 1,  // the row clues, left of the board
    };

    explicit gcNumbersPanel(Orientation orientation) : orientation_(orientation) {}
    gcNumbersPanel(const gcNumbersPanel&) = delete;
    gcNumbersPanel& operator=(const gcNumbersPanel&) = delete;

    // Keeps the board's geometry along the panel (the shift taken off at each block, the cell
    // step, the number of lines and the cells per block), then reads "font", "font_color",
    // "font_cross", "interval" and "shift_first" in this order and the mark animation from the
    // element itself. False for a missing element or at the first missing attribute (the values
    // read before keep their new values).
    bool load(const pugi::xml_node& element, std::int32_t blockShift, std::int32_t step, std::int32_t count,
              std::int32_t blockSize);
    // The upper-left corner of the board's frame.
    void setOrigin(float x, float y) { origin_ = {x, y}; }

    // The mark animation takes its texture and every clue of the lines gets its placed copy.
    void layout(gcClueLines* clues);
    // The font of the library named by the element (none when the library has no such font: then
    // only the marks are drawn).
    void resolveFont(const JCFontLibrary* fonts);
    // The mark animation gives its texture back.
    void releaseResources();

    // The marks of the satisfied clues advance.
    void update(float dt);
    // Every clue's length at its place, centred, in the colour of its state.
    void drawNumbers();
    // The marks of the satisfied clues.
    void drawMarks();

    // Calls visit(clue, x, y) for every clue at its place, line by line, from the clue nearest the
    // board outward.
    template <typename Visit>
    void forEachPlace(Visit&& visit) const;

    Orientation orientation() const { return orientation_; }
    QEL::JC_WFONT* font() const { return font_; }
    const gcClueLines* clues() const { return clues_; }
    std::uint32_t solvedColor() const { return solvedColor_; }
    std::uint32_t color() const { return color_; }
    const std::string& fontName() const { return fontName_; }
    const QEL::G_ANIMATION& markTemplate() const { return markTemplate_; }
    const QEL::JS_VECTOR2& shiftFirst() const { return shiftFirst_; }
    std::int32_t interval() const { return interval_; }
    const QEL::JS_VECTOR2& origin() const { return origin_; }
    std::int32_t blockShift() const { return blockShift_; }
    std::int32_t step() const { return step_; }
    std::int32_t count() const { return count_; }
    std::int32_t blockSize() const { return blockSize_; }

private:
    Orientation orientation_;
    QEL::JC_WFONT* font_ = nullptr;  // of the font library, not owned
    gcClueLines* clues_ = nullptr;   // the tracker's, not owned
    std::uint32_t solvedColor_ = 0xFFFFFFFF;
    std::uint32_t color_ = 0xFFFFCC00;
    std::string fontName_;
    QEL::G_ANIMATION markTemplate_;
    QEL::JS_VECTOR2 shiftFirst_;
    std::int32_t interval_ = 10;
    QEL::JS_VECTOR2 origin_;
    std::int32_t blockShift_ = 0;
    std::int32_t step_ = 0;
    std::int32_t count_ = 0;
    std::int32_t blockSize_ = 0;
};

namespace detail {
// The value truncated toward zero, held to the 32-bit range (NaN gives 0).
std::int64_t gcTruncate(float value);
}  // namespace detail

template <typename Visit>
void gcNumbersPanel::forEachPlace(Visit&& visit) const {
    if (clues_ == nullptr || count_ <= 0) {
        return;
    }
    // Across the lines the place moves by the cell step and jumps the gap at every block; along a
    // line it runs outward from the board. 64 bits: no shipped or malformed number can overflow.
    const bool left = orientation_ == LEFT;
    std::int64_t across = detail::gcTruncate(left ? origin_.y + shiftFirst_.y : origin_.x + shiftFirst_.x);
    const std::int64_t nearest = detail::gcTruncate(left ? origin_.x - shiftFirst_.x : origin_.y - shiftFirst_.y);
    const std::size_t lines = clues_->size();
    for (std::int32_t i = 0; i < count_; ++i) {
        if (blockSize_ != 0 && i % blockSize_ == 0) {
            across -= blockShift_;
        }
        std::int64_t along = nearest;
        if (static_cast<std::size_t>(i) < lines) {
            const gcClueLine& line = (*clues_)[static_cast<std::size_t>(i)];
            for (auto clue = line.rbegin(); clue != line.rend(); ++clue) {
                const float x = static_cast<float>(left ? along : across);
                const float y = static_cast<float>(left ? across : along);
                visit(**clue, x, y);
                along -= interval_;
            }
        }
        across += step_;
    }
}
