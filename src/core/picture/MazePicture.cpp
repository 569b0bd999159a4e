// SPDX-License-Identifier: MIT
#include "picture/MazePicture.h"

#include <algorithm>

namespace tessarin {

void SetImageSize(Raster& picture, std::int32_t width, std::int32_t height) {
    picture.Resize(width, height, White);
}

void DrawMaze(Raster& picture, ConstMazeGrid grid, const LabelFont& font) {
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

void DrawMazePicture(Raster& picture, ConstMazeGrid grid, const LabelFont& font,
                     const std::vector<MazeCell>& path) {
    const MazeShape shape{grid.MazeWidth, grid.MazeHeight};
    SetImageSize(picture, shape.PictureWidth(), shape.PictureHeight());
    DrawMaze(picture, grid, font);
    DrawSolution(picture, path);
}

} // namespace tessarin
