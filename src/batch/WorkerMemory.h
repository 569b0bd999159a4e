// SPDX-License-Identifier: MIT
// How many workers, and how many mazes under way or waiting for the writer, a run keeps for mazes
// of a size and format: within half of the machine's memory, and within a fixed budget for the
// mazes in flight, so a run of large mazes takes no more memory on a machine with more cores.
#pragma once

#include "formats/MazeFormat.h"
#include "maze/MazeGrid.h"

#include <cstddef>
#include <cstdint>

namespace tessarin::batch {

// Bytes one worker holds at a time for a maze of `shape` in `format`: its grid, its picture's
// band, if the format needs one, the file's state (the JPEG coder's block states, the vector
// writers' copy of the walls) or the maze method's marks, whichever is more, and the solution
// with its marks when there are answers. An estimate, on the high side.
std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers);

// Bytes a finished maze holds while it waits for the writer: its grid, for the book's page; its
// files wait on the disk.
std::uint64_t BytesWaiting(MazeShape shape, bool book);

// What the mazes in flight may hold together, the workers' bytes and the waiting mazes'.
inline constexpr std::uint64_t InFlightBudget = std::uint64_t{384} << 20;

// The workers and the window of mazes under way or waiting for the writer (at least the workers,
// at most four a worker).
struct InFlight {
    unsigned Workers = 1;
    std::size_t Window = 4;
};

// `jobs`, or fewer, so the workers together stay within half of `memory` (0: not known) and the
// mazes in flight within InFlightBudget; one worker at least, whatever the budget. Raises
// EOutOfMemory when one worker alone would need more than `memory`.
InFlight InFlightThatFits(MazeShape shape, MazeFormat format, bool answers, bool book, unsigned jobs,
                          std::uint64_t memory);

} // namespace tessarin::batch
