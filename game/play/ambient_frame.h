#pragma once
// The frame view as the puzzle screen's frame: the view around the board reads its document from
// the gameplay map's "ambient" at every level load; the controller drives its error panel and its
// score through the frame's operations.

#include "engine/graphics/font_library.h"
#include "game/play/ambient_view.h"
#include "game/play/gameplay_links.h"

class gcAmbientFrame : public gcGameplayFrame {
public:
    // Made while the controller is built (before it joins the dispatcher), so its error panel
    // hears a claim before the controller does. The map and the fonts are read, not owned.
    gcAmbientFrame(const gcBoardSettings& board, QEL::gEventManager& events, const JCPropertyMap& gameplay,
                   const JCFontLibrary::FontMap* fonts)
        : view(board, events), gameplay_(gameplay), fonts_(fonts) {}

    bool load(const gcBoardSettings&) override { return view.load(gameplay_, fonts_); }
    void update() override { view.update(); }
    void drawBlocks() override { view.drawBlocks(); }
    void drawStrips() override { view.drawStrips(); }
    void drawHighlight() override { view.drawHighlight(); }
    void drawOverlay() override { view.drawOverlay(); }
    void loadResources() override { view.loadResources(); }
    void releaseResources() override { view.releaseResources(); }
    void onCommand(const std::deque<std::string>& tokens) override { view.onCommand(tokens); }
    void setErrorCapacity(std::int32_t capacity) override { view.errorPanel.capacity = capacity; }
    void clearErrorMarks() override { view.errorPanel.clearMarks(); }
    void setErrorCount(std::int32_t count) override { view.errorPanel.count = count; }
    std::int32_t shownScore() const override { return view.score.shown; }
    void setShownScore(std::int32_t score) override { view.score.shown = score; }

    gcAmbientView view;

private:
    const JCPropertyMap& gameplay_;
    const JCFontLibrary::FontMap* fonts_;
};
