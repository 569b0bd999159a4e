// SPDX-License-Identifier: MIT
#include "maze/cells/CellRecipe.h"

#include "maze/cells/CellLoops.h"
#include "maze/cells/CellMethods.h"

namespace tessarin {

// Runs the recipe's steps on one maze and one random source, so their order decides which draws
// each step gets.
MadeCellMaze MakeRecipeMaze(const CellRecipe& recipe, CellMaze& maze, RandomSource& random) {
    maze.CloseAll();
    // Only the growing tree takes a share, which a CellMaker's signature cannot carry, so it
    // bypasses the table.
    if (recipe.Method.Method == MazeMethod::GrowingTree)
        CarveGrowingTreeShare(maze, random, recipe.Method.GrowingShare);
    else
        CellMethodFor(recipe.Method.Method)->Make(maze, random);
    MadeCellMaze made;
    made.LoopsOpened = OpenLoops(maze, recipe.LoopsPercent, random);
    ChooseEnds(maze, recipe.Ends, random);
    maze.OpenEnds();
    return made;
}

} // namespace tessarin
