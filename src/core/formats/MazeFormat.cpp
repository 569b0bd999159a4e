// SPDX-License-Identifier: MIT
#include "formats/MazeFormat.h"

#include "formats/CellFiles.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "formats/MazeJpegCoder.h"
#include "formats/PngImage.h"
#include "formats/VectorMaze.h"
#include "maze/cells/CellGrids.h"
#include "picture/MazeBands.h"
#include "picture/MazePicture.h"
#include "system/MazeFileName.h"

#include <algorithm>
#include <vector>

namespace tessarin {

namespace {

// A maze of cells goes to the cells' writers in its format; true when it was one.
bool WroteCells(MazeFormat format, const MazeDescription& maze, const MazeWriters& with,
                const LocalTime& time, ByteSink& file) {
    // A null Cells means the maze lies in the block grid, maze.Grid, and nothing has gone to
    // `file` yet, so the caller goes on with its own writer.
    if (maze.Cells == nullptr)
        return false;
    // All five writers come through here first, so the format is passed on. The key's path is
    // CellPath here, not Path.
    WriteCellFile(format, {with.Font, with.VectorFace, with.Paper, with.PixelsPerInch, with.SvgTitle},
                  {maze.Cells, maze.CellPath}, IsoDateTime(time), file,
                  {maze.Seed, MethodRow(maze.Method).Name});
    // The caller must return on true, or a second document would follow the first in `file`.
    return true;
}

} // namespace

// After cells, a ready picture is tried first, then the coder alone, then drawing in bands. Each
// route writes one whole JPEG and returns.
void WriteJpegMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                   ByteSink& file) {
    if (WroteCells(MazeFormat::Jpeg, maze, with, time, file))
        return;
    const std::vector<MazeCell> path(maze.Path.begin(), maze.Path.end());
    if (with.Picture != nullptr) {
        if (with.Coder != nullptr) {
            // The coder works from the grid and path where its tables allow; the picture is its
            // fallback, and only then is the path drawn into it.
            file.Write(with.Coder->Encode(maze.Grid, path, *with.Picture));
            return;
        }
        if (path.empty()) {
            // The quality at which the coder checks its own bytes against EncodeJpeg, so a maze
            // comes out the same with or without a coder.
            file.Write(EncodeJpeg(*with.Picture, MazeJpegQuality));
            return;
        }
        // This marks the caller's raster itself, which still holds the path afterwards.
        DrawSolution(*with.Picture, path);
        file.Write(EncodeGreyJpeg(*with.Picture, MazeJpegQuality));
        return;
    }
    if (with.Coder != nullptr) {
        with.Coder->Encode(maze.Grid, path, file); // from the grid and the path alone
        return;
    }
    // Font is dereferenced here, so it must be set when there is neither a picture nor a coder.
    MazeBands picture(maze.Grid, *with.Font, path, maze.Walls);
    if (path.empty())
        EncodeJpeg(picture, MazeJpegQuality, file);
    else // a key's coefficients by libjpeg's C rule, whichever libjpeg codes the mazes
        EncodeGreyJpeg(picture, MazeJpegQuality, file);
}

void WritePngMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file) {
    if (WroteCells(MazeFormat::Png, maze, with, time, file))
        return;
    const std::vector<MazeCell> path(maze.Path.begin(), maze.Path.end());
    if (with.Picture != nullptr) {
        // An empty path leaves the caller's picture untouched.
        if (!path.empty())
            DrawSolution(*with.Picture, path);
        EncodePng(*with.Picture, file);
        return;
    }
    MazeBands picture(maze.Grid, *with.Font, path, maze.Walls);
    EncodePng(picture, file, with.PixelsPerInch);
}

void WriteSvgMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file) {
    if (WroteCells(MazeFormat::Svg, maze, with, time, file))
        return;
    WriteSvg(maze, *with.VectorFace, file, with.SvgTitle);
}

void WritePdfMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file) {
    if (WroteCells(MazeFormat::Pdf, maze, with, time, file))
        return;
    WritePdf(maze, *with.VectorFace, file, IsoDateTime(time), with.Paper);
}

void WriteJsonMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                   ByteSink& file) {
    if (WroteCells(MazeFormat::Json, maze, with, time, file))
        return;
    const MazeOrigin origin{maze.Seed, MethodRow(maze.Method).Name};
    // The block grid read as the square grid of its rooms, its corners where the walls' middles
    // are drawn (thin walls stand half a pixel up and to the left of the blocks' middles).
    const CellSpan thinWall = ColumnSpan(WallStyle::Thin, 0);
    // Rooms and walls alternate, with a wall at both ends: 63 x 61 blocks give 31 x 30 rooms. The
    // 4 is the middle of an 8-pixel block, so the offset is the distance between the two wall
    // middles.
    const SquareCells grid({(maze.Shape.Width - 1) / 2, (maze.Shape.Height - 1) / 2},
                           maze.Walls == WallStyle::Thin ? thinWall.Start + thinWall.Width / 2 - 4 : 0);
    CellMaze cells(grid);
    // The walls must be read in before SolveCells runs on them below; maze.Path is not used.
    ReadBlockGrid(maze.Grid, cells);
    WriteMazeJson(cells, SolveCells(cells), origin, file);
}

std::optional<MazeFormat> FormatNamed(std::string_view name) {
    // The match is exact: "png" finds its row, while "PNG" and ".png" give nullopt.
    const auto* row = std::find_if(MazeFormats.begin(), MazeFormats.end(),
                                   [name](const MazeFormatRow& format) { return format.Name == name; });
    return row == MazeFormats.end() ? std::nullopt : std::optional(row->Format);
}

std::string WithExtension(const std::string& fileName, MazeFormat format) {
    const std::string::size_type dot = fileName.rfind('.');
    // The cut falls before the dot because Extension brings its own: "a.b.jpg" as PNG becomes
    // "a.b.png". A name without a dot is kept whole, so "maze" becomes "maze.png".
    return fileName.substr(0, dot == std::string::npos ? fileName.size() : dot) + FormatRow(format).Extension;
}

} // namespace tessarin
