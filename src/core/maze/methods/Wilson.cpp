// SPDX-License-Identifier: MIT
// Wilson's method: one random room starts the tree; from every room not yet in it, in reading
// order, a random walk runs until it meets the tree, each room noting the way it last left by,
// and the walk's loop-erased path (the noted ways followed from its start) joins the tree. Every
// perfect maze of the grid is equally likely.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

namespace tessarin {

void MakeWilsonMaze(MazeGrid grid, RandomSource& random) {
    RoomCells rooms(grid);
    rooms.Visit(rooms.RandomRoom(random));
    std::array<Direction, 4> ways{};
    for (std::int32_t j = 0; j < rooms.Down; ++j)
        for (std::int32_t i = 0; i < rooms.Across; ++i) {
            const std::int32_t start = rooms.Room(i, j);
            if (rooms.Visited(start))
                continue;
            for (std::int32_t room = start; !rooms.Visited(room);) {
                const Direction d = ways[random.RandomRange(0, rooms.AllWays(room, ways))];
                rooms.SetNote(room, d);
                room = rooms.Neighbour(room, d);
            }
            for (std::int32_t room = start; !rooms.Visited(room);) {
                const auto d = static_cast<Direction>(rooms.Note(room));
                rooms.Visit(room);
                rooms.Open(room, d);
                room = rooms.Neighbour(room, d);
            }
        }
}

} // namespace tessarin
