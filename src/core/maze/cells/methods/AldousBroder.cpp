// SPDX-License-Identifier: MIT
// The Aldous-Broder method on any grid: a random walk from a random cell that opens the wall it
// crosses into each cell the first time it enters it, until every cell is in. Every perfect maze
// of the grid is equally likely; the walk takes long to reach the last cells.
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

namespace tessarin {

void CarveAldousBroder(CellMaze& maze, RandomSource& random) {
    CellMarks marks(maze);
    std::int32_t cell = marks.RandomCell(random);
    marks.Visit(cell);
    CellList ways{};
    for (std::int32_t left = maze.Grid().Cells() - 1; left > 0;) {
        const std::int32_t next = CellMarks::Draw(ways, marks.AllWays(cell, ways), random);
        if (!marks.Visited(next)) {
            maze.OpenBetween(cell, next);
            marks.Visit(next);
            --left;
        }
        cell = next;
    }
}

} // namespace tessarin
