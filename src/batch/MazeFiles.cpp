// SPDX-License-Identifier: MIT
#include "MazeFiles.h"

#include "Exceptions.h"
#include "Generate.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "formats/PngImage.h"
#include "picture/MazeBands.h"

#include <algorithm>
#include <cstdio>

namespace tessarin::batch {

namespace {

// The raster formats: the picture the window draws, encoded; the answer key is the same picture
// with its path marked.
void WriteRasterFile(const MazeWriters& writers, ConstMazeGrid grid, const std::vector<MazeCell>& path,
                     WallStyle walls, ByteSink& file) {
    if (writers.Format == MazeFormat::Jpeg && writers.Coder != nullptr) {
        writers.Coder->Encode(grid, path, file); // from the grid and the path alone
        return;
    }
    MazeBands picture(grid, *writers.Font, path, walls);
    if (writers.Format != MazeFormat::Jpeg)
        EncodePng(picture, file);
    else if (path.empty())
        EncodeJpeg(picture, MazeJpegQuality, file);
    else // a key's coefficients by libjpeg's C rule, whichever libjpeg codes the mazes
        EncodeGreyJpeg(picture, MazeJpegQuality, file);
}

// The vector formats read the grid: no picture is drawn.
void WriteVectorFile(const MazeWriters& writers, const MazeDescription& maze, const std::string& created,
                     ByteSink& file) {
    if (writers.Format == MazeFormat::Svg)
        WriteSvg(maze, *writers.VectorFace, file);
    else
        WritePdf(maze, *writers.VectorFace, file, created, writers.Paper);
}

} // namespace

std::string IsoDateTime(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.Year, time.Month, time.Day,
                  time.Hour, time.Minute, time.Second);
    return text;
}

void WriteMazeFile(const MazeWriters& writers, const MazeDescription& maze, bool answerKey, ByteSink& file,
                   const LocalTime& time) {
    if (FormatRow(writers.Format).NeedsPicture) {
        WriteRasterFile(writers, maze.Grid,
                        answerKey ? std::vector<MazeCell>(maze.Path.begin(), maze.Path.end())
                                  : std::vector<MazeCell>{},
                        maze.Walls, file);
        return;
    }
    WriteVectorFile(writers, answerKey ? maze : MazeDescription{maze.Shape, maze.Grid, {}, maze.Walls},
                    IsoDateTime(time), file);
}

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
