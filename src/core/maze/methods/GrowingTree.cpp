// SPDX-License-Identifier: MIT
// The growing tree: a list of rooms that may still grow, begun with one random room. Each step
// takes the newest room of the list `share` per cent of the time (half of it by a coin's toss, as
// the method has always drawn it) and a random one otherwise, and opens it into
// a random unvisited neighbour, which joins the list; a room without one leaves the list. Rooms
// that leave are struck out in place, so the list keeps its order, and squeezed out once they
// are half of it.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

#include <algorithm>

namespace tessarin {

void MakeGrowingTreeMaze(MazeGrid grid, RandomSource& random) {
    MakeGrowingTreeShareMaze(grid, random, 50);
}

void MakeGrowingTreeShareMaze(MazeGrid grid, RandomSource& random, int share) {
    constexpr std::int32_t Gone = -1;
    RoomBits rooms(grid);
    Coins coins(random);
    std::vector<std::int32_t> growing;
    std::size_t gone = 0;
    const std::int32_t first = rooms.RandomRoom(random);
    rooms.Visit(first);
    growing.push_back(first);
    std::array<Direction, 4> ways{};
    while (!growing.empty()) {
        std::size_t taken = growing.size() - 1;
        if (share == 50 ? coins.Toss() : random.RandomRange(0, 100) >= share) {
            if (2 * gone > growing.size()) {
                growing.erase(std::remove(growing.begin(), growing.end(), Gone), growing.end());
                gone = 0;
            }
            // Struck-out entries are drawn again: uniform among the rest, about two draws at most.
            do
                taken = static_cast<std::size_t>(
                    random.RandomRange(0, static_cast<std::int32_t>(growing.size())));
            while (growing[taken] == Gone);
        }
        const std::int32_t room = growing[taken];
        const int count = rooms.Ways(room, false, ways);
        if (count == 0) {
            growing[taken] = Gone;
            ++gone;
            while (!growing.empty() && growing.back() == Gone) {
                growing.pop_back();
                --gone;
            }
            continue;
        }
        growing.push_back(rooms.OpenAtRandom(room, ways, count, random));
    }
    rooms.WriteGrid();
}

} // namespace tessarin
