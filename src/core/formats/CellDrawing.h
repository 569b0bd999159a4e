// SPDX-License-Identifier: MIT
// Drawing a maze of cells with cairo: its walls as lines along the closed sides of the outlines
// (arcs on the polar grid), the answer path through the cells, and "START" and "GOAL" beside the
// openings. The same drawing serves the vector writers (SVG, PDF, the book) and, a band of rows
// at a time, the raster ones (PNG, JPEG), so every format shows the same maze.
#pragma once

#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "maze/cells/CellMaze.h"
#include "picture/LabelFont.h"
#include "picture/PictureRows.h"
#include "picture/Raster.h"

#include <array>
#include <cairo.h>
#include <cstdint>
#include <span>
#include <vector>

namespace tessarin {

// A maze of cells to write. Path, when not empty, is its solution (SolveCells's) to draw: the
// description is then its answer key. The maze (and the path) must outlive the description.
struct CellDescription {
    const CellMaze* Maze = nullptr;
    std::span<const std::int32_t> Path;

    const CellGrid& Grid() const { return Maze->Grid(); }
    bool IsAnswerKey() const { return !Path.empty(); }
};

// Where the answer path meets an opening: the middle of its side in the outline, or the middle of
// its cell (the polar grid's goal).
PicturePoint OpeningMiddle(const CellGrid& grid, CellOpening end);

// "START" beside the maze's entrance and "GOAL" beside its exit: in the band at the top or the
// bottom of the picture for an opening there, just outside the opening elsewhere (a shape's
// outline, the ends rules), in the middle of the cell for a goal inside the maze (the polar
// grid's centre). Each as far to the left or right as it must go to stay 2 pixels inside the
// picture.
std::array<MazeLabel, 2> CellLabels(const CellMaze& maze, const LabelFont& font);

// The widths walls and the path are drawn with.
struct CellLines {
    double Wall = ThinWallWidth;
    double Path = ThinPathWidth;
};
inline constexpr CellLines VectorCellLines{ThinWallWidth, ThinPathWidth};
inline constexpr CellLines PixelCellLines{ThinPixelWallWidth, ThinPixelPathWidth};

// The path, then the walls, in picture units (no floor, no labels): every side that is closed,
// each once, in black with round ends; the path in AnswerShade from the middle of the entrance's
// opening through each cell's middle and the middle of the side it leaves by.
void DrawCellGrid(cairo_t* cr, const CellDescription& maze, CellLines lines = VectorCellLines);

// The whole picture: the white floor, DrawCellGrid and the labels.
void DrawCellMaze(cairo_t* cr, const CellDescription& maze, const VectorLabelFace& face);

// The maze as SVG or PDF, as WriteSvg and WritePdf write a square maze.
void WriteCellSvg(const CellDescription& maze, const VectorLabelFace& face, ByteSink& sink,
                  const std::string& title = {});
void WriteCellPdf(const CellDescription& maze, const VectorLabelFace& face, ByteSink& sink,
                  const std::string& created = {}, const PaperSize* paper = nullptr);

// The picture of a maze of cells drawn a band of rows at a time (for PNG and JPEG), with the
// labels in the raster's face, so memory grows with the picture's width and the cells. Walls and
// path are drawn with PixelCellLines, antialiased.
class CellBands final : public PictureRows {
public:
    static constexpr std::int32_t BandRows = 64;

    // The maze, the path and the font must outlive the bands.
    CellBands(const CellDescription& maze, const LabelFont& font);
    ~CellBands() override;
    CellBands(const CellBands&) = delete;
    CellBands& operator=(const CellBands&) = delete;

    std::int32_t Width() const override;
    std::int32_t Height() const override;
    const Raster& RowsFrom(std::int32_t top) override;

private:
    CellDescription FMaze;
    const LabelFont& FFont;
    // The cells that reach into each band (their outlines, with a wall's width around them).
    std::vector<std::vector<std::int32_t>> FBandCells;
    cairo_surface_t* FSurface = nullptr;
    Raster FBand;
};

} // namespace tessarin
