// SPDX-License-Identifier: MIT
// Recursive division: the grid starts without inner walls, and every chamber at least two rooms
// wide and high is cut by a wall across it, at a random place, with one random gap; the two
// halves are cut in turn. The cut halves the longer side where the sides differ, either side by a
// coin where they are the same. The chambers still to cut wait on a stack of their own, not the call stack.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

#include <algorithm>
#include <vector>

namespace tessarin {

namespace {

// Rooms Left..Right, Top..Bottom (room coordinates, both ends included).
struct Chamber {
    std::int32_t Left, Top, Right, Bottom;
};

} // namespace

void MakeRecursiveDivisionMaze(MazeGrid grid, RandomSource& random) {
    // Every wall between two rooms opened: only the frame and the posts stand.
    const RoomCells rooms(grid);
    for (std::int32_t j = 0; j < rooms.Down; ++j)
        for (std::int32_t i = 0; i < rooms.Across; ++i) {
            if (i + 1 < rooms.Across)
                rooms.Open(rooms.Room(i, j), GoRight);
            if (j + 1 < rooms.Down)
                rooms.Open(rooms.Room(i, j), GoDown);
        }

    std::vector<Chamber> chambers{{0, 0, rooms.Across - 1, rooms.Down - 1}};
    while (!chambers.empty()) {
        const Chamber c = chambers.back();
        chambers.pop_back();
        const std::int32_t across = c.Right - c.Left + 1, down = c.Bottom - c.Top + 1;
        if (across < 2 || down < 2)
            continue;
        const bool cutAcross = across < down || (across == down && random.RandomRange(0, 2) == 1);
        if (cutAcross) {
            // A wall below room row k, with a gap under room column g.
            const std::int32_t k = random.RandomRange(c.Top, c.Bottom);
            const std::int32_t g = random.RandomRange(c.Left, c.Right + 1);
            for (std::int32_t i = c.Left; i <= c.Right; ++i)
                if (i != g)
                    grid.At(2 * i + 1, 2 * k + 2) = WallCell;
            chambers.push_back({c.Left, k + 1, c.Right, c.Bottom});
            chambers.push_back({c.Left, c.Top, c.Right, k});
        } else {
            const std::int32_t k = random.RandomRange(c.Left, c.Right);
            const std::int32_t g = random.RandomRange(c.Top, c.Bottom + 1);
            for (std::int32_t j = c.Top; j <= c.Bottom; ++j)
                if (j != g)
                    grid.At(2 * k + 2, 2 * j + 1) = WallCell;
            chambers.push_back({k + 1, c.Top, c.Right, c.Bottom});
            chambers.push_back({c.Left, c.Top, k, c.Bottom});
        }
    }
}

} // namespace tessarin
