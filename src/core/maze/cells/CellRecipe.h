// SPDX-License-Identifier: MIT
// Everything that makes one maze on a grid of cells, in its order: the method's passages (on the
// grid's cells, a shape's when the grid is masked), the loops opened after it, the ends chosen by
// their rule over the outline, and the openings.
#pragma once

#include "maze/Random.h"
#include "maze/cells/CellEnds.h"
#include "maze/cells/CellMaze.h"
#include "maze/methods/MethodChoice.h"

#include <cstdint>

namespace tessarin {

struct CellRecipe {
    MethodChoice Method{MazeMethod::Backtracker};
    int LoopsPercent = 0; // of the dead ends, 0 to 100
    EndsRule Ends = EndsRule::Corners;
};

struct MadeCellMaze {
    std::int32_t LoopsOpened = 0; // walls opened by the loops: 0 for a perfect maze
};

// Makes a new maze by the recipe. With no loops, the grid's own ends and the growing tree's
// default share, the maze of MakeCellMaze. Precondition: CellMethodFor(recipe.Method.Method).
MadeCellMaze MakeRecipeMaze(const CellRecipe& recipe, CellMaze& maze, RandomSource& random);

} // namespace tessarin
