// SPDX-License-Identifier: MIT
// Prim's method: the maze grows from one random room, each step opening a wall drawn uniformly
// among all walls between the tree and a room outside it. Every such wall is in the list once
// (added when its inner room joined); walls whose outer room has joined since are dropped when
// drawn, which leaves the draw uniform among the others.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

namespace tessarin {

namespace {

struct Wall {
    std::int32_t Room;
    Direction Way;
};

void Join(RoomCells& rooms, std::int32_t room, std::vector<Wall>& walls) {
    rooms.Visit(room);
    std::array<Direction, 4> ways{};
    const int count = rooms.Ways(room, false, ways);
    for (int i = 0; i < count; ++i)
        walls.push_back({room, ways[i]});
}

} // namespace

void MakePrimMaze(const MazeGrid& grid, RandomSource& random) {
    RoomCells rooms(grid);
    std::vector<Wall> walls;
    walls.reserve(64);
    Join(rooms, rooms.RandomRoom(random), walls);
    while (!walls.empty()) {
        const std::size_t drawn = static_cast<std::size_t>(random.RandomRange(0, static_cast<std::int32_t>(walls.size())));
        const Wall wall = walls[drawn];
        walls[drawn] = walls.back();
        walls.pop_back();
        const std::int32_t outer = rooms.Neighbour(wall.Room, wall.Way);
        if (rooms.Visited(outer))
            continue;
        rooms.Open(wall.Room, wall.Way);
        Join(rooms, outer, walls);
    }
}

} // namespace tessarin
