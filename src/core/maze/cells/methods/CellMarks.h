// SPDX-License-Identifier: MIT
// The grid as the carving methods see it: each cell's neighbours (from the grid) and a visited
// mark per cell that the methods read and set.
#pragma once

#include "maze/Random.h"
#include "maze/cells/CellMaze.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessarin {

using CellList = std::array<std::int32_t, MostSides>;

class CellMarks {
public:
    explicit CellMarks(CellMaze& maze)
        : Maze(maze), Grid(maze.Grid()), FVisited(static_cast<std::size_t>(maze.Grid().Cells()), 0) {}

    CellMaze& Maze;
    const CellGrid& Grid;

    std::int32_t RandomCell(RandomSource& random) const { return random.RandomRange(0, Grid.Cells()); }
    bool Visited(std::int32_t cell) const { return FVisited[static_cast<std::size_t>(cell)] != 0; }
    void Visit(std::int32_t cell) { FVisited[static_cast<std::size_t>(cell)] = 1; }

    // The neighbours of `cell` that are visited (or, with false, not visited), in side order;
    // returns how many there are.
    int Ways(std::int32_t cell, bool visited, CellList& ways) const {
        CellList neighbours{};
        const int sides = Grid.Neighbours(cell, neighbours);
        int count = 0;
        for (int side = 0; side < sides; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            if (beyond != NoCell && Visited(beyond) == visited)
                ways[static_cast<std::size_t>(count++)] = beyond;
        }
        return count;
    }

    // Every neighbour of `cell`, in side order.
    int AllWays(std::int32_t cell, CellList& ways) const {
        CellList neighbours{};
        const int sides = Grid.Neighbours(cell, neighbours);
        int count = 0;
        for (int side = 0; side < sides; ++side)
            if (neighbours[static_cast<std::size_t>(side)] != NoCell)
                ways[static_cast<std::size_t>(count++)] = neighbours[static_cast<std::size_t>(side)];
        return count;
    }

    // One of the first `count` of `ways`, drawn at random. Precondition: count >= 1.
    static std::int32_t Draw(const CellList& ways, int count, RandomSource& random) {
        return ways[static_cast<std::size_t>(count == 1 ? 0 : random.RandomRange(0, count))];
    }

private:
    std::vector<std::uint8_t> FVisited;
};

} // namespace tessarin
