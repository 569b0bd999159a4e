// SPDX-License-Identifier: MIT
// What the picture tests draw: the label faces, each found once, and grids of any cell states.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"

#include <cstdint>
#include <vector>

namespace tessarin::test {

// The batch's font: "Terminal" at 7 points on a screen of 96 pixels per inch.
inline const LabelFont& Font96() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

// The same at 240: labels that reach down into the grid's first rows of cells.
inline const LabelFont& TallFont() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 240);
    return font;
}

// Gives every cell of the grid a state drawn at random, a wall, open or on the path (returned),
// whatever a maze could hold.
inline std::vector<MazeCell> RandomCellStates(MazeGrid grid, RandomSource& random) {
    std::vector<MazeCell> path;
    for (std::int32_t y = 0; y < grid.MazeHeight; ++y)
        for (std::int32_t x = 0; x < grid.MazeWidth; ++x) {
            const std::int32_t draw = random.RandomRange(0, 3);
            grid.At(x, y) = draw == 1 ? WallCell : OpenCell;
            if (draw == 2)
                path.push_back({x, y});
        }
    return path;
}

} // namespace tessarin::test
