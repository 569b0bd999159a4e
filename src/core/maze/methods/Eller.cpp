// SPDX-License-Identifier: MIT
// Eller's method, row by row, with only one row of sets in memory: in each row, neighbours of two
// different sets are joined at random (a coin each); every set then opens downwards at least once
// (each room by a coin, and one drawn room of a set where no coin fell); the last row joins every
// pair of neighbours still apart. Sets are labels with union-find, renumbered for every row.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

#include <algorithm>
#include <numeric>

namespace tessarin {

void MakeEllerMaze(MazeGrid grid, RandomSource& random) {
    const RoomCells rooms(grid);
    Coins coins(random);
    const std::int32_t across = rooms.Across;
    const auto n = static_cast<std::size_t>(across);
    std::vector<std::int32_t> label(n);  // the set of each room of the row
    std::vector<std::int32_t> parent(n); // union-find over the labels
    std::vector<std::int32_t> renamed(n);
    std::vector<std::int32_t> members(n); // rooms of each set in the row
    std::vector<std::int32_t> pick(n);    // which of them opens downwards, where no coin fell
    std::vector<std::int32_t> seen(n);
    std::vector<std::uint8_t> anyDown(n);
    std::vector<std::uint8_t> down(n);
    std::iota(label.begin(), label.end(), 0);
    const auto find = [&](std::int32_t a) {
        while (parent[a] != a) {
            parent[a] = parent[parent[a]];
            a = parent[a];
        }
        return a;
    };
    for (std::int32_t j = 0; j < rooms.Down; ++j) {
        std::iota(parent.begin(), parent.end(), 0);
        const bool last = j + 1 == rooms.Down;
        for (std::int32_t i = 0; i + 1 < across; ++i) {
            const std::int32_t a = find(label[i]), b = find(label[i + 1]);
            if (a != b && (last || coins.Toss())) {
                rooms.Open(rooms.Room(i, j), GoRight);
                parent[b] = a;
            }
        }
        if (last)
            return;
        // Each room opens downwards by a coin; in a set where no coin fell, one room drawn
        // uniformly does: the k-th of the set's rooms in the row, k drawn when the set is first met.
        std::fill(members.begin(), members.end(), 0);
        std::fill(anyDown.begin(), anyDown.end(), 0);
        for (std::int32_t i = 0; i < across; ++i) {
            label[i] = find(label[i]);
            down[i] = coins.Toss() ? 1 : 0;
            ++members[label[i]];
            anyDown[label[i]] |= down[i];
        }
        std::fill(pick.begin(), pick.end(), -1);
        std::fill(seen.begin(), seen.end(), 0);
        for (std::int32_t i = 0; i < across; ++i) {
            const std::int32_t set = label[i];
            if (anyDown[set] != 0)
                continue;
            if (pick[set] < 0)
                pick[set] = members[set] == 1 ? 0 : random.RandomRange(0, members[set]);
            if (seen[set]++ == pick[set])
                down[i] = 1;
        }
        // The next row: rooms opened from above keep their set, the others start sets of their own;
        // the labels are renumbered from 0 so they stay below `across`.
        std::fill(renamed.begin(), renamed.end(), -1);
        std::int32_t labels = 0;
        for (std::int32_t i = 0; i < across; ++i) {
            if (down[i] != 0) {
                rooms.Open(rooms.Room(i, j), GoDown);
                if (renamed[label[i]] < 0)
                    renamed[label[i]] = labels++;
            }
        }
        for (std::int32_t i = 0; i < across; ++i)
            label[i] = down[i] != 0 ? renamed[label[i]] : labels++;
    }
}

} // namespace tessarin
