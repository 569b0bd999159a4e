// SPDX-License-Identifier: MIT
// Shapes of mazes as masks of cells: the cells whose middles lie inside an outline (a built-in
// shape's) or on the dark pixels of a picture, fitted into the span of the grid's cells with the
// outline's or picture's proportions kept, centred. Only IEEE operations in a fixed order (the
// build turns contraction off for this file), so a shape holds the same cells everywhere.
#pragma once

#include "maze/cells/CellGrid.h"
#include "maze/cells/MaskedCells.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessarin {

enum class BuiltInShape { Circle, Heart, Star, Triangle, Hexagon, Diamond };

struct BuiltInShapeRow {
    BuiltInShape Shape;
    const char* Name; // "heart", as --shape takes it
};

inline constexpr std::array<BuiltInShapeRow, 6> BuiltInShapes{{
    {BuiltInShape::Circle, "circle"},
    {BuiltInShape::Heart, "heart"},
    {BuiltInShape::Star, "star"},
    {BuiltInShape::Triangle, "triangle"},
    {BuiltInShape::Hexagon, "hexagon"},
    {BuiltInShape::Diamond, "diamond"},
}};

std::optional<BuiltInShape> BuiltInShapeNamed(std::string_view name);

// The shape's outline: a closed polygon (the last corner joins the first), y pointing down, in
// units of its own (only its proportions matter).
std::vector<PicturePoint> ShapeOutline(BuiltInShape shape);

// The cells whose middles lie inside the polygon (even-odd), the polygon fitted into the grid's
// cells. Precondition: at least three corners, not all on a line.
CellMask MaskInsideOutline(const CellGrid& grid, std::span<const PicturePoint> polygon);

// A picture as a shape: Width x Height pixels, row by row, nonzero for a dark one (inside).
struct ShapePicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Dark;
};

// The cells whose middles fall on a dark pixel of the picture fitted into the grid's cells.
// Precondition: Width, Height >= 1 and Dark has Width x Height bytes.
CellMask MaskOnPicture(const CellGrid& grid, const ShapePicture& picture);

} // namespace tessarin
