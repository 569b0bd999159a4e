// SPDX-License-Identifier: MIT
#include "WorkerMemory.h"

#include "Exceptions.h"

#include <algorithm>

namespace tessarin::batch {

std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers) {
    const std::uint64_t rowBytes = 3 * static_cast<std::uint64_t>(shape.PictureWidth());
    const std::uint64_t cells = static_cast<std::uint64_t>(shape.Width) * shape.Height;
    const bool raster = FormatRow(format).NeedsPicture;
    // A raster file is made a band at a time: the band, libjpeg's or libpng's rows, and the JPEG
    // coder's block states (a byte a cell) or the path's cells by row. The vector writers hold
    // some bytes per wall cell. The files go to their temporaries as they are made.
    const std::uint64_t file = raster ? 128 * rowBytes + 2 * cells : 8 * cells;
    // The worker's cells, its path and the solver's marks with answers, the grids of the four
    // mazes it may have waiting for the writer (kept for a book's pages), and the maze method's
    // marks and lists (at most 8 bytes a cell, Prim's).
    return file + (answers ? 9 : 3) * cells + 8 * cells + (1u << 20);
}

unsigned JobsThatFit(MazeShape shape, MazeFormat format, bool answers, unsigned jobs, std::uint64_t memory) {
    if (memory == 0)
        return jobs;
    const std::uint64_t perWorker = BytesPerWorker(shape, format, answers);
    if (perWorker > memory)
        throw EOutOfMemory();
    return static_cast<unsigned>(std::clamp<std::uint64_t>(memory / 2 / perWorker, 1, std::max(jobs, 1u)));
}

} // namespace tessarin::batch
