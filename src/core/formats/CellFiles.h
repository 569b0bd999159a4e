// SPDX-License-Identifier: MIT
// A maze of cells written in any format: PNG and JPEG from the picture drawn a band at a time
// (the JPEG with libjpeg at MazeJpegQuality: baseline, 4:2:0, floating-point DCT), SVG and PDF
// drawn by cairo, and the JSON description.
#pragma once

#include "files/ByteSink.h"
#include "formats/CellDrawing.h"
#include "formats/MazeFormat.h"
#include "formats/MazeJson.h"
#include "formats/Paper.h"

#include <string>

namespace tessarin {

// What the writers share: the raster labels' font, the vector labels' face (needed by SVG and PDF
// only), the paper a PDF maze is put on (null: a page of the picture's size), the resolution a
// PNG is drawn for and an SVG's title (none when empty).
struct CellWriters {
    const LabelFont* Font = nullptr;
    const VectorLabelFace* Face = nullptr;
    const PaperSize* Paper = nullptr;
    int PixelsPerInch = 96;
    std::string SvgTitle = {};
};

// Writes the maze (its answer key when maze.Path is set) in `format` into `sink`. `created` is a
// PDF's creation date (IsoDateTime), `origin` the JSON description's seed and method. Passes on
// what the sink raises.
void WriteCellFile(MazeFormat format, const CellWriters& writers, const CellDescription& maze,
                   const std::string& created, ByteSink& sink, const MazeOrigin& origin = {});

} // namespace tessarin
