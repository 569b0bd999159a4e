// SPDX-License-Identifier: MIT
#include "maze/cells/CellGrids.h"

#include <cmath>

namespace tessarin {

namespace {

// The hexagon's radius (middle to corner) for neighbours 16 apart, and the rows' spacing.
const double Radius = 16 / std::sqrt(3.0);
// The hexagons stand on a corner and are 2 x Radius high; each row reaches Radius / 2 into the
// next, which leaves 1.5 x Radius between middles.
const double RowStep = 1.5 * Radius;

} // namespace

HexCells::HexCells(GridRooms rooms) : CellGrid(GridKind::Hex, rooms) {
    FCells = rooms.Across * rooms.Down;
    // The first column's left edge is at 4 and an odd row's right edge at 16 x Across + 12, so
    // both margins are 4.
    FPictureWidth = 16 * rooms.Across + 16;
    FPictureHeight = HexPictureHeight(rooms.Down);
    // The first cell's upper left side and the last cell's lower right: they face rows -1 and
    // Down, so no cell lies beyond whatever the shift.
    FEntrance = {0, 5};
    FExit = {FCells - 1, 2};
}

int HexCells::Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const {
    const std::int32_t w = FRooms.Across, h = FRooms.Down;
    const std::int32_t i = cell % w, j = cell / w;
    // Odd rows stand half a cell to the right: their diagonal neighbours are one column on.
    const std::int32_t shift = j % 2;
    const auto at = [w, h](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h ? y * w + x : NoCell;
    };
    // Sides run clockwise from the upper right, so side s faces side (s + 3) % 6 of the neighbour.
    // With 4 columns and 3 rows, cell 5 (i = 1, j = 1, shift 1) gets 2, 6, 10, 9, 4, 1.
    neighbours[0] = at(i + shift, j - 1);
    neighbours[1] = at(i + 1, j);
    neighbours[2] = at(i + shift, j + 1);
    neighbours[3] = at(i + shift - 1, j + 1);
    neighbours[4] = at(i - 1, j);
    neighbours[5] = at(i + shift - 1, j - 1);
    return 6;
}

PicturePoint HexCells::Middle(std::int32_t cell) const {
    const std::int32_t i = cell % FRooms.Across, j = cell / FRooms.Across;
    return {12.0 + 16 * i + 8 * (j % 2), 16 + Radius + RowStep * j};
}

CellOutline HexCells::Outline(std::int32_t cell) const {
    const PicturePoint m = Middle(cell);
    const PicturePoint corners[6] = {{m.X, m.Y - Radius},         {m.X + 8, m.Y - Radius / 2},
                                     {m.X + 8, m.Y + Radius / 2}, {m.X, m.Y + Radius},
                                     {m.X - 8, m.Y + Radius / 2}, {m.X - 8, m.Y - Radius / 2}};
    std::array<std::int32_t, MostSides> neighbours{};
    Neighbours(cell, neighbours);
    CellOutline outline;
    outline.Count = 6;
    // The corners start at the top and run clockwise, so the edge from corner `side` to the next
    // is the one Neighbours gives that number.
    for (int side = 0; side < 6; ++side)
        outline.Sides[static_cast<std::size_t>(side)] = {corners[side], corners[(side + 1) % 6], false,
                                                         neighbours[static_cast<std::size_t>(side)]};
    return outline;
}

} // namespace tessarin
