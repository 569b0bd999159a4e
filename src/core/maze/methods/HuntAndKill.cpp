// SPDX-License-Identifier: MIT
// Hunt-and-kill: a walk from a random room into random unvisited neighbours; where it is stuck,
// the hunt takes the first unvisited room in reading order that has a visited neighbour, opens it
// to a random one of those and walks on from there.
//
// The rooms the hunt may take are kept as they come and go, a bit each by their number (so in
// reading order), with a bit for each word of those that is not empty: the hunt reads a few
// words instead of scanning rows, which on a large grid meant every row between the top and the
// rooms visited for each hunt while the top rows were still unvisited.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tessarin {

namespace {

// The unvisited rooms with a visited neighbour, by number.
class HuntGround {
public:
    explicit HuntGround(std::size_t numbers) : FBits(numbers / 64 + 1), FWords(FBits.size() / 64 + 1) {}

    void Add(std::int32_t room) {
        const auto word = static_cast<std::size_t>(room) / 64;
        FBits[word] |= std::uint64_t{1} << (room % 64);
        FWords[word / 64] |= std::uint64_t{1} << (word % 64);
        FLowest = std::min(FLowest, word / 64);
    }

    void Remove(std::int32_t room) {
        const auto word = static_cast<std::size_t>(room) / 64;
        FBits[word] &= ~(std::uint64_t{1} << (room % 64));
        if (FBits[word] == 0)
            FWords[word / 64] &= ~(std::uint64_t{1} << (word % 64));
    }

    // The first room in reading order, or -1 when there is none.
    std::int32_t First() {
        for (; FLowest < FWords.size(); ++FLowest)
            if (FWords[FLowest] != 0) {
                const std::size_t word =
                    FLowest * 64 + static_cast<std::size_t>(std::countr_zero(FWords[FLowest]));
                return static_cast<std::int32_t>(word * 64 +
                                                 static_cast<std::size_t>(std::countr_zero(FBits[word])));
            }
        return -1;
    }

private:
    std::vector<std::uint64_t> FBits;  // a bit a room
    std::vector<std::uint64_t> FWords; // a bit for each word of FBits that is not empty
    std::size_t FLowest = 0;           // FWords before this are empty
};

} // namespace

void MakeHuntAndKillMaze(MazeGrid grid, RandomSource& random) {
    RoomBits rooms(grid);
    HuntGround ground(static_cast<std::size_t>(rooms.Down + 2) << rooms.Shift);
    // The room has just been visited: it leaves the ground, its unvisited neighbours join it.
    const auto visited = [&](std::int32_t room) {
        ground.Remove(room);
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown})
            if (!rooms.Visited(rooms.Neighbour(room, d))) // the frame counts as visited
                ground.Add(rooms.Neighbour(room, d));
    };
    std::int32_t room = rooms.RandomRoom(random);
    rooms.Visit(room);
    visited(room);
    std::array<Direction, 4> ways{};
    for (;;) {
        const int count = rooms.Ways(room, false, ways);
        if (count > 0) {
            room = rooms.OpenAtRandom(room, ways, count, random);
            visited(room);
            continue;
        }
        // Every room is visited once none is left to hunt: the grid's rooms are all connected.
        room = ground.First();
        if (room < 0)
            break;
        const int joined = rooms.Ways(room, true, ways);
        rooms.Open(room, ways[joined == 1 ? 0 : random.RandomRange(0, joined)]);
        rooms.Visit(room);
        visited(room);
    }
    rooms.WriteGrid();
}

} // namespace tessarin
