// SPDX-License-Identifier: MIT
#include "formats/CellFiles.h"

#include "formats/JpegImage.h"
#include "formats/PngImage.h"

namespace tessarin {

// Each case dereferences just the pointer it needs: Font must be set for PNG and JPEG, Face for
// SVG and PDF, maze.Maze for JSON.
void WriteCellFile(MazeFormat format, const CellWriters& writers, const CellDescription& maze,
                   const std::string& created, ByteSink& sink, const MazeOrigin& origin) {
    switch (format) {
    case MazeFormat::Jpeg:
    case MazeFormat::Png: {
        CellBands picture(maze, *writers.Font);
        if (format == MazeFormat::Png)
            EncodePng(picture, sink, writers.PixelsPerInch);
        else
            EncodeJpeg(picture, MazeJpegQuality, sink);
        return;
    }
    case MazeFormat::Svg:
        WriteCellSvg(maze, *writers.Face, sink, writers.SvgTitle);
        return;
    case MazeFormat::Pdf:
        WriteCellPdf(maze, *writers.Face, sink, created, writers.Paper);
        return;
    // Breaks instead of returning, because the JSON is written after the switch.
    case MazeFormat::Json:
        break;
    }
    // The solution is worked out here from the maze itself, whether or not maze.Path is set.
    WriteMazeJson(*maze.Maze, SolveCells(*maze.Maze), origin, sink);
}

} // namespace tessarin
