#include "game/play/puzzle_screen.h"

#include "game/play/ambient_frame.h"
#include "game/play/clues.h"
#include "game/play/hud_controls.h"

std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links) {
    // The clue tracker, the board and the frame view join the dispatcher before the controller.
    auto screen = std::make_unique<gcGameplay>(
        links, std::make_unique<gcClues>(*links.events, links.gameplay, links.fonts),
        [&links](const gcBoardSettings& board) -> std::unique_ptr<gcGameplayFrame> {
            return std::make_unique<gcAmbientFrame>(board, *links.events, *links.gameplay, &links.fonts->fonts());
        });
    auto controls =
        std::make_unique<gcControlSet>(links, screen.get(), [](gcGameplay* gameplay) { gameplay->useHint(); });
    gcControlSet& hud = *controls;
    screen->setControls(std::move(controls));
    screen->loadSettings();
    // The set-up goes on whatever the controls answer.
    hud.loadAll();
    screen->loadEffects();
    return screen;
}
