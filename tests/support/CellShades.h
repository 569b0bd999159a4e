// SPDX-License-Identifier: MIT
// A maze read back from its picture: each cell's shade, from the grey of its block.
#pragma once

#include "maze/MazeGrid.h"

#include <cstddef>
#include <vector>

namespace tessarin::test {

enum class Shade { Wall, Path, Floor };

// The shade of a grey level: black walls (below 64), the white floor (above 192), the answer
// key's grey path between.
constexpr Shade ShadeOf(double grey) {
    return grey < 64 ? Shade::Wall : grey > 192 ? Shade::Floor : Shade::Path;
}

// The shade of every cell of a picture of `shape`, row by row, from the mean of its block's middle
// 4 x 4 pixels; `grey(x, y)` is the grey level of pixel (x, y).
template <class Grey> std::vector<Shade> CellShades(MazeShape shape, Grey grey) {
    std::vector<Shade> shades;
    shades.reserve(static_cast<std::size_t>(shape.Width) * shape.Height);
    for (int y = 0; y < shape.Height; ++y)
        for (int x = 0; x < shape.Width; ++x) {
            double sum = 0;
            for (int py = 8 * y + 14; py < 8 * y + 18; ++py)
                for (int px = 8 * x + 2; px < 8 * x + 6; ++px)
                    sum += grey(px, py);
            shades.push_back(ShadeOf(sum / 16));
        }
    return shades;
}

} // namespace tessarin::test
