// SPDX-License-Identifier: MIT
// How many workers the machine's memory holds for mazes of a size and format.
#pragma once

#include "formats/MazeFormat.h"
#include "maze/MazeGrid.h"

#include <cstdint>

namespace tessarin::batch {

// Bytes one worker holds at a time for a maze of `shape` in `format`: its picture, if the format
// needs one, one maze's files and the grids of the few mazes waiting for the writer. An
// estimate, on the high side.
std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers);

// `jobs`, or fewer, so the workers together stay within half of `memory` (0: not known, `jobs`).
// Raises EOutOfMemory when one worker alone would need more than `memory`.
unsigned JobsThatFit(MazeShape shape, MazeFormat format, bool answers, unsigned jobs, std::uint64_t memory);

} // namespace tessarin::batch
