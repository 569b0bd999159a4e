// SPDX-License-Identifier: MIT
// How hard a maze is to walk, in one number: what its solution asks (its share of the rooms), the
// decisions on it and how far a wrong turn leads before it ends (the deepest false branch).
#pragma once

#include "maze/MazeSolution.h"
#include "maze/cells/CellMaze.h"

#include <cstdint>
#include <vector>

namespace tessarin {

// The most rooms a walker can go from the solution before turning back: the furthest any cell
// lies from it along the passages (breadth first from all its cells at once). 0 without a
// solution.
std::int32_t FalseBranchDepth(const CellMaze& maze, const std::vector<std::int32_t>& solution);

// The score of a maze with these figures and deepest false branch, in hundredths:
//   100 x share x D^2 x F,  share = solution rooms / rooms,
//   D = (decisions + 1) / sqrt(rooms),  F = (false-branch depth + 1) / sqrt(rooms).
// The share is what the walker must cover, D the chances to go wrong on the way, F how far a
// wrong turn leads before it ends, both measured against the grid's breadth so the score reads
// alike at every size; a product, so a maze is hard only when all three are (a long way without
// a choice is not). Decisions count twice, as each one is met and weighed on the way. Doubles in
// a fixed order, then rounded: the same integer everywhere. 0 without rooms.
std::int64_t ScoreMaze(const MazeFigures& figures, std::int32_t falseBranchDepth);

// The score of a maze of cells whose solution is `solution` (SolveCells's), and its depth.
struct MazeScore {
    std::int32_t FalseBranchDepth = 0;
    std::int64_t Hundredths = 0;
};
MazeScore ScoreCells(const CellMaze& maze, const std::vector<std::int32_t>& solution,
                     const MazeFigures& figures);

} // namespace tessarin
