#include "game/play/puzzle_screen.h"

#include "game/play/ambient_frame.h"
#include "game/play/clues.h"
#include "game/play/hud_controls.h"

std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links) {
    auto screen =
        std::make_unique<gcGameplay>(links, std::make_unique<gcClues>(*links.events, links.gameplay, links.fonts));
    // The frame view joins the dispatcher after the controller, so it hears the board's events
    // once the board has counted them.
    screen->setFrame(std::make_unique<gcAmbientFrame>(screen->settings(), *links.events, *links.gameplay,
                                                      &links.fonts->fonts()));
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
