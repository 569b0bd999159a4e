// SPDX-License-Identifier: MIT
// The growing tree on any grid: a list of cells that may still grow, begun with one random cell.
// Each step takes the newest cell of the list `share` per cent of the time (half of it by a coin's
// toss, as the method has always drawn it) and a random one otherwise, and opens
// it into a random unvisited neighbour, which joins the list; a cell without one leaves the list.
// Cells that leave are struck out in place, so the list keeps its order, and squeezed out once
// they are half of it.
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

#include <algorithm>

namespace tessarin {

void CarveGrowingTree(CellMaze& maze, RandomSource& random) {
    CarveGrowingTreeShare(maze, random, 50);
}

void CarveGrowingTreeShare(CellMaze& maze, RandomSource& random, int share) {
    constexpr std::int32_t Gone = -1;
    CellMarks marks(maze);
    std::vector<std::int32_t> growing{marks.RandomCell(random)};
    std::size_t gone = 0;
    marks.Visit(growing.back());
    CellList ways{};
    while (!growing.empty()) {
        std::size_t taken = growing.size() - 1;
        if (share == 50 ? random.RandomRange(0, 2) == 1 : random.RandomRange(0, 100) >= share) {
            if (2 * gone > growing.size()) {
                growing.erase(std::remove(growing.begin(), growing.end(), Gone), growing.end());
                gone = 0;
            }
            do
                taken = static_cast<std::size_t>(
                    random.RandomRange(0, static_cast<std::int32_t>(growing.size())));
            while (growing[taken] == Gone);
        }
        const std::int32_t cell = growing[taken];
        const int count = marks.Ways(cell, false, ways);
        if (count == 0) {
            growing[taken] = Gone;
            ++gone;
            while (!growing.empty() && growing.back() == Gone) {
                growing.pop_back();
                --gone;
            }
            continue;
        }
        const std::int32_t next = CellMarks::Draw(ways, count, random);
        maze.OpenBetween(cell, next);
        marks.Visit(next);
        growing.push_back(next);
    }
}

} // namespace tessarin
