// SPDX-License-Identifier: MIT
#include "MazeFiles.h"

#include "Exceptions.h"
#include "Generate.h"
#include "formats/JpegImage.h"
#include "formats/PngImage.h"
#include "picture/MazePicture.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace tessarin::batch {

namespace {

// The raster formats: the picture drawn as the window draws it, then encoded; the answer key is
// the same picture with its path marked.
MazeFileBytes MakeRasterFiles(const MazeWriters& writers, const MazeDescription& maze, bool answers,
                              Raster& picture) {
    MazeFileBytes files;
    const bool jpeg = writers.Format == MazeFormat::Jpeg;
    const std::vector<MazeCell> path(maze.Path.begin(), maze.Path.end());
    if (jpeg && writers.Coder != nullptr) {
        // From the grid and the path alone: no picture is drawn.
        files.Maze = writers.Coder->Encode(maze.Grid, {});
        if (answers)
            files.Answer = writers.Coder->Encode(maze.Grid, path);
        return files;
    }
    DrawMazePicture(picture, maze.Grid, *writers.Font);
    files.Maze = jpeg ? EncodeJpeg(picture, MazeJpegQuality) : EncodePng(picture);
    if (!answers)
        return files;
    DrawSolution(picture, path);
    // A key's coefficients by libjpeg's C rule, whichever libjpeg codes the mazes.
    files.Answer = jpeg ? EncodeGreyJpeg(picture, MazeJpegQuality) : EncodePng(picture);
    return files;
}

// The vector formats read the grid: no picture is drawn.
std::vector<std::uint8_t> VectorFile(const MazeWriters& writers, const MazeDescription& maze,
                                     const std::string& created) {
    MemorySink sink;
    if (writers.Format == MazeFormat::Svg)
        WriteSvg(maze, *writers.VectorFace, sink);
    else
        WritePdf(maze, *writers.VectorFace, sink, created);
    return std::move(sink.Bytes);
}

} // namespace

std::string IsoDateTime(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.Year, time.Month, time.Day,
                  time.Hour, time.Minute, time.Second);
    return text;
}

MazeFileBytes MakeMazeFiles(const MazeWriters& writers, const MazeDescription& maze, bool answers,
                            Raster& picture, const LocalTime& time) {
    if (FormatRow(writers.Format).NeedsPicture)
        return MakeRasterFiles(writers, maze, answers, picture);
    const std::string created = IsoDateTime(time);
    MazeFileBytes files;
    files.Maze = VectorFile(writers, {maze.Shape, maze.Grid, {}}, created);
    if (answers)
        files.Answer = VectorFile(writers, maze, created);
    return files;
}

std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(shape.PictureWidth()) * shape.PictureHeight();
    const std::uint64_t cells = static_cast<std::uint64_t>(shape.Width) * shape.Height;
    const bool raster = FormatRow(format).NeedsPicture;
    // A line-art JPEG takes about a tenth of a byte a pixel, a PNG far less, a vector file some
    // bytes per wall cell; the estimates allow several times that.
    const std::uint64_t file = raster ? pixels / 2 : 8 * cells;
    // The worker's picture (a JPEG's too, until the run's coder is ready), for a JPEG key coded
    // without the coder the coefficients EncodeGreyJpeg holds (3 bytes a pixel), the cells, one
    // maze's files in memory before they go to their temporaries, and the grids of the four mazes
    // it may have waiting for the writer (kept for a book's pages).
    const bool jpegKeys = answers && format == MazeFormat::Jpeg;
    return (raster ? 3 * pixels : 0) + (jpegKeys ? 3 * pixels : 0) + 5 * cells + file * (answers ? 2 : 1) +
           (1u << 20);
}

std::uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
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
