#pragma once
// The small picture of a solved level on its card: the level's filled cells in ink on light
// paper, as large as whole-pixel cells allow inside a square box, centred, with a thin grey
// frame; the rest of the box is transparent.

#include "tools/common/png.h"
#include "tools/levels/line_solver.h"

#include <string>

namespace tools {

Image levelPicture(const PictureGrid& grid, int box);

// The size a card shows on an unsolved level: "columns x rows".
std::string levelSizeText(const PictureGrid& grid);

}  // namespace tools
