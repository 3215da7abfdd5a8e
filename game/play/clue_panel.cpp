/*
 * Reads a clue panel's font, colours, spacing and mark animation, gives every clue a placed copy
 * of the mark, and draws the numbers and the marks of the satisfied clues. layout and drawNumbers
 * both take their places from forEachPlace, so a mark and its number share one place. load and
 * setOrigin come before layout, and resolveFont before drawNumbers, which draws nothing without a
 * font.
 */
#include "game/play/clue_panel.h"

#include "engine/core/text.h"
#include "engine/graphics/font_library.h"

#include <pugixml.hpp>

#include <cmath>
#include <limits>

std::int64_t detail::gcTruncate(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr float kLow = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    // The float of the 32-bit maximum rounds up to 2^31, which the range cannot hold, so the top
    // clamp uses this value; 3e9 gives 2147483520.
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    if (value <= kLow) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= kHigh) {
        return static_cast<std::int64_t>(kHigh);
    }
    return static_cast<std::int64_t>(value);
}

bool gcNumbersPanel::load(const pugi::xml_node& element, std::int32_t blockShift, std::int32_t step,
                          std::int32_t count, std::int32_t blockSize) {
    // Stored before the element check, so even a failed load changes the geometry.
    blockShift_ = blockShift;
    step_ = step;
    count_ = count;
    blockSize_ = blockSize;
    if (!element) {
        return false;
    }
    const pugi::xml_attribute font = element.attribute("font");
    if (!font) {
        return false;
    }
    fontName_ = font.value();
    const pugi::xml_attribute color = element.attribute("font_color");
    if (!color) {
        return false;
    }
    color_ = QEL::colorFromHex(color.value()).value();
    const pugi::xml_attribute cross = element.attribute("font_cross");
    if (!cross) {
        return false;
    }
    solvedColor_ = QEL::colorFromHex(cross.value()).value();
    const pugi::xml_attribute interval = element.attribute("interval");
    if (!interval) {
        return false;
    }
    interval_ = QEL::readInt(interval.value());
    const pugi::xml_attribute shift = element.attribute("shift_first");
    if (!shift) {
        return false;
    }
    shiftFirst_.parse(shift.value());
    // A fresh animation: nothing of the previous level's mark stays.
    markTemplate_ = QEL::G_ANIMATION();
    markTemplate_.load(element);
    return true;
}

void gcNumbersPanel::layout(gcClueLines* clues) {
    markTemplate_.acquireTexture();
    clues_ = clues;
    forEachPlace([this](gcClueNumber& clue, float x, float y) {
        // Each clue's mark is a fresh copy of the template, moved by its place: the template's own
        // position acts as an offset from the place.
        clue.mark = markTemplate_;
        QEL::JS_VECTOR3& position = clue.mark.transform->position;
        position.x += x;
        position.y += y;
    });
}

void gcNumbersPanel::resolveFont(const JCFontLibrary* fonts) {
    font_ = fonts != nullptr ? fonts->find(fontName_) : nullptr;
}

void gcNumbersPanel::releaseResources() { markTemplate_.releaseTexture(); }

void gcNumbersPanel::update(float dt) {
    if (clues_ == nullptr) {
        return;
    }
    for (gcClueLine& line : *clues_) {
        for (std::unique_ptr<gcClueNumber>& clue : line) {
            // Only the satisfied clues' marks advance, matching what drawMarks shows.
            if (clue->solved) {
                clue->mark.update(dt);
            }
        }
    }
}

void gcNumbersPanel::drawNumbers() {
    if (font_ == nullptr || clues_ == nullptr) {
        return;
    }
    // The anchor is put back afterwards, so other users of the library's font keep their own.
    const std::int32_t anchor = font_->anchor();
    font_->setAnchor(QEL::HS_MID);
    forEachPlace([this](const gcClueNumber& clue, float x, float y) {
        font_->setColor(clue.solved ? solvedColor_ : color_);
        font_->print(x, y, L"%i", clue.length);
    });
    font_->setAnchor(anchor);
}

void gcNumbersPanel::drawMarks() {
    if (clues_ == nullptr) {
        return;
    }
    for (gcClueLine& line : *clues_) {
        for (std::unique_ptr<gcClueNumber>& clue : line) {
            if (clue->solved) {
                clue->mark.draw();
            }
        }
    }
}
