// SPDX-License-Identifier: MIT
// The maze as cells: every grid (square, hexagonal, triangular, polar) is a set of cells, each with
// its neighbours and its outline in the picture's pixels. Neighbours come from integer arithmetic
// alone, so a maze made on them is the same everywhere; outlines (doubles) are only drawn and
// written out. A cell's sides run clockwise on the picture, and side i of a cell lies against
// neighbour i of it (NoCell where the side is part of the grid's outer outline).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tessarin {

enum class GridKind { Square, Hex, Triangle, Polar };

struct GridKindRow {
    GridKind Kind;
    const char* Name; // "hex", as --grid takes it
};

inline constexpr std::array<GridKindRow, 4> GridKinds{{
    {GridKind::Square, "square"},
    {GridKind::Hex, "hex"},
    {GridKind::Triangle, "triangle"},
    {GridKind::Polar, "polar"},
}};

constexpr const GridKindRow& KindRow(GridKind kind) {
    return GridKinds[static_cast<int>(kind)];
}

// The row named `name`, or nullptr.
const GridKindRow* GridKindNamed(std::string_view name);

// The rooms of a grid: Across x Down cells; on the polar grid Across rings (the centre cell the
// first) and Down unused (1).
struct GridRooms {
    std::int32_t Across = 0;
    std::int32_t Down = 0;
    friend constexpr bool operator==(GridRooms, GridRooms) = default;
};

// The sizes each grid accepts: 2 to 2000 rooms each way (square: --cells' 5 to 4001 cells), 2 to
// 1000 rings.
inline constexpr std::int32_t FewestRooms = 2;
inline constexpr std::int32_t MostRooms = 2000;
inline constexpr std::int32_t MostRings = 1000;

// Whether a grid of that kind can have those rooms.
bool AreGridRooms(GridKind kind, GridRooms rooms);

// "WxH" rooms, or "N" rings on the polar grid, in plain decimal digits, when AreGridRooms.
std::optional<GridRooms> ParseGridRooms(GridKind kind, std::string_view text);

// The largest grid of the kind whose picture fits in side x side pixels, its passages as wide as
// the square grid's (16 pixels from a room's middle to its neighbour's). Precondition: side >= 64.
GridRooms RoomsForSide(GridKind kind, std::int32_t side);

// Where the outline of every grid but the square one stands in its picture: 4 pixels in from the
// left and right, 16 down from the top and up from the bottom, the labels' bands.
inline constexpr std::int32_t CellOutlineLeft = 4;
inline constexpr std::int32_t CellOutlineTop = 16;

inline constexpr std::int32_t NoCell = -1;
inline constexpr int MostSides = 6;

struct PicturePoint {
    double X = 0;
    double Y = 0;
};

// One side of an outline, from corner From to corner To; Arc: the shorter arc from From to To
// around the grid's Centre (polar grid, never half a turn or more), otherwise a straight line.
struct CellSide {
    PicturePoint From;
    PicturePoint To;
    bool Arc = false;
    std::int32_t Neighbour = NoCell;
};

struct CellOutline {
    std::array<CellSide, MostSides> Sides{};
    int Count = 0;
};

// A way in or out of the maze: a cell and its side on the outer outline; Side -1 when the way is
// the cell itself (the polar grid's goal at its centre).
struct CellOpening {
    std::int32_t Cell = 0;
    int Side = -1;
};

class CellGrid {
public:
    virtual ~CellGrid() = default;

    GridKind Kind() const { return FKind; }
    GridRooms Rooms() const { return FRooms; }
    std::int32_t Cells() const { return FCells; }
    std::int32_t PictureWidth() const { return FPictureWidth; }
    std::int32_t PictureHeight() const { return FPictureHeight; }
    // The way in (top left of the outline; on the polar grid at the top of the outer ring) and
    // the way out (bottom right; on the polar grid the centre cell).
    CellOpening Entrance() const { return FEntrance; }
    CellOpening Exit() const { return FExit; }

    // The neighbours of `cell`, one per side in the order of its outline; returns how many sides.
    // Precondition: 0 <= cell < Cells().
    virtual int Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const = 0;
    virtual CellOutline Outline(std::int32_t cell) const = 0;
    // A point well inside the cell, where the answer path passes.
    virtual PicturePoint Middle(std::int32_t cell) const = 0;
    // Where the polar grid's arcs are centred; (0, 0) on the other grids.
    virtual PicturePoint Centre() const { return {}; }

    // The side of `cell` that lies against `neighbour`, or -1.
    int SideTowards(std::int32_t cell, std::int32_t neighbour) const;

protected:
    CellGrid(GridKind kind, GridRooms rooms) : FKind(kind), FRooms(rooms) {}
    GridKind FKind;
    GridRooms FRooms;
    std::int32_t FCells = 0;
    std::int32_t FPictureWidth = 0;
    std::int32_t FPictureHeight = 0;
    CellOpening FEntrance;
    CellOpening FExit;
};

// The grid of that kind and size. Precondition: AreGridRooms(kind, rooms).
std::unique_ptr<CellGrid> MakeCellGrid(GridKind kind, GridRooms rooms);

} // namespace tessarin
