// SPDX-License-Identifier: MIT
// How a maze's cells are drawn: Block, the picture's design (every cell an 8 x 8 block), or Thin,
// for print: narrow wall rows and columns and wide room rows and columns, so walls are thin lines
// between wide passages. Both fit the same picture: a pair of wall and room is 16 units either
// way.
#pragma once

#include "EnumTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessarin {

enum class WallStyle { Block, Thin };

struct WallStyleRow {
    WallStyle Style;
    const char* Name; // "block", as --walls takes it
    const char* Note; // what --help says of it after its name
};

inline constexpr std::array<WallStyleRow, 2> WallStyles{{
    {WallStyle::Block, "block", "the picture's blocks"},
    {WallStyle::Thin, "thin", "lines a fifth of a passage wide, for print"},
}};
static_assert(FollowsEnumOrder(WallStyles, &WallStyleRow::Style), "WallStyles in WallStyle's order");

// The style named `name` ("thin"), or nullopt.
constexpr std::optional<WallStyle> WallStyleNamed(std::string_view name) {
    for (const WallStyleRow& row : WallStyles)
        if (name == row.Name)
            return row.Style;
    return std::nullopt;
}

// A thin maze's walls are lines along the middles of the block grid's wall rows and columns, a
// fifth of a passage wide or so: 2.5 units in the vector writers, 3 whole pixels in a raster.
inline constexpr double ThinWallWidth = 2.5;
inline constexpr double ThinPixelWallWidth = 3;
// Its answer path: a line through the middles of the passages.
inline constexpr double ThinPathWidth = 4.5;
inline constexpr double ThinPixelPathWidth = 5;

// Where column x (or row y) of the grid lies along its axis, in picture units, and how wide it is.
// Rows start 12 units down, below the START label's band.
struct CellSpan {
    double Start = 0;
    double Width = 0;
};

constexpr CellSpan ColumnSpan(WallStyle style, std::int32_t x, double thinWall = ThinWallWidth) {
    if (style == WallStyle::Block)
        return {8.0 * x, 8};
    // The middle of wall column 2k lies where the block grid's lies, at 16k + 4, less half a
    // unit so that the whole thin grid stands centred in the block grid's place.
    const double wallMiddle = 16.0 * (x / 2) + 3.5;
    return x % 2 == 0 ? CellSpan{wallMiddle - thinWall / 2, thinWall}
                      : CellSpan{wallMiddle + thinWall / 2, 16 - thinWall};
}

constexpr CellSpan RowSpan(WallStyle style, std::int32_t y, double thinWall = ThinWallWidth) {
    const CellSpan across = ColumnSpan(style, y, thinWall);
    return {across.Start + 12, across.Width};
}

// The width of the lines walls are drawn with in the vector writers.
constexpr double WallLineWidth(WallStyle style) {
    return style == WallStyle::Block ? 8 : ThinWallWidth;
}

} // namespace tessarin
