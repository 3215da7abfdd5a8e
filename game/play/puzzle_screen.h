#pragma once
// The puzzle screen as the game assembles it: the controller with the clue panels of the
// "numbers" document, the frame view of the "ambient" document and the HUD controls, its
// "settings" document, the controls' documents and its "effects" document read in this order.

#include "game/play/gameplay.h"

#include <memory>

// The links must name the event dispatcher, the gameplay map and the font library; the gameplay
// map must name every document the controls read.
std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links);

// The clue panels a controller is built with.
std::unique_ptr<gcBoardClues> makePuzzleClues(const gcGameplayLinks& links);
// Gives a controller built with those panels its frame view and HUD controls; nothing is read yet.
void attachPuzzleViews(gcGameplay& screen, const gcGameplayLinks& links);
// Reads the controller's documents: settings, then the controls', then effects. The set-up goes on
// whatever the controls answer.
void loadPuzzleScreen(gcGameplay& screen);
