// SPDX-License-Identifier: MIT
#include "picture/MazePicture.h"

#include <algorithm>
#include <utility>

namespace tessarin {

void SetImageSize(Raster& picture, std::int32_t width, std::int32_t height) { picture.Resize(width, height, White); }

void DrawMaze(Raster& picture, const MazeGrid& grid, const LabelFont& font) {
    // The labels go first: a wall block that overlaps a glyph is wholly black.
    font.TextOut(picture, 2, 0, "START", Black);
    font.TextOut(picture, picture.Width() - 28, picture.Height() - 8, "GOAL", Black);
    // Every block lies inside the picture (the precondition), so its eight rows of 8 black RGB
    // pixels are painted directly: a FillRect per block takes four times as long.
    static_assert(Black.Red == 0 && Black.Green == 0 && Black.Blue == 0);
    for (std::int32_t y = 0; y < grid.MazeHeight; ++y)
        for (std::int32_t x = 0; x < grid.MazeWidth; ++x)
            if (grid.At(x, y) == WallCell)
                for (std::int32_t row = 8 * y + 12; row < 8 * y + 20; ++row)
                    std::fill_n(picture.Row(row) + 8 * 3 * x, 8 * 3, std::uint8_t{0});
}

void DrawSolution(Raster& picture, const std::vector<MazeCell>& path) {
    for (const MazeCell cell : path)
        picture.FillRect(8 * cell.X, 8 * cell.Y + 12, 8 * cell.X + 8, 8 * cell.Y + 20, AnswerShade);
}

namespace {

// A cell's pixels across one axis in the thin raster: whole pixels, walls ThinPixelWallWidth wide.
std::pair<std::int32_t, std::int32_t> ThinPixels(CellSpan span) {
    return {static_cast<std::int32_t>(span.Start), static_cast<std::int32_t>(span.Start + span.Width)};
}

} // namespace

void DrawThinMaze(Raster& picture, const MazeGrid& grid, const LabelFont& font) {
    font.TextOut(picture, 2, 0, "START", Black);
    font.TextOut(picture, picture.Width() - 28, picture.Height() - 8, "GOAL", Black);
    for (std::int32_t y = 0; y < grid.MazeHeight; ++y) {
        const auto [top, bottom] = ThinPixels(RowSpan(WallStyle::Thin, y, ThinPixelWallWidth));
        for (std::int32_t x = 0; x < grid.MazeWidth; ++x)
            if (grid.At(x, y) == WallCell) {
                const auto [left, right] = ThinPixels(ColumnSpan(WallStyle::Thin, x, ThinPixelWallWidth));
                picture.FillRect(left, top, right, bottom, Black);
            }
    }
}

void DrawThinSolution(Raster& picture, const std::vector<MazeCell>& path) {
    // The middle pixel of a cell, and the square of the line's width around it.
    const auto middle = [](std::int32_t start, double width) {
        return start + static_cast<std::int32_t>(width) / 2;
    };
    const auto centre = [&](MazeCell cell) {
        const CellSpan across = ColumnSpan(WallStyle::Thin, cell.X, ThinPixelWallWidth);
        const CellSpan down = RowSpan(WallStyle::Thin, cell.Y, ThinPixelWallWidth);
        return std::pair{middle(static_cast<std::int32_t>(across.Start), across.Width),
                         middle(static_cast<std::int32_t>(down.Start), down.Width)};
    };
    constexpr auto half = static_cast<std::int32_t>(ThinPixelPathWidth) / 2;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto [x, y] = centre(path[i]);
        const auto [fromX, fromY] = i == 0 ? std::pair{x, y} : centre(path[i - 1]);
        picture.FillRect(std::min(x, fromX) - half, std::min(y, fromY) - half, std::max(x, fromX) + half + 1,
                         std::max(y, fromY) + half + 1, AnswerShade);
    }
}

void DrawStyledPicture(Raster& picture, const MazeGrid& grid, const LabelFont& font, WallStyle style,
                       const std::vector<MazeCell>& path) {
    if (style == WallStyle::Block) {
        DrawMazePicture(picture, grid, font, path);
        return;
    }
    const MazeShape shape{grid.MazeWidth, grid.MazeHeight};
    SetImageSize(picture, shape.PictureWidth(), shape.PictureHeight());
    DrawThinMaze(picture, grid, font);
    DrawThinSolution(picture, path);
}

void DrawMazePicture(Raster& picture, const MazeGrid& grid, const LabelFont& font,
                     const std::vector<MazeCell>& path) {
    const MazeShape shape{grid.MazeWidth, grid.MazeHeight};
    SetImageSize(picture, shape.PictureWidth(), shape.PictureHeight());
    DrawMaze(picture, grid, font);
    DrawSolution(picture, path);
}

} // namespace tessarin
