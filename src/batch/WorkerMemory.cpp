// SPDX-License-Identifier: MIT
#include "WorkerMemory.h"

#include "Exceptions.h"

#include <algorithm>

namespace tessarin::batch {

std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers) {
    const std::uint64_t rowBytes = 3 * static_cast<std::uint64_t>(shape.PictureWidth());
    const std::uint64_t cells = static_cast<std::uint64_t>(shape.Width) * shape.Height;
    // A raster file is made a band at a time: the band and libjpeg's or libpng's rows. The files
    // go to the disk as they are made.
    const std::uint64_t band = FormatRow(format).NeedsPicture ? 128 * rowBytes : 0;
    // The grid, a byte a cell; the JPEG coder's block states (a byte a cell), the vector writers'
    // bits and runs, or the method's marks and lists (about two bytes a cell at most, Prim's and
    // Kruskal's), never at once; with answers, the path and the solver's marks.
    return band + (answers ? 5 : 3) * cells + (1u << 20);
}

std::uint64_t BytesWaiting(MazeShape shape, bool book) {
    return book ? static_cast<std::uint64_t>(shape.Width) * shape.Height : 0;
}

InFlight InFlightThatFits(MazeShape shape, MazeFormat format, bool answers, bool book, unsigned jobs,
                          std::uint64_t memory) {
    jobs = std::max(jobs, 1u);
    const std::uint64_t perWorker = BytesPerWorker(shape, format, answers);
    const std::uint64_t waiting = BytesWaiting(shape, book);
    if (memory != 0 && perWorker > memory)
        throw EOutOfMemory();
    std::uint64_t workers = std::min<std::uint64_t>(jobs, InFlightBudget / (perWorker + waiting));
    if (memory != 0)
        workers = std::min(workers, memory / 2 / perWorker);
    workers = std::max<std::uint64_t>(workers, 1);
    // Each worker's maze may wait for the writer while the worker makes the next; what is left of
    // the budget holds more of them, up to four a worker.
    std::uint64_t window = 4 * workers;
    if (waiting > 0) {
        const std::uint64_t held = workers * perWorker;
        const std::uint64_t left = InFlightBudget > held ? InFlightBudget - held : 0;
        window = std::clamp<std::uint64_t>(left / waiting, workers, 4 * workers);
    }
    return {static_cast<unsigned>(workers), static_cast<std::size_t>(window)};
}

} // namespace tessarin::batch
