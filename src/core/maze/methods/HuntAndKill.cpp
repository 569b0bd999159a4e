// SPDX-License-Identifier: MIT
// Hunt-and-kill: a walk from a random room into random unvisited neighbours; where it is stuck,
// the hunt takes the first unvisited room in reading order that has a visited neighbour, opens it
// to a random one of those and walks on from there. The hunt starts at the first row that still
// has unvisited rooms, so rows done are never read again.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

namespace tessarin {

void MakeHuntAndKillMaze(MazeGrid grid, RandomSource& random) {
    RoomCells rooms(grid);
    std::vector<std::int32_t> unvisitedInRow(static_cast<std::size_t>(rooms.Down), rooms.Across);
    const auto visit = [&](std::int32_t room) {
        rooms.Visit(room);
        --unvisitedInRow[rooms.RowOf(room)];
    };
    std::int32_t room = rooms.RandomRoom(random);
    visit(room);
    std::int32_t firstOpenRow = 0;
    std::array<Direction, 4> ways{};
    for (;;) {
        const int count = rooms.Ways(room, false, ways);
        if (count > 0) {
            room = rooms.OpenAtRandom(room, ways, count, random);
            --unvisitedInRow[rooms.RowOf(room)];
            continue;
        }
        while (firstOpenRow < rooms.Down && unvisitedInRow[firstOpenRow] == 0)
            ++firstOpenRow;
        if (firstOpenRow == rooms.Down)
            return;
        bool found = false;
        for (std::int32_t j = firstOpenRow; j < rooms.Down && !found; ++j) {
            if (unvisitedInRow[j] == 0)
                continue;
            for (std::int32_t i = 0; i < rooms.Across && !found; ++i) {
                const std::int32_t candidate = rooms.Room(i, j);
                if (rooms.Visited(candidate))
                    continue;
                const int joined = rooms.Ways(candidate, true, ways);
                if (joined == 0)
                    continue;
                rooms.Open(candidate, ways[joined == 1 ? 0 : random.RandomRange(0, joined)]);
                room = candidate;
                visit(room);
                found = true;
            }
        }
    }
}

} // namespace tessarin
