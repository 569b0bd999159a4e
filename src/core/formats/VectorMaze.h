// SPDX-License-Identifier: MIT
// The vector writers: a finished maze drawn with cairo in the picture's own geometry (one unit
// is one picture pixel), as SVG or PDF, and the pieces the puzzle book draws its pages with.
#pragma once

#include "files/ByteSink.h"
#include "formats/Paper.h"
#include "formats/PathStandIns.h"
#include "maze/MazeDescription.h"
#include "picture/LabelFont.h"

#include <cairo.h>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessarin {

// The labels' face for cairo: the file and face of a LabelFont, loaded by cairo's FreeType font
// backend, so PDF files embed a subset of it. Label glyphs are placed at the pixel pen positions
// the LabelFont uses, with their baseline at its Baseline(), so they stand where the raster has
// them. Only read while drawing: one face may serve several threads at once.
class VectorLabelFace {
public:
    // Raises Exception when cairo cannot load the font.
    explicit VectorLabelFace(const LabelFont& font);
    ~VectorLabelFace();
    VectorLabelFace(const VectorLabelFace&) = delete;
    VectorLabelFace& operator=(const VectorLabelFace&) = delete;

    cairo_font_face_t* Face() const { return FFace; }
    const LabelFont& Font() const { return FFont; }

private:
    const LabelFont& FFont;
    cairo_font_face_t* FFace = nullptr;
};

// Draws the maze onto `cr` in picture units, from (0, 0) to the picture's width and height: the
// white floor, the answer key's path in AnswerShade (when it has one), the walls in black and
// the labels. Walls go out as one stroked path of lines 8 units wide, straight runs joined at
// their corners, so neighbouring blocks never show a seam, whatever the scale.
// In thin style (maze.Walls) the walls are lines WallLineWidth wide along the middles of the
// wall rows and columns and the path a line ThinPathWidth wide through the passages.
// With `standIns`, the path and the walls go to cairo as stand-ins (see PathStandIns.h), for a sink
// that puts the real paths in their place.
void DrawVectorMaze(cairo_t* cr, const MazeDescription& maze, const VectorLabelFace& face,
                    StandInPaths* standIns = nullptr);

// The grid alone, without the floor or the labels: the answer key's path and the walls, in
// picture units, the grid's top-left corner at (0, 12). For pages that place their own labels.
void DrawVectorGrid(cairo_t* cr, const MazeDescription& maze, StandInPaths* standIns = nullptr);

// The labels in the face, each at its pen position (see VectorLabelFace).
void DrawVectorLabels(cairo_t* cr, std::span<const MazeLabel> labels, const VectorLabelFace& face);

// Any picture the vector writers put out: Width x Height picture units, drawn by Draw from (0, 0)
// in picture units. DrawWithStandIns, where there is one, draws it instead with its large paths
// as stand-ins (see PathStandIns.h), given the stand-ins of the writer's sink.
struct VectorPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::function<void(cairo_t*)> Draw;
    std::function<void(cairo_t*, StandInPaths*)> DrawWithStandIns = {};
};

// Which strokes the writers give cairo as stand-ins (PathStandIns.h): those of large grids, every
// one, or none (the tests compare the files).
enum class StandInUse { LargePaths, EveryPath, None };

// The picture as SVG or PDF, as WriteSvg and WritePdf below write a maze.
void WriteSvg(const VectorPicture& picture, ByteSink& sink, const std::string& title = {},
              StandInUse use = StandInUse::LargePaths);
void WritePdf(const VectorPicture& picture, ByteSink& sink, const std::string& created = {},
              const PaperSize* paper = nullptr, StandInUse use = StandInUse::LargePaths);

// The maze as an SVG document of PictureWidth x PictureHeight CSS pixels (width, height and
// viewBox), rendered at 96 dpi as the picture's pixels. A `title` (UTF-8) goes into the
// document's <title>, the name viewers and screen readers give it; empty: none.
// Large paths go to cairo as stand-ins and their real text in their place (PathStandIns.h).
void WriteSvg(const MazeDescription& maze, const VectorLabelFace& face, ByteSink& sink,
              const std::string& title = {}, StandInUse use = StandInUse::LargePaths);

// The maze as a one-page PDF of PictureWidth x PictureHeight x 0.75 points, 96 picture pixels an
// inch. `created` (ISO 8601, "2026-12-23T15:30:57") is the document's creation date, so the same
// maze at the same time gives the same bytes; empty: the time of writing. On `paper` (when not
// null) the page is that paper, and the maze is drawn as large as it fits within PageMargin of
// its edges, centred, its greys in DeviceGray (GreyPdfSink).
void WritePdf(const MazeDescription& maze, const VectorLabelFace& face, ByteSink& sink,
              const std::string& created = {}, const PaperSize* paper = nullptr,
              StandInUse use = StandInUse::LargePaths);

// PDF points per picture pixel: 72 points an inch against 96 pixels.
inline constexpr double PointsPerPixel = 0.75;

// cairo's write callback into a ByteSink. The first exception the sink raises is kept and the
// callback reports a write error, so cairo stops writing.
struct CairoSinkClosure {
    ByteSink* Sink = nullptr;
    std::exception_ptr Failure;
};
extern "C" cairo_status_t WriteCairoBytes(void* closure, const unsigned char* data, unsigned int length);

// After cairo's work on a surface: raises what the sink raised, EOutOfMemory when cairo ran out
// of memory, or Exception "cairo エラー: ..." for any other failure. Does nothing on success.
void CheckCairo(cairo_status_t status, const CairoSinkClosure& closure);

} // namespace tessarin
