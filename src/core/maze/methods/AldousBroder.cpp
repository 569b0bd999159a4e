// SPDX-License-Identifier: MIT
// The Aldous-Broder method: a random walk from a random room that opens the wall it crosses into
// each room the first time it enters it, until every room is in. Every perfect maze of the grid
// is equally likely; the walk takes long to reach the last rooms, so this is the slow one.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

namespace tessarin {

void MakeAldousBroderMaze(MazeGrid grid, RandomSource& random) {
    RoomBits rooms(grid);
    std::int32_t room = rooms.RandomRoom(random);
    rooms.Visit(room);
    std::array<Direction, 4> ways{};
    for (std::int32_t left = rooms.Rooms() - 1; left > 0;) {
        const Direction d = ways[random.RandomRange(0, rooms.AllWays(room, ways))];
        const std::int32_t next = rooms.Neighbour(room, d);
        if (!rooms.Visited(next)) {
            rooms.Open(room, d);
            rooms.Visit(next);
            --left;
        }
        room = next;
    }
    rooms.WriteGrid();
}

} // namespace tessarin
