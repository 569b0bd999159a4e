// SPDX-License-Identifier: MIT
#include "RunMazes.h"

#include "maze/Random.h"
#include "maze/cells/CellScore.h"

namespace tessarin::batch {

// Makes a run's mazes from a method and a seed, on the block grid or on cells. The constructor
// settles which: without cells both grid pointers stay null, and Cells() returning null tells
// callers to use the block overload of Make. Each Make seeds its own MazeRandom, so a maze does
// not depend on those made before it.
bool MadeOnCells(const BatchOptions& options) {
    return options.Grid != GridKind::Square || options.Mask || options.LoopsPercent > 0 ||
           (options.Ends && *options.Ends != EndsRule::Corners);
}

RunMazes::RunMazes(const BatchOptions& options) : FShape(options.Shape) {
    FRecipe.LoopsPercent = options.LoopsPercent;
    FRecipe.Ends = options.Ends ? *options.Ends : DefaultEnds(options.Grid);
    if (!MadeOnCells(options))
        return;
    // The mask is laid over the base grid, so FBase must exist first.
    FBase = MakeCellGrid(options.Grid, options.Rooms);
    if (options.Mask)
        FShaped = std::make_unique<const MaskedCells>(*FBase, *options.Mask);
}

MadeMaze RunMazes::Make(MethodChoice method, std::uint64_t seed, MazeGrid grid, bool measure,
                        std::vector<MazeCell>& path) const {
    MazeRandom random(seed);
    MakeMazeByChoice(method, grid, random);
    // LoopsOpened stays 0 here, as loops send a run to cells.
    MadeMaze made;
    if (measure) {
        path = SolveMaze(grid);
        made.Figures = MeasureMaze(grid, path);
        made.Score = ScoreBlockMaze(grid, path, made.Figures, made.FalseBranchDepth);
    }
    return made;
}

MadeMaze RunMazes::Make(MethodChoice method, std::uint64_t seed, CellMaze& maze, bool measure,
                        std::vector<std::int32_t>& cellPath) const {
    MazeRandom random(seed);
    // A copy, because the book's answer threads call Make on the same object at once, each with
    // its own method.
    CellRecipe recipe = FRecipe;
    recipe.Method = method;
    MadeMaze made;
    made.LoopsOpened = MakeRecipeMaze(recipe, maze, random).LoopsOpened;
    if (measure) {
        cellPath = SolveCells(maze);
        made.Figures = MeasureCells(maze, cellPath);
        const MazeScore score = ScoreCells(maze, cellPath, made.Figures);
        made.FalseBranchDepth = score.FalseBranchDepth;
        made.Score = score.Hundredths;
    }
    return made;
}

// Makes and measures the whole maze on a scratch grid, then keeps just the score.
std::int64_t RunMazes::ScoreOf(MethodChoice method, std::uint64_t seed) const {
    if (const CellGrid* cells = Cells()) {
        CellMaze maze(*cells);
        std::vector<std::int32_t> path;
        return Make(method, seed, maze, true, path).Score;
    }
    OwnedMazeGrid grid(FShape);
    std::vector<MazeCell> path;
    return Make(method, seed, grid, true, path).Score;
}

} // namespace tessarin::batch
