/*
 * Assembles the puzzle screen: the controller is built with the clue panels and a frame maker,
 * then gets its HUD controls, whose hint action calls back into the controller's useHint. Last, it
 * reads its documents in the order settings, controls, effects.
 */
#include "game/play/puzzle_screen.h"

#include "game/play/ambient_frame.h"
#include "game/play/clues.h"
#include "game/play/hud_controls.h"

std::unique_ptr<gcBoardClues> makePuzzleClues(const gcGameplayLinks& links) {
    return std::make_unique<gcClues>(*links.events, links.gameplay, links.fonts);
}

gcGameplay::FrameMaker puzzleFrameMaker(const gcGameplayLinks& links) {
    // The lambda holds its own copy of the links, so the maker stays usable after this call
    // returns; each call builds a new frame for the board it is given.
    return [links](const gcBoardSettings& board) -> std::unique_ptr<gcGameplayFrame> {
        return std::make_unique<gcAmbientFrame>(board, *links.events, *links.gameplay, &links.fonts->fonts());
    };
}

void attachPuzzleControls(gcGameplay& screen, const gcGameplayLinks& links) {
    screen.setControls(
        std::make_unique<gcControlSet>(links, &screen, [](gcGameplay* gameplay) { gameplay->useHint(); }));
}

void loadPuzzleScreen(gcGameplay& screen) {
    screen.loadSettings();
    // The set-up goes on whatever the controls answer.
    if (auto* hud = dynamic_cast<gcControlSet*>(screen.controls())) {
        hud->loadAll();
    }
    screen.loadEffects();
}

std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links) {
    // The clue tracker, the board and the frame view join the dispatcher before the controller.
    auto screen = std::make_unique<gcGameplay>(links, makePuzzleClues(links), puzzleFrameMaker(links));
    attachPuzzleControls(*screen, links);
    loadPuzzleScreen(*screen);
    return screen;
}
