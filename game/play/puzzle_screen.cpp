#include "game/play/puzzle_screen.h"

#include "game/play/ambient_frame.h"
#include "game/play/clues.h"
#include "game/play/hud_controls.h"

std::unique_ptr<gcBoardClues> makePuzzleClues(const gcGameplayLinks& links) {
    return std::make_unique<gcClues>(*links.events, links.gameplay, links.fonts);
}

void attachPuzzleViews(gcGameplay& screen, const gcGameplayLinks& links) {
    // The frame view joins the dispatcher after the controller, so it hears the board's events
    // once the board has counted them.
    screen.setFrame(std::make_unique<gcAmbientFrame>(screen.settings(), *links.events, *links.gameplay,
                                                     &links.fonts->fonts()));
    screen.setControls(
        std::make_unique<gcControlSet>(links, &screen, [](gcGameplay* gameplay) { gameplay->useHint(); }));
}

void loadPuzzleScreen(gcGameplay& screen) {
    screen.loadSettings();
    if (auto* hud = dynamic_cast<gcControlSet*>(screen.controls())) {
        hud->loadAll();
    }
    screen.loadEffects();
}

std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links) {
    auto screen = std::make_unique<gcGameplay>(links, makePuzzleClues(links));
    attachPuzzleViews(*screen, links);
    loadPuzzleScreen(*screen);
    return screen;
}
