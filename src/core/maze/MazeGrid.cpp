// SPDX-License-Identifier: MIT
#include "maze/MazeGrid.h"

#include <algorithm>

namespace tessarin {

const SizePreset* PresetForSide(std::int32_t side) {
    const auto* row = std::find_if(SizePresets.begin(), SizePresets.end(),
                                   [side](const SizePreset& preset) { return preset.Side == side; });
    return row == SizePresets.end() ? nullptr : row;
}

void MakeMaze(MazeGrid grid, RandomSource& random) {
    const std::int32_t w = grid.MazeWidth;
    const std::int32_t h = grid.MazeHeight;

    std::fill_n(grid.MazeCells, static_cast<std::size_t>(w) * h, OpenCell);
    for (std::int32_t x = 0; x < w; ++x) {
        grid.At(x, 0) = WallCell;
        grid.At(x, h - 1) = WallCell;
    }
    for (std::int32_t y = 0; y < h; ++y) {
        grid.At(0, y) = WallCell;
        grid.At(w - 1, y) = WallCell;
    }
    grid.At(1, 0) = OpenCell;
    grid.At(w - 2, h - 1) = OpenCell;

    for (std::int32_t y = 2; y < h - 2; y += 2)
        for (std::int32_t x = 2; x < w - 2; x += 2)
            grid.At(x, y) = WallCell;

    // Topple each post into a free neighbour, column by column. Only the first column may topple
    // left; elsewhere that would close a room already joined. A refused draw (the target is already
    // a wall) draws again for the same post.
    for (std::int32_t x = 2; x < w - 2; x += 2) {
        const std::int32_t lowest = x == 2 ? 0 : 1;
        for (std::int32_t y = 2; y < h - 2; y += 2) {
            for (;;) {
                std::int32_t tx = x, ty = y;
                switch (random.RandomRange(lowest, 4)) {
                case 0:
                    tx = x - 1;
                    break;
                case 1:
                    tx = x + 1;
                    break;
                case 2:
                    ty = y - 1;
                    break;
                default:
                    ty = y + 1;
                    break;
                }
                std::uint8_t& target = grid.At(tx, ty);
                if (target == OpenCell) {
                    target = WallCell;
                    break;
                }
            }
        }
    }
}

} // namespace tessarin
