// SPDX-License-Identifier: MIT
// A shape on a grid: the cells of a base grid that a mask keeps, as a grid of their own. The kept
// cells are numbered afresh in the base's order; a side towards a cell left out is part of the
// outline, so every method, figure and writer serves a shape as it serves a whole grid.
#pragma once

#include "maze/cells/CellGrid.h"

#include <cstdint>
#include <vector>

namespace tessarin {

// One byte per cell of a grid: nonzero for the cells a shape holds.
using CellMask = std::vector<std::uint8_t>;

// The parts of the mask (cells joined through neighbours both in it) that do not touch, joined by
// the shortest bridges of cells: the parts' nearest cells found breadth first from all of them
// at once, and the bridges between the regions so found taken shortest first while they join
// parts not yet joined (a spanning tree of the parts). Adds the bridges' cells to the mask and
// returns how many it added. Precondition: mask.size() == grid.Cells().
std::int32_t JoinParts(const CellGrid& grid, CellMask& mask);

// How many cells the mask holds.
std::int32_t MaskedCount(const CellMask& mask);

class MaskedCells final : public CellGrid {
public:
    // The cells of `base` that `mask` holds; the entrance at the outline's top left and the exit at
    // its bottom right (CornerEnds). Preconditions: mask.size() == base.Cells(), at least two
    // cells held, all of them one part (JoinParts); `base` outlives this grid.
    MaskedCells(const CellGrid& base, const CellMask& mask);

    const CellGrid& Base() const { return *FBase; }
    std::int32_t BaseCell(std::int32_t cell) const { return FBaseCell[static_cast<std::size_t>(cell)]; }
    // The cell that a base cell is here, or NoCell when the mask leaves it out.
    std::int32_t CellOf(std::int32_t baseCell) const { return FCellOf[static_cast<std::size_t>(baseCell)]; }

    int Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const override;
    CellOutline Outline(std::int32_t cell) const override;
    PicturePoint Middle(std::int32_t cell) const override;
    PicturePoint Centre() const override;

private:
    const CellGrid* FBase;
    std::vector<std::int32_t> FBaseCell;
    std::vector<std::int32_t> FCellOf;
};

} // namespace tessarin
