// SPDX-License-Identifier: MIT
// The sidewinder, row by row: the top row is one corridor; in every other row a run of rooms
// grows to the right, and where a coin (or the right edge) closes it, one room of the run drawn at
// random opens upwards.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

namespace tessarin {

void MakeSidewinderMaze(MazeGrid grid, RandomSource& random) {
    const RoomCells rooms(grid);
    Coins coins(random);
    for (std::int32_t i = 0; i + 1 < rooms.Across; ++i)
        rooms.Open(rooms.Room(i, 0), GoRight);
    for (std::int32_t j = 1; j < rooms.Down; ++j) {
        std::int32_t runStart = 0;
        for (std::int32_t i = 0; i < rooms.Across; ++i) {
            if (i + 1 < rooms.Across && coins.Toss()) {
                rooms.Open(rooms.Room(i, j), GoRight);
                continue;
            }
            rooms.Open(rooms.Room(runStart + random.RandomRange(0, i - runStart + 1), j), GoUp);
            runStart = i + 1;
        }
    }
}

} // namespace tessarin
