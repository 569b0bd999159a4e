/*
 * Finds a shortest way through a maze grid, counts the grid's dead ends and junctions, and tells
 * whether a stepped series of lengths has a member within a range. SolveMaze works on flat cell
 * indices, y * w + x, and turns them back into coordinates to expand a cell and to build the path.
 * MeasureMaze does no search: the solution length comes from its caller and goes into the figures
 * unchanged.
 */
#include "MazeSolution.h"

#include <algorithm>

namespace tessarin {

namespace {

constexpr std::int32_t NotReached = -1;

} // namespace

std::vector<MazeCell> SolveMaze(const MazeGrid& grid) {
    const std::int32_t w = grid.MazeWidth;
    const std::int32_t h = grid.MazeHeight;
    const MazeCell entrance = MazeEntrance(grid);
    const MazeCell exit = MazeExit(grid);
    if (grid.At(entrance.X, entrance.Y) != OpenCell || grid.At(exit.X, exit.Y) != OpenCell)
        return {};

    // A breadth-first search from the entrance; each reached cell keeps the index of the cell it
    // was reached from, and the queue is the list of reached cells itself.
    std::vector<std::int32_t> cameFrom(static_cast<std::size_t>(w) * h, NotReached);
    std::vector<std::int32_t> queue;
    queue.reserve(cameFrom.size());
    const std::int32_t start = entrance.Y * w + entrance.X;
    const std::int32_t goal = exit.Y * w + exit.X;
    // The entrance is its own predecessor, which marks it as reached and gives the walk back from
    // the goal its end.
    cameFrom[start] = start;
    queue.push_back(start);
    for (std::size_t next = 0; next < queue.size() && cameFrom[goal] == NotReached; ++next) {
        const std::int32_t cell = queue[next];
        const std::int32_t x = cell % w;
        const std::int32_t y = cell / w;
        const auto visit = [&](std::int32_t nx, std::int32_t ny) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                return;
            const std::int32_t neighbour = ny * w + nx;
            if (grid.MazeCells[neighbour] == OpenCell && cameFrom[neighbour] == NotReached) {
                cameFrom[neighbour] = cell;
                queue.push_back(neighbour);
            }
        };
        // This order decides which of several equally short paths is returned: up, left, right,
        // down.
        visit(x, y - 1);
        visit(x - 1, y);
        visit(x + 1, y);
        visit(x, y + 1);
    }
    if (cameFrom[goal] == NotReached)
        return {};

    std::vector<MazeCell> path;
    for (std::int32_t cell = goal;; cell = cameFrom[cell]) {
        path.push_back({cell % w, cell / w});
        if (cell == start)
            break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

MazeFigures MeasureMaze(const MazeGrid& grid, std::int32_t solutionLength) {
    const std::int32_t w = grid.MazeWidth;
    const std::int32_t h = grid.MazeHeight;
    const MazeCell entrance = MazeEntrance(grid);
    const MazeCell exit = MazeExit(grid);
    MazeFigures figures;
    figures.SolutionLength = solutionLength;
    const auto open = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && grid.At(x, y) == OpenCell;
    };
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            if (!open(x, y))
                continue;
            const int neighbours = open(x, y - 1) + open(x - 1, y) + open(x + 1, y) + open(x, y + 1);
            const bool opening = MazeCell{x, y} == entrance || MazeCell{x, y} == exit;
            // An entrance or exit with one open neighbour is no dead end, but either can still
            // count as a junction.
            if (neighbours == 1 && !opening)
                ++figures.DeadEnds;
            else if (neighbours >= 3)
                ++figures.Junctions;
        }
    return figures;
}

bool SolutionLengths::AnyWithin(std::int64_t lowest, std::int64_t highest) const {
    lowest = std::max<std::int64_t>(lowest, Shortest);
    highest = std::min<std::int64_t>(highest, Longest);
    if (lowest > highest)
        return false;
    // The first length of the series at or above `lowest`.
    const std::int64_t first = Shortest + (lowest - Shortest + Step - 1) / Step * Step;
    // Rounds up to a whole step: Shortest 5, Step 4 and lowest 10 give 5 + (5 + 3) / 4 * 4 = 13.
    // The clamp to Shortest keeps the difference from going negative; Step must be positive.
    return first <= highest;
}

} // namespace tessarin
