// SPDX-License-Identifier: MIT
// Prim's method on any grid: the maze grows from one random cell, each step opening a wall drawn
// uniformly among the walls between the tree and a cell outside it. Walls whose far cell has
// joined meanwhile stay in the list until drawn, and are then dropped: the draw among the walls
// still leading out stays uniform.
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

namespace tessarin {

void CarvePrim(CellMaze& maze, RandomSource& random) {
    CellMarks marks(maze);
    struct Wall {
        std::int32_t Inside;
        std::int32_t Outside;
    };
    std::vector<Wall> walls;
    CellList ways{};
    const auto join = [&](std::int32_t cell) {
        marks.Visit(cell);
        const int count = marks.Ways(cell, false, ways);
        for (int i = 0; i < count; ++i)
            walls.push_back({cell, ways[static_cast<std::size_t>(i)]});
    };
    join(marks.RandomCell(random));
    while (!walls.empty()) {
        const auto place =
            static_cast<std::size_t>(random.RandomRange(0, static_cast<std::int32_t>(walls.size())));
        const Wall wall = walls[place];
        walls[place] = walls.back();
        walls.pop_back();
        if (marks.Visited(wall.Outside))
            continue;
        maze.OpenBetween(wall.Inside, wall.Outside);
        join(wall.Outside);
    }
}

} // namespace tessarin
