// SPDX-License-Identifier: MIT
// The check every finished maze must pass, whatever its method and whatever the random source
// said: the frame with its two openings, a wall on every post, every room open, and the open
// cells one tree (connected, one edge fewer than cells) reached from the entrance.
#pragma once

#include "maze/MazeGrid.h"

namespace tessarin::test {

// Adds a gtest failure for every property the grid misses. Precondition: W, H odd, at least 5.
void ExpectPerfectMaze(ConstMazeGrid grid);

} // namespace tessarin::test
