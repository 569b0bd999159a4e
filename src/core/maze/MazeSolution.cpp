// SPDX-License-Identifier: MIT
#include "maze/MazeSolution.h"

#include <algorithm>

namespace tessarin {

namespace {

// How a cell was reached, for walking back from the exit.
enum Step : std::uint8_t { NotReached, FromAbove, FromLeft, FromRight, FromBelow, Start };

} // namespace

std::vector<MazeCell> SolveMaze(ConstMazeGrid grid) {
    const std::int32_t w = grid.MazeWidth;
    const std::int32_t h = grid.MazeHeight;
    const MazeCell entrance = MazeEntrance(grid);
    const MazeCell exit = MazeExit(grid);
    if (grid.At(entrance.X, entrance.Y) != OpenCell || grid.At(exit.X, exit.Y) != OpenCell)
        return {};

    // A depth-first search from the entrance that tries the ways towards the exit (down, then
    // right) first. Each reached cell keeps the step it was reached by, one byte, and the stack
    // holds coordinates, so no index is ever divided back. The path found is the shortest, as the
    // open cells of a MakeMaze maze form a tree; on other grids it is a path, not always the shortest.
    std::vector<Step> reachedBy(static_cast<std::size_t>(w) * h, NotReached);
    std::vector<MazeCell> stack;
    stack.reserve(64);
    reachedBy[static_cast<std::size_t>(entrance.Y) * w + entrance.X] = Start;
    stack.push_back(entrance);
    const std::size_t goal = static_cast<std::size_t>(exit.Y) * w + exit.X;
    while (!stack.empty() && reachedBy[goal] == NotReached) {
        const MazeCell cell = stack.back();
        stack.pop_back();
        const auto visit = [&](std::int32_t x, std::int32_t y, Step step) {
            if (x < 0 || y < 0 || x >= w || y >= h)
                return;
            const std::size_t index = static_cast<std::size_t>(y) * w + x;
            if (grid.MazeCells[index] == OpenCell && reachedBy[index] == NotReached) {
                reachedBy[index] = step;
                stack.push_back({x, y});
            }
        };
        visit(cell.X, cell.Y - 1, FromBelow);
        visit(cell.X - 1, cell.Y, FromRight);
        visit(cell.X + 1, cell.Y, FromLeft);
        visit(cell.X, cell.Y + 1, FromAbove);
    }
    if (reachedBy[goal] == NotReached)
        return {};

    std::vector<MazeCell> path;
    for (MazeCell cell = exit;;) {
        path.push_back(cell);
        switch (reachedBy[static_cast<std::size_t>(cell.Y) * w + cell.X]) {
        case FromAbove:
            --cell.Y;
            break;
        case FromLeft:
            --cell.X;
            break;
        case FromRight:
            ++cell.X;
            break;
        case FromBelow:
            ++cell.Y;
            break;
        default:
            std::reverse(path.begin(), path.end());
            return path;
        }
    }
}

MazeFigures MeasureMaze(ConstMazeGrid grid, const std::vector<MazeCell>& solution) {
    const std::int32_t w = grid.MazeWidth;
    const std::int32_t h = grid.MazeHeight;
    const MazeCell entrance = MazeEntrance(grid);
    const MazeCell exit = MazeExit(grid);
    MazeFigures figures;
    figures.SolutionLength = static_cast<std::int32_t>(solution.size());
    figures.Rooms = ((w - 1) / 2) * ((h - 1) / 2);
    const auto count = [&](std::int32_t x, std::int32_t y, int neighbours) {
        const bool opening = MazeCell{x, y} == entrance || MazeCell{x, y} == exit;
        figures.DeadEnds += neighbours == 1 && !opening;
        figures.Junctions += neighbours >= 3;
    };
    const auto open = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h && grid.At(x, y) == OpenCell;
    };
    // Inside the frame every neighbour exists, so the cells are read by offset alone.
    for (std::int32_t y = 1; y < h - 1; ++y) {
        const std::uint8_t* row = &grid.At(0, y);
        for (std::int32_t x = 1; x < w - 1; ++x)
            if (row[x] == OpenCell)
                count(x, y,
                      (row[x - w] == OpenCell) + (row[x - 1] == OpenCell) + (row[x + 1] == OpenCell) +
                          (row[x + w] == OpenCell));
    }
    // The frame, where MakeMaze leaves only the entrance and the exit open.
    const auto frameCell = [&](std::int32_t x, std::int32_t y) {
        if (open(x, y))
            count(x, y, open(x, y - 1) + open(x - 1, y) + open(x + 1, y) + open(x, y + 1));
    };
    for (std::int32_t x = 0; x < w; ++x) {
        frameCell(x, 0);
        frameCell(x, h - 1);
    }
    for (std::int32_t y = 1; y < h - 1; ++y) {
        frameCell(0, y);
        frameCell(w - 1, y);
    }
    for (const MazeCell cell : solution) {
        if (cell.X % 2 == 0 || cell.Y % 2 == 0)
            continue;
        ++figures.SolutionRooms;
        // A room is never on the frame, so all four neighbours exist.
        figures.Decisions += open(cell.X, cell.Y - 1) + open(cell.X - 1, cell.Y) + open(cell.X + 1, cell.Y) +
                                 open(cell.X, cell.Y + 1) >=
                             3;
    }
    return figures;
}

std::string PercentText(std::int64_t part, std::int64_t whole) {
    const std::int64_t hundredths = whole == 0 ? 0 : (part * 10000 + whole / 2) / whole;
    const std::string decimals = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + (decimals.size() == 1 ? ".0" : ".") + decimals;
}

bool SolutionLengths::AnyWithin(std::int64_t lowest, std::int64_t highest) const {
    lowest = std::max<std::int64_t>(lowest, Shortest);
    highest = std::min<std::int64_t>(highest, Longest);
    if (lowest > highest)
        return false;
    // The first length of the series at or above `lowest`.
    const std::int64_t first = Shortest + (lowest - Shortest + Step - 1) / Step * Step;
    return first <= highest;
}

} // namespace tessarin
