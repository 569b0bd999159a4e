// SPDX-License-Identifier: MIT
// Drawing the maze: the picture made white at a given size, then the labels and the wall cells,
// each an 8 x 8 black block with its top-left pixel at (8x, 8y + 12).
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"

#include <cstdint>

namespace tessarin {

// Makes the picture width x height, every pixel white, whatever it held before.
void SetImageSize(Raster& picture, std::int32_t width, std::int32_t height);

// Draws "START" at (2, 0), "GOAL" at (width - 28, height - 8), then every wall cell as a black
// block. Precondition: the picture is white and the grid's MazeShape's picture size,
// 8 (MazeWidth + 1) x 8 (MazeHeight + 3) (SetImageSize ran).
void DrawMaze(Raster& picture, ConstMazeGrid grid, const LabelFont& font);

// The shade of the answer key's path: a mid grey, as far from the black walls as from the white
// floor in brightness, and free of colour, which JPEG keeps at a quarter of the resolution.
inline constexpr Rgb AnswerShade{128, 128, 128};

// Turns the maze's picture into its answer key: every cell of the path becomes an 8 x 8 block of
// AnswerShade. Precondition: DrawMaze drew the picture, and the cells lie in its grid.
void DrawSolution(Raster& picture, const std::vector<MazeCell>& path);

// The whole picture of a grid of any shape: SetImageSize to its MazeShape's picture size, DrawMaze
// in `font`, then DrawSolution of `path` (none: the maze itself).
void DrawMazePicture(Raster& picture, ConstMazeGrid grid, const LabelFont& font,
                     const std::vector<MazeCell>& path = {});

} // namespace tessarin
