// SPDX-License-Identifier: MIT
// Wilson's method: one random room starts the tree; from every room not yet in it, in reading
// order, a random walk runs until it meets the tree, each room noting the way it last left by,
// and the walk's loop-erased path (the noted ways followed from its start) joins the tree. Every
// perfect maze of the grid is equally likely.
//
// The walks wander far and long, so what they read and write is kept small: the rooms' marks
// (RoomBits) and two bits a room for the noted ways, 2.5 MiB in all at 4001 x 4001 cells.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

#include <vector>

namespace tessarin {

namespace {

// A direction for each room number, two bits each.
class WayNotes {
public:
    explicit WayNotes(const RoomBits& rooms)
        : FWords((static_cast<std::size_t>(rooms.Down + 2) << rooms.Shift) / 32 + 1, 0) {}

    Direction Note(std::int32_t room) const {
        const auto n = static_cast<std::uint32_t>(room);
        return static_cast<Direction>((FWords[n / 32] >> (2 * (n % 32))) & 3u);
    }
    void SetNote(std::int32_t room, Direction d) {
        const auto n = static_cast<std::uint32_t>(room);
        std::uint64_t& word = FWords[n / 32];
        const unsigned shift = 2 * (n % 32);
        word = (word & ~(std::uint64_t{3} << shift)) | (std::uint64_t{d} << shift);
    }

private:
    std::vector<std::uint64_t> FWords;
};

} // namespace

void MakeWilsonMaze(MazeGrid grid, RandomSource& random) {
    RoomBits rooms(grid);
    WayNotes notes(rooms);
    rooms.Visit(rooms.RandomRoom(random));
    std::array<Direction, 4> ways{};
    for (std::int32_t j = 0; j < rooms.Down; ++j)
        for (std::int32_t i = 0; i < rooms.Across; ++i) {
            const std::int32_t start = rooms.Room(i, j);
            if (rooms.Visited(start))
                continue;
            for (std::int32_t room = start; !rooms.Visited(room);) {
                const Direction d = ways[random.RandomRange(0, rooms.AllWays(room, ways))];
                notes.SetNote(room, d);
                room = rooms.Neighbour(room, d);
            }
            for (std::int32_t room = start; !rooms.Visited(room);) {
                const Direction d = notes.Note(room);
                rooms.Visit(room);
                rooms.Open(room, d);
                room = rooms.Neighbour(room, d);
            }
        }
    rooms.WriteGrid();
}

} // namespace tessarin
