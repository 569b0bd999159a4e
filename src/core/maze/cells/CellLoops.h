// SPDX-License-Identifier: MIT
// Loops in a made maze, as the classic braid makes them: dead ends opened into a neighbour, so a
// hand kept on the wall no longer leads everywhere and the maze has more than one way through.
#pragma once

#include "maze/Random.h"
#include "maze/cells/CellMaze.h"

#include <cstdint>

namespace tessarin {

inline constexpr int MostLoopsPercent = 100;

// Removes `percent` (0 to 100) of the maze's dead ends (cells with one open side and another
// neighbour to open into), rounded to the nearest, within one: the dead ends are taken in a random order, and
// each that is still one opens a closed side into a neighbour, a dead end itself when it has one (which
// removes two at once), drawn at random among those. Returns the walls opened. Run it before the ends are
// opened.
std::int32_t OpenLoops(CellMaze& maze, int percent, RandomSource& random);

} // namespace tessarin
