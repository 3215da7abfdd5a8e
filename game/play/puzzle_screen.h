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
// The frame view a controller is built with: it joins the dispatcher after the clue tracker and the
// board and before the controller.
gcGameplay::FrameMaker puzzleFrameMaker(const gcGameplayLinks& links);
// Gives a controller its HUD controls; nothing is read yet.
void attachPuzzleControls(gcGameplay& screen, const gcGameplayLinks& links);
// Reads the controller's documents: settings, then the controls', then effects. The set-up goes on
// whatever the controls answer.
void loadPuzzleScreen(gcGameplay& screen);
