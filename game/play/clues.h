#pragma once
// The clues of the board: the tracker and its two panels behind the board's clue interface. The
// panels read the gameplay "numbers" document at every level load and draw beside the board;
// the tracker hears the claims and undos before the board does.

#include "engine/core/events.h"
#include "game/play/clue_panel.h"
#include "game/play/clue_tracker.h"
#include "game/play/process.h"

#include <cstdint>
#include <vector>

namespace pugi {
class xml_node;
}

class JCFontLibrary;
class JCPropertyMap;

class gcClues : public gcBoardClues {
public:
    // The gameplay map names the "numbers" document; the font library gives the panels their
    // fonts. Neither is owned; both may be null (no map: the document is missing; no library: no
    // numbers are drawn).
    gcClues(QEL::gEventManager& events, const JCPropertyMap* gameplay, const JCFontLibrary* fonts);

    // Reads the panels from the gameplay map's "numbers" document for the level's geometry. A
    // missing key or document is a fatal load error ("gameplay.numbers"); false when a panel's
    // element or attribute is missing.
    bool loadNumbers(const gcBoardSettings& settings) override;
    // The same from the document's root element: "numbersLeft" (the rows) and "numbersUp" (the
    // columns); both panels start at the frame's corner once both are read.
    bool readNumbers(const pugi::xml_node& root, const gcBoardSettings& settings);

    void computeRuns(const std::vector<gcElement*>& cells, std::int32_t columns, std::int32_t rows) override;
    void layout() override;
    void clear() override;
    void update(float dt) override;
    void drawNumbers() override;
    void drawMarks() override;
    // The panels look their fonts up.
    void loadResources() override;
    // The panels' mark animations give their textures back.
    void releaseResources() override;

    gcClueTracker& tracker() { return tracker_; }
    gcNumbersPanel& leftPanel() { return left_; }
    gcNumbersPanel& upPanel() { return up_; }

private:
    gcClueTracker tracker_;
    gcNumbersPanel left_{gcNumbersPanel::LEFT};
    gcNumbersPanel up_{gcNumbersPanel::UP};
    const JCPropertyMap* gameplay_;
    const JCFontLibrary* fonts_;
};
