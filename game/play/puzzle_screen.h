#pragma once
// The puzzle screen as the game assembles it: the controller with the clue panels of the
// "numbers" document and the frame view of the "ambient" document, its "settings" and "effects"
// documents read.

#include "game/play/gameplay.h"

#include <memory>

// The links must name the event dispatcher, the gameplay map and the font library.
std::unique_ptr<gcGameplay> makePuzzleScreen(const gcGameplayLinks& links);
