// SPDX-License-Identifier: MIT
// Wilson's method on any grid: one random cell starts the tree; from every cell not yet in it, in
// order, a random walk runs until it meets the tree, each cell noting the neighbour it last left
// for, and the walk's loop-erased path (the notes followed from its start) joins the tree. Every
// perfect maze of the grid is equally likely.
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

namespace tessarin {

void CarveWilson(CellMaze& maze, RandomSource& random) {
    CellMarks marks(maze);
    std::vector<std::int32_t> leftFor(static_cast<std::size_t>(maze.Grid().Cells()), NoCell);
    marks.Visit(marks.RandomCell(random));
    CellList ways{};
    for (std::int32_t start = 0; start < maze.Grid().Cells(); ++start) {
        if (marks.Visited(start))
            continue;
        for (std::int32_t cell = start; !marks.Visited(cell);) {
            const std::int32_t next = CellMarks::Draw(ways, marks.AllWays(cell, ways), random);
            leftFor[static_cast<std::size_t>(cell)] = next;
            cell = next;
        }
        for (std::int32_t cell = start; !marks.Visited(cell);) {
            const std::int32_t next = leftFor[static_cast<std::size_t>(cell)];
            marks.Visit(cell);
            maze.OpenBetween(cell, next);
            cell = next;
        }
    }
}

} // namespace tessarin
