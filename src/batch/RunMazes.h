// SPDX-License-Identifier: MIT
// How a run makes each of its mazes, for the workers and the book's answer pages alike: on the
// square block grid by the method, or on a grid of cells (another grid, a shape, loops, other
// ends than the corners) by the whole recipe; and how hard each one is.
#pragma once

#include "BatchRun.h"
#include "maze/DifficultyScore.h"
#include "maze/cells/CellRecipe.h"
#include "maze/cells/MaskedCells.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessarin::batch {

// Whether the options' mazes are made on cells: every grid but the square one, and the square
// grid with a shape, loops or ends other than the corners.
bool MadeOnCells(const BatchOptions& options);

// A maze just made, with what was measured of it (Figures and the score only when asked).
struct MadeMaze {
    std::int32_t LoopsOpened = 0;
    MazeFigures Figures;
    std::int32_t FalseBranchDepth = 0;
    std::int64_t Score = 0;
};

class RunMazes {
public:
    explicit RunMazes(const BatchOptions& options);

    // The grid of cells the mazes are made on (the shape's, when there is one); null on the
    // square block grid.
    const CellGrid* Cells() const { return FShaped ? FShaped.get() : FBase.get(); }

    // The maze of `seed` by `method` on the block grid, or (Cells()) on `maze`; measured and
    // scored when `measure`, the solution then in `path` or `cellPath`.
    MadeMaze Make(MethodChoice method, std::uint64_t seed, MazeGrid grid, bool measure,
                  std::vector<MazeCell>& path) const;
    MadeMaze Make(MethodChoice method, std::uint64_t seed, CellMaze& maze, bool measure,
                  std::vector<std::int32_t>& cellPath) const;

    // The score of the maze of `seed` by `method` on this run's grid: what the difficulty's bands
    // are set from.
    std::int64_t ScoreOf(MethodChoice method, std::uint64_t seed) const;

private:
    MazeShape FShape;
    CellRecipe FRecipe;
    std::unique_ptr<const CellGrid> FBase;
    std::unique_ptr<const MaskedCells> FShaped;
};

} // namespace tessarin::batch
