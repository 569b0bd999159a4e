// SPDX-License-Identifier: MIT
// Kruskal's method on any grid: every wall between two cells, in a random order (a Fisher-Yates
// shuffle), opened where the cells on its two sides are not yet joined (a union-find of the cells,
// by size with halved paths).
#include "maze/cells/CellMethods.h"
#include "maze/cells/methods/CellMarks.h"

#include <numeric>

namespace tessarin {

void CarveKruskal(CellMaze& maze, RandomSource& random) {
    const CellGrid& grid = maze.Grid();
    // A wall as its cell times MostSides plus its side, from the cell of the lower number.
    std::vector<std::uint32_t> walls;
    CellList neighbours{};
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const int sides = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < sides; ++side)
            if (neighbours[static_cast<std::size_t>(side)] > cell)
                walls.push_back(static_cast<std::uint32_t>(cell) * MostSides +
                                static_cast<std::uint32_t>(side));
    }
    for (std::size_t i = walls.size(); i > 1; --i)
        std::swap(walls[i - 1],
                  walls[static_cast<std::size_t>(random.RandomRange(0, static_cast<std::int32_t>(i)))]);
    std::vector<std::int32_t> parent(static_cast<std::size_t>(grid.Cells()));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::int32_t> size(parent.size(), 1);
    const auto root = [&parent](std::int32_t cell) {
        while (parent[static_cast<std::size_t>(cell)] != cell) {
            auto& up = parent[static_cast<std::size_t>(cell)];
            up = parent[static_cast<std::size_t>(up)];
            cell = up;
        }
        return cell;
    };
    std::int32_t joins = grid.Cells() - 1;
    for (const std::uint32_t wall : walls) {
        const auto cell = static_cast<std::int32_t>(wall / MostSides);
        const int side = static_cast<int>(wall % MostSides);
        grid.Neighbours(cell, neighbours);
        std::int32_t a = root(cell), b = root(neighbours[static_cast<std::size_t>(side)]);
        if (a == b)
            continue;
        if (size[static_cast<std::size_t>(a)] < size[static_cast<std::size_t>(b)])
            std::swap(a, b);
        parent[static_cast<std::size_t>(b)] = a;
        size[static_cast<std::size_t>(a)] += size[static_cast<std::size_t>(b)];
        maze.Open(cell, side);
        if (--joins == 0)
            break;
    }
}

} // namespace tessarin
