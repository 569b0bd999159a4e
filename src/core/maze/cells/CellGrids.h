// SPDX-License-Identifier: MIT
// The four grids of cells. Every grid leaves a band of 16 pixels above and below its outline for
// the labels, as the square block picture does.
#pragma once

#include "maze/cells/CellGrid.h"

#include <vector>

namespace tessarin {

// The picture heights of hex grids and widths of triangle grids, in integers (their outlines'
// sides have lengths of sqrt 3).
std::int32_t HexPictureHeight(std::int32_t down);
std::int32_t TrianglePictureWidth(std::int32_t across);

// Rooms in rows, 16 pixels apart: room (i, j) is the square from (16i + 4, 16j + 16), where the
// middles of the block picture's walls run, so the square block grid's maze of (2W + 1) x (2H + 1)
// cells is this grid's. Sides: up, right, down, left. `shift` moves every corner that far right
// and down: -0.5 for the thin walls' middles (ColumnSpan).
class SquareCells final : public CellGrid {
public:
    explicit SquareCells(GridRooms rooms, double shift = 0);
    int Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const override;
    CellOutline Outline(std::int32_t cell) const override;
    PicturePoint Middle(std::int32_t cell) const override;

private:
    double FShift;
};

// Hexagons with a corner at the top, rows of Across, every second row half a hexagon to the right;
// neighbours 16 pixels apart. Sides: up right, right, down right, down left, left, up left.
class HexCells final : public CellGrid {
public:
    explicit HexCells(GridRooms rooms);
    int Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const override;
    CellOutline Outline(std::int32_t cell) const override;
    PicturePoint Middle(std::int32_t cell) const override;
};

// Triangles 24 pixels high, pointing up where column + row is even and down between; rows of
// Across. Sides of one pointing up: right, down, left; pointing down: up, right, left.
class TriangleCells final : public CellGrid {
public:
    explicit TriangleCells(GridRooms rooms);
    int Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const override;
    CellOutline Outline(std::int32_t cell) const override;
    PicturePoint Middle(std::int32_t cell) const override;
};

// Rings 16 pixels deep around a centre cell of radius 16. A ring has as many cells as the ring
// inside it or a whole multiple of that: round(2 pi r / inner cells), 2 pi taken as 710 / 113, so
// cells stay about as wide as they are deep. Cell k of ring r spans k / n to (k + 1) / n of a turn
// clockwise from the top. Sides: the outer arcs (one per cell outside, clockwise), the line at its
// clockwise end, the inner arc, the line at its other end; the centre cell: one arc per cell of
// the first ring.
class PolarCells final : public CellGrid {
public:
    explicit PolarCells(GridRooms rooms);
    int Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const override;
    CellOutline Outline(std::int32_t cell) const override;
    PicturePoint Middle(std::int32_t cell) const override;
    PicturePoint Centre() const override;

    std::int32_t Rings() const { return FRooms.Across; }
    std::int32_t RingCells(std::int32_t ring) const { return FCount[static_cast<std::size_t>(ring)]; }
    std::int32_t RingOf(std::int32_t cell) const;

private:
    std::vector<std::int32_t> FFirst; // each ring's first cell, and the number of cells at the end
    std::vector<std::int32_t> FCount; // cells in each ring
};

} // namespace tessarin
