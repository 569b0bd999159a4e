// SPDX-License-Identifier: MIT
#include "maze/methods/RoomCells.h"

#include <algorithm>

namespace tessarin {

// Lays down solid wall first and then carves the rooms and border openings out of it, so the fill
// must come before the other writes.
RoomCells::RoomCells(MazeGrid grid)
    : Grid(grid), Across((grid.MazeWidth - 1) / 2),
      Down((grid.MazeHeight - 1) / 2), Steps{-grid.MazeWidth, -1, 1, grid.MazeWidth} {
    const std::int32_t w = grid.MazeWidth;
    const std::int32_t h = grid.MazeHeight;
    std::fill_n(grid.MazeCells, static_cast<std::size_t>(w) * h, WallCell);
    for (std::int32_t y = 1; y < h; y += 2)
        for (std::int32_t x = 1; x < w; x += 2)
            grid.At(x, y) = OpenCell;
    // The openings touch the first room from above and the last from below: a 7 x 5 grid has 3 x 2
    // rooms and opens at (1, 0) and (5, 4).
    grid.At(1, 0) = OpenCell;
    grid.At(w - 2, h - 1) = OpenCell;
}

} // namespace tessarin
