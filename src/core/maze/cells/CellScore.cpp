// SPDX-License-Identifier: MIT
#include "maze/cells/CellScore.h"

#include <array>
#include <cmath>

namespace tessarin {

// Floods outward through open sides from the whole solution at once to find how deep the false
// branches go, then weighs that depth with the maze's figures. ScoreCells ties the two steps
// together.
std::int32_t FalseBranchDepth(const CellMaze& maze, const std::vector<std::int32_t>& solution) {
    const CellGrid& grid = maze.Grid();
    // -1 marks a cell not yet reached; it is replaced when the cell is queued, so no side cell
    // enters the queue twice.
    std::vector<std::int32_t> steps(static_cast<std::size_t>(grid.Cells()), -1);
    std::vector<std::int32_t> queue;
    queue.reserve(static_cast<std::size_t>(grid.Cells()));
    for (const std::int32_t cell : solution) {
        steps[static_cast<std::size_t>(cell)] = 0;
        queue.push_back(cell);
    }
    std::int32_t deepest = 0;
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::int32_t cell = queue[next];
        const std::uint8_t open = maze.OpenSides(cell);
        const int count = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            // An opening in the outline is an open side with no cell beyond, so NoCell must be
            // ruled out before steps is indexed.
            if ((open >> side & 1) != 0 && beyond != NoCell && steps[static_cast<std::size_t>(beyond)] < 0) {
                // The queue hands cells out in order of distance, so the latest value is also the
                // greatest and needs no max.
                deepest = steps[static_cast<std::size_t>(beyond)] = steps[static_cast<std::size_t>(cell)] + 1;
                queue.push_back(beyond);
            }
        }
    }
    return deepest;
}

std::int64_t ScoreMaze(const MazeFigures& figures, std::int32_t falseBranchDepth) {
    if (figures.Rooms <= 0)
        return 0;
    const double rooms = figures.Rooms;
    const double breadth = std::sqrt(rooms);
    const double share = figures.SolutionRooms / rooms;
    const double choices = (figures.Decisions + 1) / breadth;
    const double depth = (falseBranchDepth + 1) / breadth;
    // With 100 rooms, 40 on the solution, 4 decisions and depth 4: 10000 x 0.4 x 0.5 x 0.5 x 0.5 =
    // 500 hundredths.
    return std::llround(10000 * share * choices * choices * depth);
}

MazeScore ScoreCells(const CellMaze& maze, const std::vector<std::int32_t>& solution,
                     const MazeFigures& figures) {
    MazeScore score;
    score.FalseBranchDepth = FalseBranchDepth(maze, solution);
    score.Hundredths = ScoreMaze(figures, score.FalseBranchDepth);
    return score;
}

} // namespace tessarin
