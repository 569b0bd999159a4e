// SPDX-License-Identifier: MIT
#include "maze/cells/CellGrids.h"

#include <cmath>

namespace tessarin {

namespace {

// Half a triangle's side: neighbours' middles are 16 apart when the triangles are 24 high.
const double HalfSide = 8 * std::sqrt(3.0);

// Orientation alternates along rows and columns, so triangles that share a side point opposite
// ways; the first one points up.
bool PointsUp(std::int32_t i, std::int32_t j) {
    return (i + j) % 2 == 0;
}

} // namespace

TriangleCells::TriangleCells(GridRooms rooms) : CellGrid(GridKind::Triangle, rooms) {
    FCells = rooms.Across * rooms.Down;
    FPictureWidth = TrianglePictureWidth(rooms.Across);
    FPictureHeight = 24 * rooms.Down + 32;
    // In through the top of the first triangle pointing down, out through the bottom of the last
    // one pointing up.
    FEntrance = {1, 0};
    const std::int32_t last = rooms.Down - 1;
    // Where the bottom row ends in a triangle pointing down, the one to its left points up. With 5
    // across and 2 down, column 4 of row 1 has the odd sum 5, so the exit is column 3, cell 8.
    const std::int32_t lastUp = PointsUp(rooms.Across - 1, last) ? rooms.Across - 1 : rooms.Across - 2;
    FExit = {last * rooms.Across + lastUp, 1};
}

int TriangleCells::Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const {
    const std::int32_t w = FRooms.Across;
    const std::int32_t i = cell % w, j = cell / w;
    const std::int32_t left = i > 0 ? cell - 1 : NoCell;
    const std::int32_t right = i + 1 < w ? cell + 1 : NoCell;
    // Pointing up, the sides are right, bottom, left; pointing down, they are top, right, left.
    // Outline orders its corners to match, so the two must change together.
    if (PointsUp(i, j)) {
        neighbours[0] = right;
        neighbours[1] = j + 1 < FRooms.Down ? cell + w : NoCell;
    } else {
        neighbours[0] = j > 0 ? cell - w : NoCell;
        neighbours[1] = right;
    }
    neighbours[2] = left;
    return 3;
}

PicturePoint TriangleCells::Middle(std::int32_t cell) const {
    const std::int32_t i = cell % FRooms.Across, j = cell / FRooms.Across;
    // The centroid lies two thirds of the height from the apex: 16 of 24 below the row's top when
    // pointing up, 8 when pointing down.
    return {4 + HalfSide * (i + 1), 16.0 + 24 * j + (PointsUp(i, j) ? 16 : 8)};
}

CellOutline TriangleCells::Outline(std::int32_t cell) const {
    const std::int32_t i = cell % FRooms.Across, j = cell / FRooms.Across;
    // Columns advance by half a side while each triangle is a whole side wide, so adjacent ones
    // overlap in x and share a slanted edge.
    const double left = 4 + HalfSide * i, top = 16.0 + 24 * j;
    std::array<PicturePoint, 3> corners;
    if (PointsUp(i, j))
        corners = {{{left + HalfSide, top}, {left + 2 * HalfSide, top + 24}, {left, top + 24}}};
    else
        corners = {{{left, top}, {left + 2 * HalfSide, top}, {left + HalfSide, top + 24}}};
    std::array<std::int32_t, MostSides> neighbours{};
    Neighbours(cell, neighbours);
    CellOutline outline;
    outline.Count = 3;
    for (std::size_t side = 0; side < 3; ++side)
        outline.Sides[side] = {corners[side], corners[(side + 1) % 3], false, neighbours[side]};
    return outline;
}

} // namespace tessarin
