// SPDX-License-Identifier: MIT
// The binary tree: every room opens up or left, by a coin, where it has both; the top row and the
// left column are corridors. Every way towards the entrance goes only up and left, so the
// solution is always one of the shortest.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

namespace tessarin {

void MakeBinaryTreeMaze(MazeGrid grid, RandomSource& random) {
    const RoomCells rooms(grid);
    Coins coins(random);
    for (std::int32_t j = 0; j < rooms.Down; ++j)
        for (std::int32_t i = 0; i < rooms.Across; ++i) {
            if (i == 0 && j == 0)
                continue;
            const bool up = i == 0 || (j > 0 && coins.Toss());
            rooms.Open(rooms.Room(i, j), up ? GoUp : GoLeft);
        }
}

} // namespace tessarin
