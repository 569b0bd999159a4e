// SPDX-License-Identifier: MIT
// The depth-first backtracker on any grid: from a random cell, walk into a random unvisited
// neighbour while there is one; where there is none, step back along the walk.
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

namespace tessarin {

void CarveBacktracker(CellMaze& maze, RandomSource& random) {
    CellMarks marks(maze);
    std::vector<std::int32_t> walk{marks.RandomCell(random)};
    marks.Visit(walk.back());
    CellList ways{};
    while (!walk.empty()) {
        const std::int32_t cell = walk.back();
        const int count = marks.Ways(cell, false, ways);
        if (count == 0) {
            walk.pop_back();
            continue;
        }
        const std::int32_t next = CellMarks::Draw(ways, count, random);
        maze.OpenBetween(cell, next);
        marks.Visit(next);
        walk.push_back(next);
    }
}

} // namespace tessarin
