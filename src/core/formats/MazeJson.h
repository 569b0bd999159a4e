// SPDX-License-Identifier: MIT
// The JSON description of a maze of cells, for game makers and for checking by other programs:
// the grid, every cell with its outline's corners in the picture's pixels (as in the PNG and SVG
// of the same maze), its neighbours and which sides are open, the entrance, the exit, the
// solution, the seed and the method. doc/maze.schema.json is its JSON Schema.
#pragma once

#include "files/ByteSink.h"
#include "maze/cells/CellMaze.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessarin {

// The facts of how the maze was made.
struct MazeOrigin {
    std::uint64_t Seed = 0;
    std::string_view Method; // "prim"
};

// Writes the description into `sink` a part at a time. `solution` is SolveCells's path.
void WriteMazeJson(const CellMaze& maze, std::span<const std::int32_t> solution, const MazeOrigin& origin,
                   ByteSink& sink);

// A picture coordinate as the description writes it: rounded to thousandths, without trailing
// zeros ("12", "13.856", "-0.5").
std::string JsonCoordinate(double value);

} // namespace tessarin
