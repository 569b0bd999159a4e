// SPDX-License-Identifier: MIT
// Depth-first from a random room: each step opens into a random unvisited neighbour, and backs up
// where there is none. The way back is a stack of rooms, not the call stack.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

namespace tessarin {

void MakeBacktrackerMaze(MazeGrid grid, RandomSource& random) {
    RoomBits rooms(grid);
    std::vector<std::int32_t> stack;
    stack.reserve(64);
    const std::int32_t first = rooms.RandomRoom(random);
    rooms.Visit(first);
    stack.push_back(first);
    std::array<Direction, 4> ways{};
    while (!stack.empty()) {
        const std::int32_t room = stack.back();
        const int count = rooms.Ways(room, false, ways);
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        stack.push_back(rooms.OpenAtRandom(room, ways, count, random));
    }
    rooms.WriteGrid();
}

} // namespace tessarin
