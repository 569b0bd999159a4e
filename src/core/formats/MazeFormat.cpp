// SPDX-License-Identifier: MIT
#include "formats/MazeFormat.h"

#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "formats/MazeJpegCoder.h"
#include "formats/PngImage.h"
#include "formats/VectorMaze.h"
#include "picture/MazeBands.h"
#include "picture/MazePicture.h"
#include "system/MazeFileName.h"

#include <algorithm>
#include <vector>

namespace tessarin {

void WriteJpegMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime&, ByteSink& file) {
    const std::vector<MazeCell> path(maze.Path.begin(), maze.Path.end());
    if (with.Picture != nullptr) {
        if (with.Coder != nullptr) {
            file.Write(with.Coder->Encode(maze.Grid, path, *with.Picture));
            return;
        }
        if (path.empty()) {
            file.Write(EncodeJpeg(*with.Picture, MazeJpegQuality));
            return;
        }
        DrawSolution(*with.Picture, path);
        file.Write(EncodeGreyJpeg(*with.Picture, MazeJpegQuality));
        return;
    }
    if (with.Coder != nullptr) {
        with.Coder->Encode(maze.Grid, path, file); // from the grid and the path alone
        return;
    }
    MazeBands picture(maze.Grid, *with.Font, path, maze.Walls);
    if (path.empty())
        EncodeJpeg(picture, MazeJpegQuality, file);
    else // a key's coefficients by libjpeg's C rule, whichever libjpeg codes the mazes
        EncodeGreyJpeg(picture, MazeJpegQuality, file);
}

void WritePngMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime&, ByteSink& file) {
    const std::vector<MazeCell> path(maze.Path.begin(), maze.Path.end());
    if (with.Picture != nullptr) {
        if (!path.empty())
            DrawSolution(*with.Picture, path);
        EncodePng(*with.Picture, file);
        return;
    }
    MazeBands picture(maze.Grid, *with.Font, path, maze.Walls);
    EncodePng(picture, file);
}

void WriteSvgMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime&, ByteSink& file) {
    WriteSvg(maze, *with.VectorFace, file);
}

void WritePdfMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file) {
    WritePdf(maze, *with.VectorFace, file, IsoDateTime(time), with.Paper);
}

std::optional<MazeFormat> FormatNamed(std::string_view name) {
    const auto* row = std::find_if(MazeFormats.begin(), MazeFormats.end(),
                                   [name](const MazeFormatRow& format) { return format.Name == name; });
    return row == MazeFormats.end() ? std::nullopt : std::optional(row->Format);
}

std::string WithExtension(const std::string& fileName, MazeFormat format) {
    const std::string::size_type dot = fileName.rfind('.');
    return fileName.substr(0, dot == std::string::npos ? fileName.size() : dot) + FormatRow(format).Extension;
}

} // namespace tessarin
