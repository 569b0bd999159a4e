// SPDX-License-Identifier: MIT
// Hunt-and-kill on any grid: a walk from a random cell into random unvisited neighbours; where it
// is stuck, the hunt takes the first unvisited cell in order that has a visited neighbour, opens
// it to a random one of those and walks on from there. The hunt starts at the first cell still
// unvisited, so cells done are never read again.
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

namespace tessarin {

void CarveHuntAndKill(CellMaze& maze, RandomSource& random) {
    CellMarks marks(maze);
    const std::int32_t cells = maze.Grid().Cells();
    std::int32_t cell = marks.RandomCell(random);
    marks.Visit(cell);
    std::int32_t firstUnvisited = 0;
    CellList ways{};
    for (;;) {
        if (const int count = marks.Ways(cell, false, ways); count > 0) {
            const std::int32_t next = CellMarks::Draw(ways, count, random);
            maze.OpenBetween(cell, next);
            marks.Visit(next);
            cell = next;
            continue;
        }
        while (firstUnvisited < cells && marks.Visited(firstUnvisited))
            ++firstUnvisited;
        std::int32_t hunted = firstUnvisited;
        int count = 0;
        for (; hunted < cells; ++hunted)
            if (!marks.Visited(hunted) && (count = marks.Ways(hunted, true, ways)) > 0)
                break;
        if (hunted == cells)
            return;
        maze.OpenBetween(hunted, CellMarks::Draw(ways, count, random));
        marks.Visit(hunted);
        cell = hunted;
    }
}

} // namespace tessarin
