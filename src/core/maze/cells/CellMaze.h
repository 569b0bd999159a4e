// SPDX-License-Identifier: MIT
// A maze on a grid of cells: which sides are open (passages between neighbours, and the openings
// in the outer outline), and what that asks of whoever walks it: the solution and the figures.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/cells/CellGrid.h"

#include <cstdint>
#include <vector>

namespace tessarin {

class CellMaze {
public:
    // Every side closed, the ends the grid's own. The grid must outlive the maze.
    explicit CellMaze(const CellGrid& grid);

    const CellGrid& Grid() const { return *FGrid; }
    bool IsOpen(std::int32_t cell, int side) const {
        return (FOpen[static_cast<std::size_t>(cell)] >> side & 1) != 0;
    }
    // One bit per side, bit i for side i.
    std::uint8_t OpenSides(std::int32_t cell) const { return FOpen[static_cast<std::size_t>(cell)]; }
    // Opens the side, and the neighbour's side against it.
    void Open(std::int32_t cell, int side);
    // Opens the passage between two neighbours. Precondition: they are neighbours.
    void OpenBetween(std::int32_t cell, std::int32_t neighbour);
    // Closes every side, then opens the entrance's and the exit's sides in the outline.
    void CloseAll();
    void OpenEnds();

    // The way in and the way out: the grid's Entrance() and Exit() unless set otherwise (the
    // ends rules). Precondition of SetEnds: each opening's side, when not -1, has no cell beyond.
    CellOpening Entrance() const { return FEntrance; }
    CellOpening Exit() const { return FExit; }
    void SetEnds(CellOpening entrance, CellOpening exit);

private:
    const CellGrid* FGrid;
    std::vector<std::uint8_t> FOpen;
    CellOpening FEntrance;
    CellOpening FExit;
};

// The cells from the entrance to the exit, both included, each a neighbour through an open side
// of the one before, the shortest such way (breadth first, sides in their order). Empty when the
// exit cannot be reached.
std::vector<std::int32_t> SolveCells(const CellMaze& maze);

// The fewest cells any maze of the grid can have on its solution: the shortest way with every
// side open, between the grid's own ends.
std::int32_t ShortestCellWay(const CellGrid& grid);

// The figures of a maze whose solution is `solution` (SolveCells's). Every cell is a room:
// SolutionLength and SolutionRooms are the cells on the solution, Rooms all cells. A cell's open
// sides include the openings of the outline; a goal inside the maze (side -1: the polar grid's
// centre, the centre ends rule) counts one more, so it is never a dead end.
MazeFigures MeasureCells(const CellMaze& maze, const std::vector<std::int32_t>& solution);

// The square block grid's maze read into a maze of SquareCells: room (i, j) is block cell
// (2i + 1, 2j + 1), and a side is open where the block between two rooms is, or the entrance's
// and exit's blocks in the frame. Precondition: the grid is (2W + 1) x (2H + 1) for the maze's
// W x H square grid.
void ReadBlockGrid(ConstMazeGrid grid, CellMaze& maze);

} // namespace tessarin
