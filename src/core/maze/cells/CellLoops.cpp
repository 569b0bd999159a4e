// SPDX-License-Identifier: MIT
#include "maze/cells/CellLoops.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tessarin {

std::int32_t OpenLoops(CellMaze& maze, int percent, RandomSource& random) {
    if (percent <= 0)
        return 0;
    const CellGrid& grid = maze.Grid();
    // One open side: one bit set (without a popcount, which needs a library call on plain x86-64).
    const auto isDeadEnd = [&maze](std::int32_t cell) {
        const unsigned open = maze.OpenSides(cell);
        return open != 0 && (open & (open - 1)) == 0;
    };
    // The dead ends with a neighbour to open into (a corner cell with a single neighbour has none).
    std::vector<std::int32_t> deadEnds;
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        if (!isDeadEnd(cell))
            continue;
        const int count = grid.Neighbours(cell, neighbours);
        if (count - std::count(neighbours.begin(), neighbours.begin() + count, NoCell) >= 2)
            deadEnds.push_back(cell);
    }
    const std::int64_t goal = (static_cast<std::int64_t>(deadEnds.size()) * percent + 50) / 100;
    std::int64_t removed = 0;
    std::int32_t opened = 0;
    std::array<int, MostSides> deadSides{}, closedSides{};
    // The dead ends in a random order, drawn one at a time: a Fisher-Yates shuffle that stops
    // once enough are removed.
    for (std::size_t taken = 0; taken < deadEnds.size() && removed < goal; ++taken) {
        const auto left = static_cast<std::int32_t>(deadEnds.size() - taken);
        std::swap(deadEnds[taken], deadEnds[taken + static_cast<std::size_t>(random.RandomRange(0, left))]);
        const std::int32_t cell = deadEnds[taken];
        if (!isDeadEnd(cell))
            continue;
        const int count = grid.Neighbours(cell, neighbours);
        int dead = 0, closed = 0;
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            if (beyond == NoCell || maze.IsOpen(cell, side))
                continue;
            closedSides[static_cast<std::size_t>(closed++)] = side;
            if (isDeadEnd(beyond))
                deadSides[static_cast<std::size_t>(dead++)] = side;
        }
        const std::array<int, MostSides>& from = dead > 0 ? deadSides : closedSides;
        const int choices = dead > 0 ? dead : closed;
        const int side = from[static_cast<std::size_t>(choices == 1 ? 0 : random.RandomRange(0, choices))];
        maze.OpenBetween(cell, neighbours[static_cast<std::size_t>(side)]);
        ++opened;
        removed += dead > 0 ? 2 : 1;
    }
    return opened;
}

} // namespace tessarin
