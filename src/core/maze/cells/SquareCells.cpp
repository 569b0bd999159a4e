// SPDX-License-Identifier: MIT
#include "maze/cells/CellGrids.h"

namespace tessarin {

// Lays out 16 by 16 squares numbered row by row from the top left, so a cell's column and row are
// its remainder and quotient by the number across. Neighbours and Outline share one side order
// (top, right, bottom, left), and the entrance and exit use it too: the top of cell 0 and the
// bottom of the last cell. The shift moves corners and middles but leaves the picture size alone.
SquareCells::SquareCells(GridRooms rooms, double shift) : CellGrid(GridKind::Square, rooms), FShift(shift) {
    FCells = rooms.Across * rooms.Down;
    FPictureWidth = 16 * rooms.Across + 16;
    FPictureHeight = 16 * rooms.Down + 32;
    FEntrance = {0, 0};
    FExit = {FCells - 1, 2};
}

int SquareCells::Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const {
    const std::int32_t w = FRooms.Across;
    const std::int32_t i = cell % w, j = cell / w;
    neighbours[0] = j > 0 ? cell - w : NoCell;
    neighbours[1] = i + 1 < w ? cell + 1 : NoCell;
    neighbours[2] = j + 1 < FRooms.Down ? cell + w : NoCell;
    neighbours[3] = i > 0 ? cell - 1 : NoCell;
    return 4;
}

CellOutline SquareCells::Outline(std::int32_t cell) const {
    const double left = 16.0 * (cell % FRooms.Across) + 4 + FShift;
    const double top = 16.0 * (cell / FRooms.Across) + 16 + FShift;
    // Clockwise from the top left, so side k runs from corner k to the next and matches
    // neighbours[k]; side 3 wraps round to corner 0.
    const PicturePoint corners[4] = {{left, top}, {left + 16, top}, {left + 16, top + 16}, {left, top + 16}};
    std::array<std::int32_t, MostSides> neighbours{};
    Neighbours(cell, neighbours);
    CellOutline outline;
    outline.Count = 4;
    for (int side = 0; side < 4; ++side)
        outline.Sides[static_cast<std::size_t>(side)] = {corners[side], corners[(side + 1) % 4], false,
                                                         neighbours[static_cast<std::size_t>(side)]};
    return outline;
}

PicturePoint SquareCells::Middle(std::int32_t cell) const {
    return {16.0 * (cell % FRooms.Across) + 12 + FShift, 16.0 * (cell / FRooms.Across) + 24 + FShift};
}

} // namespace tessarin
