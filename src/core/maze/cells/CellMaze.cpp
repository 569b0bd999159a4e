// SPDX-License-Identifier: MIT
#include "maze/cells/CellMaze.h"

#include <algorithm>
#include <bit>

namespace tessarin {

// Keeps a maze as one byte per cell, with bit i set when side i is open, and solves and measures
// it. A passage is stored twice, once in each of its two cells, so changes go through Open or
// OpenBetween to keep both in step. The maze holds only a pointer to its grid, which must outlive
// it. The ends are mere records until OpenEnds cuts them into the outline, so SetEnds has to come
// before it. SolveCells then yields the path that MeasureCells takes.
CellMaze::CellMaze(const CellGrid& grid)
    : FGrid(&grid), FOpen(static_cast<std::size_t>(grid.Cells()), 0), FEntrance(grid.Entrance()),
      FExit(grid.Exit()) {}

void CellMaze::SetEnds(CellOpening entrance, CellOpening exit) {
    FEntrance = entrance;
    FExit = exit;
}

void CellMaze::Open(std::int32_t cell, int side) {
    FOpen[static_cast<std::size_t>(cell)] |= static_cast<std::uint8_t>(1u << side);
    std::array<std::int32_t, MostSides> neighbours{};
    FGrid->Neighbours(cell, neighbours);
    const std::int32_t neighbour = neighbours[static_cast<std::size_t>(side)];
    // A side on the outline has no cell beyond, so only this cell's bit is set; that is how an
    // entrance or exit is cut.
    if (neighbour != NoCell)
        FOpen[static_cast<std::size_t>(neighbour)] |=
            static_cast<std::uint8_t>(1u << FGrid->SideTowards(neighbour, cell));
}

// The two cells must be neighbours: SideTowards gives -1 otherwise, which is no valid shift.
void CellMaze::OpenBetween(std::int32_t cell, std::int32_t neighbour) {
    FOpen[static_cast<std::size_t>(cell)] |=
        static_cast<std::uint8_t>(1u << FGrid->SideTowards(cell, neighbour));
    FOpen[static_cast<std::size_t>(neighbour)] |=
        static_cast<std::uint8_t>(1u << FGrid->SideTowards(neighbour, cell));
}

void CellMaze::CloseAll() {
    std::fill(FOpen.begin(), FOpen.end(), std::uint8_t{0});
}

void CellMaze::OpenEnds() {
    // A goal inside the maze has side -1 and no wall to cut, so it is passed over.
    for (const CellOpening end : {FEntrance, FExit})
        if (end.Side >= 0)
            Open(end.Cell, end.Side);
}

namespace {

// Breadth first from the entrance through the sides `open` lets through; the way to the exit.
template <typename OpenSide>
std::vector<std::int32_t> ShortestWay(const CellGrid& grid, std::int32_t start, std::int32_t goal,
                                      OpenSide open) {
    // Doubles as the visited mark: NoCell means not reached yet. The start is its own predecessor,
    // which keeps it from being entered again and ends the walk back.
    std::vector<std::int32_t> cameFrom(static_cast<std::size_t>(grid.Cells()), NoCell);
    std::vector<std::int32_t> queue{start};
    queue.reserve(1024);
    cameFrom[static_cast<std::size_t>(start)] = start;
    std::array<std::int32_t, MostSides> neighbours{};
    // Cells are reached in order of distance, so the search can stop as soon as the goal has a
    // predecessor. When start and goal are the same, the loop never runs and the path is that one
    // cell.
    for (std::size_t next = 0; next < queue.size() && cameFrom[static_cast<std::size_t>(goal)] == NoCell;
         ++next) {
        const std::int32_t cell = queue[next];
        const int count = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            if (beyond != NoCell && open(cell, side) &&
                cameFrom[static_cast<std::size_t>(beyond)] == NoCell) {
                cameFrom[static_cast<std::size_t>(beyond)] = cell;
                queue.push_back(beyond);
            }
        }
    }
    if (cameFrom[static_cast<std::size_t>(goal)] == NoCell)
        return {};
    std::vector<std::int32_t> path{goal};
    while (path.back() != start)
        path.push_back(cameFrom[static_cast<std::size_t>(path.back())]);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

std::vector<std::int32_t> SolveCells(const CellMaze& maze) {
    return ShortestWay(maze.Grid(), maze.Entrance().Cell, maze.Exit().Cell,
                       [&maze](std::int32_t cell, int side) { return maze.IsOpen(cell, side); });
}

// With every side let through, this is the least number of cells a solution can have between the
// grid's own ends, both counted: 5 between opposite corners of 3 x 3 square rooms.
std::int32_t ShortestCellWay(const CellGrid& grid) {
    return static_cast<std::int32_t>(
        ShortestWay(grid, grid.Entrance().Cell, grid.Exit().Cell, [](std::int32_t, int) {
            return true;
        }).size());
}

MazeFigures MeasureCells(const CellMaze& maze, const std::vector<std::int32_t>& solution) {
    const CellGrid& grid = maze.Grid();
    const CellOpening exit = maze.Exit();
    // A goal inside the maze counts as one more way out of its cell. With a single passage it
    // makes 2, so it is no dead end; with two passages it makes 3, a junction.
    const auto openSides = [&](std::int32_t cell) {
        return std::popcount(maze.OpenSides(cell)) + (cell == exit.Cell && exit.Side < 0);
    };
    MazeFigures figures;
    figures.Rooms = grid.Cells();
    figures.SolutionLength = static_cast<std::int32_t>(solution.size());
    figures.SolutionRooms = figures.SolutionLength;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const int open = openSides(cell);
        figures.DeadEnds += open == 1;
        figures.Junctions += open >= 3;
    }
    for (const std::int32_t cell : solution)
        figures.Decisions += openSides(cell) >= 3;
    return figures;
}

void ReadBlockGrid(ConstMazeGrid grid, CellMaze& maze) {
    maze.CloseAll();
    const std::int32_t across = maze.Grid().Rooms().Across, down = maze.Grid().Rooms().Down;
    for (std::int32_t j = 0; j < down; ++j)
        for (std::int32_t i = 0; i < across; ++i) {
            // Room (i, j) is block cell (2i + 1, 2j + 1), and the wall to its right or below is
            // one block further. For room (1, 0), at (3, 1), those are (4, 1) and (3, 2). Looking
            // only right and down meets each inner wall once, as Open sets both cells' bits.
            const std::int32_t cell = j * across + i;
            if (i + 1 < across && grid.At(2 * i + 2, 2 * j + 1) == OpenCell)
                maze.Open(cell, 1);
            if (j + 1 < down && grid.At(2 * i + 1, 2 * j + 2) == OpenCell)
                maze.Open(cell, 2);
        }
    // The outline is read at two places only: above the first room (side 0, up) and below the last
    // (side 2, down).
    if (grid.At(1, 0) == OpenCell)
        maze.Open(0, 0);
    if (grid.At(grid.MazeWidth - 2, grid.MazeHeight - 1) == OpenCell)
        maze.Open(maze.Grid().Cells() - 1, 2);
}

} // namespace tessarin
