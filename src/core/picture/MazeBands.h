// SPDX-License-Identifier: MIT
// The picture DrawMazePicture draws of a grid and a path, drawn a band of rows at a time instead:
// each band's pixels are exactly those rows of the whole picture, and memory grows with the
// picture's width only.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/WallStyle.h"
#include "picture/LabelFont.h"
#include "picture/PictureRows.h"
#include "picture/Raster.h"

#include <cstdint>
#include <vector>

namespace tessarin {

class MazeBands final : public PictureRows {
public:
    // Rows drawn at a time: two MCU rows of a 4:2:0 JPEG.
    static constexpr std::int32_t BandRows = 32;

    // The picture of `grid` (its cells must outlive this object and stay as they are) with the
    // labels in `font` (the same) and `path` shaded (none: the maze itself). Cells of the path
    // outside the grid are drawn as DrawSolution draws them, clipped at the picture's edges.
    // In Thin style each wall cell is a black rectangle ThinPixelWallWidth pixels across its wall
    // line (ColumnSpan, RowSpan), and the path a line ThinPixelPathWidth wide through the middles
    // of its cells, in AnswerShade; the labels stand where they do in Block style.
    MazeBands(ConstMazeGrid grid, const LabelFont& font, const std::vector<MazeCell>& path,
              WallStyle walls = WallStyle::Block);

    std::int32_t Width() const override { return FWidth; }
    std::int32_t Height() const override { return FHeight; }
    // Draws BandRows rows from `top` (fewer at the bottom) into a raster of its own.
    const Raster& RowsFrom(std::int32_t top) override;

private:
    void DrawThin(std::int32_t top, std::int32_t rows);
    bool OnPath(std::int32_t x, std::int32_t y) const;

    ConstMazeGrid FGrid;
    WallStyle FWalls;
    const LabelFont* FFont;
    std::int32_t FWidth, FHeight;
    // The path's cells in the grid, row by row: the columns of row y are
    // FPathColumns[FPathRowStart[y] .. FPathRowStart[y + 1]), in order.
    std::vector<std::uint32_t> FPathRowStart;
    std::vector<std::int32_t> FPathColumns;
    std::vector<MazeCell> FPathOutside; // cells outside the grid
    Raster FBand;
};

} // namespace tessarin
