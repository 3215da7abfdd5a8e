#include "game/play/puzzle_screen.h"

#include "game/play/ambient_frame.h"
#include "game/play/clues.h"

std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links) {
    auto screen =
        std::make_unique<gcGameplay>(links, std::make_unique<gcClues>(*links.events, links.gameplay, links.fonts));
    // The frame view joins the dispatcher after the controller, so it hears the board's events
    // once the board has counted them.
    screen->setFrame(std::make_unique<gcAmbientFrame>(screen->settings(), *links.events, *links.gameplay,
                                                      &links.fonts->fonts()));
    screen->loadSettings();
    screen->loadEffects();
    return screen;
}
