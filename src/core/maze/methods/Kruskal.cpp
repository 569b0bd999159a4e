// SPDX-License-Identifier: MIT
// Kruskal's method: every wall between two rooms, in a random order; a wall opens when its two
// rooms are not yet joined. The joined sets are kept by union-find over the rooms.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

#include <numeric>
#include <utility>

namespace tessarin {

namespace {

// Union-find with path halving and union by size.
class RoomSets {
public:
    explicit RoomSets(std::int32_t count)
        : FParent(static_cast<std::size_t>(count)), FSize(FParent.size(), 1) {
        std::iota(FParent.begin(), FParent.end(), 0);
    }

    std::int32_t Find(std::int32_t room) {
        while (FParent[room] != room) {
            FParent[room] = FParent[FParent[room]];
            room = FParent[room];
        }
        return room;
    }

    // Joins the sets of a and b; false when they were one already.
    bool Join(std::int32_t a, std::int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return false;
        if (FSize[a] < FSize[b])
            std::swap(a, b);
        FParent[b] = a;
        FSize[a] += FSize[b];
        return true;
    }

private:
    std::vector<std::int32_t> FParent;
    std::vector<std::int32_t> FSize;
};

} // namespace

void MakeKruskalMaze(MazeGrid grid, RandomSource& random) {
    const RoomCells rooms(grid);
    // Wall 2r + 0 lies right of room r (numbered row by row), wall 2r + 1 below it; roomCells
    // holds each room's cell, so opening a wall needs no division.
    std::vector<std::int32_t> walls;
    std::vector<std::int32_t> roomCells;
    walls.reserve(2 * static_cast<std::size_t>(rooms.Rooms()));
    roomCells.reserve(static_cast<std::size_t>(rooms.Rooms()));
    for (std::int32_t j = 0; j < rooms.Down; ++j)
        for (std::int32_t i = 0; i < rooms.Across; ++i) {
            const std::int32_t r = j * rooms.Across + i;
            roomCells.push_back(rooms.Room(i, j));
            if (i + 1 < rooms.Across)
                walls.push_back(2 * r);
            if (j + 1 < rooms.Down)
                walls.push_back(2 * r + 1);
        }
    // Fisher-Yates, from the back.
    for (std::int32_t i = static_cast<std::int32_t>(walls.size()) - 1; i > 0; --i)
        std::swap(walls[i], walls[random.RandomRange(0, i + 1)]);

    RoomSets sets(rooms.Rooms());
    std::int32_t joins = rooms.Rooms() - 1;
    for (const std::int32_t wall : walls) {
        const std::int32_t r = wall / 2;
        const bool below = wall % 2 == 1;
        if (!sets.Join(r, below ? r + rooms.Across : r + 1))
            continue;
        rooms.Open(roomCells[r], below ? GoDown : GoRight);
        if (--joins == 0)
            break;
    }
}

} // namespace tessarin
