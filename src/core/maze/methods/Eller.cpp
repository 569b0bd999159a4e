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

void MakeEllerMaze(const MazeGrid& grid, RandomSource& random) {
    const RoomCells rooms(grid);
    const std::int32_t across = rooms.Across;
    const auto n = static_cast<std::size_t>(across);
    std::vector<std::int32_t> label(n);  // the set of each room of the row
    std::vector<std::int32_t> parent(n); // union-find over the labels
    std::vector<std::int32_t> renamed(n);
    std::vector<std::int32_t> members(n); // the row's rooms grouped by set
    std::vector<std::int32_t> firstMember(n + 1);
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
            if (a != b && (last || random.RandomRange(0, 2) == 1)) {
                rooms.Open(rooms.Room(i, j), GoRight);
                parent[b] = a;
            }
        }
        if (last)
            return;
        // Group the rooms by set (a counting sort on the sets' roots), then open downwards.
        std::fill(firstMember.begin(), firstMember.end(), 0);
        for (std::int32_t i = 0; i < across; ++i) {
            label[i] = find(label[i]);
            ++firstMember[label[i] + 1];
        }
        std::partial_sum(firstMember.begin(), firstMember.end(), firstMember.begin());
        std::vector<std::int32_t>& next = renamed; // borrowed as the fill position of each set
        std::copy_n(firstMember.begin(), n, next.begin());
        for (std::int32_t i = 0; i < across; ++i)
            members[next[label[i]]++] = i;
        std::fill(down.begin(), down.end(), 0);
        for (std::int32_t set = 0; set < across; ++set) {
            const std::int32_t begin = firstMember[set], end = firstMember[set + 1];
            if (begin == end)
                continue;
            bool any = false;
            for (std::int32_t m = begin; m < end; ++m)
                if (random.RandomRange(0, 2) == 1) {
                    down[members[m]] = 1;
                    any = true;
                }
            if (!any)
                down[members[begin + random.RandomRange(0, end - begin)]] = 1;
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
