// SPDX-License-Identifier: MIT
#include "formats/CellDrawing.h"

#include "Exceptions.h"
#include "picture/MazePicture.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

PicturePoint Halfway(PicturePoint a, PicturePoint b) {
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// The middle of a side: of its line, or of its arc.
PicturePoint SideMiddle(const CellSide& side, PicturePoint centre) {
    const PicturePoint chord = Halfway(side.From, side.To);
    if (!side.Arc)
        return chord;
    const double radius = std::hypot(side.From.X - centre.X, side.From.Y - centre.Y);
    const double dx = chord.X - centre.X, dy = chord.Y - centre.Y;
    const double length = std::hypot(dx, dy);
    return {centre.X + dx * radius / length, centre.Y + dy * radius / length};
}

// Coordinates go to cairo on a grid of sixteenths of a pixel: a sixteenth is not seen at any
// scale a maze is printed at, and the SVG writer then prints short numbers (printing every digit
// of the exact corners took most of its time).
double Snap(double value) {
    return std::round(value * 16) / 16;
}
void MoveTo(cairo_t* cr, PicturePoint p) {
    cairo_move_to(cr, Snap(p.X), Snap(p.Y));
}
void LineTo(cairo_t* cr, PicturePoint p) {
    cairo_line_to(cr, Snap(p.X), Snap(p.Y));
}

// Adds the side to the current path, which ends at its From: a line, or the arc as one cubic
// Bezier curve (sides are short arcs), its control points from the corners alone.
void AddSide(cairo_t* cr, const CellSide& side, PicturePoint centre) {
    if (!side.Arc) {
        LineTo(cr, side.To);
        return;
    }
    const double ux = side.From.X - centre.X, uy = side.From.Y - centre.Y;
    const double vx = side.To.X - centre.X, vy = side.To.Y - centre.Y;
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    const double squared = ux * ux + uy * uy;
    // k = 4/3 tan(angle / 4), from tan(angle / 2) = |cross| / (r^2 + dot).
    const double halfTan = std::abs(cross) / (squared + dot);
    const double k = 4.0 / 3.0 * halfTan / (1 + std::sqrt(1 + halfTan * halfTan));
    const double turn = cross > 0 ? 1 : -1;
    cairo_curve_to(cr, Snap(side.From.X - turn * k * uy), Snap(side.From.Y + turn * k * ux),
                   Snap(side.To.X + turn * k * vy), Snap(side.To.Y - turn * k * vx), Snap(side.To.X),
                   Snap(side.To.Y));
}

// Whether `cell` draws its side `i`: a closed side into the outline (no opening), or into a
// neighbour of a higher number (the neighbour draws the others).
bool DrawsWall(const CellMaze& maze, std::int32_t cell, int i, const CellSide& side) {
    return !maze.IsOpen(cell, i) && (side.Neighbour == NoCell || side.Neighbour > cell);
}

// The walls `cell` draws; runs of them along its outline are one line.
void AddCellWalls(cairo_t* cr, const CellMaze& maze, std::int32_t cell) {
    const CellGrid& grid = maze.Grid();
    const CellOutline outline = grid.Outline(cell);
    const PicturePoint centre = grid.Centre();
    bool drawing = false;
    for (int i = 0; i < outline.Count; ++i) {
        const CellSide& side = outline.Sides[static_cast<std::size_t>(i)];
        if (!DrawsWall(maze, cell, i, side)) {
            drawing = false;
            continue;
        }
        if (!drawing)
            MoveTo(cr, side.From);
        AddSide(cr, side, centre);
        drawing = true;
    }
}

void AddPath(cairo_t* cr, const CellMaze& maze, std::span<const std::int32_t> path) {
    const CellGrid& grid = maze.Grid();
    const PicturePoint start = OpeningMiddle(grid, maze.Entrance());
    MoveTo(cr, start);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const PicturePoint middle = grid.Middle(path[i]);
        LineTo(cr, middle);
        if (i + 1 < path.size()) {
            const int side = grid.SideTowards(path[i], path[i + 1]);
            const PicturePoint through =
                SideMiddle(grid.Outline(path[i]).Sides[static_cast<std::size_t>(side)], grid.Centre());
            LineTo(cr, through);
        }
    }
    const PicturePoint end = OpeningMiddle(grid, maze.Exit());
    LineTo(cr, end);
}

// Every wall of the maze, joined into lines wherever walls meet at a corner, so the lines are
// long and the vector files short: each corner's wall ends are paired off, and each line is
// followed from a free end (then the rings that have none) to its other end.
void AddJoinedWalls(cairo_t* cr, const CellMaze& maze) {
    const CellGrid& grid = maze.Grid();
    const PicturePoint centre = grid.Centre();
    std::vector<CellSide> walls;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const CellOutline outline = grid.Outline(cell);
        for (int i = 0; i < outline.Count; ++i)
            if (DrawsWall(maze, cell, i, outline.Sides[static_cast<std::size_t>(i)]))
                walls.push_back(outline.Sides[static_cast<std::size_t>(i)]);
    }
    // A corner by its sixteenths of a pixel, where the lines are drawn.
    const auto key = [](PicturePoint p) {
        return static_cast<std::int64_t>(std::llround(p.X * 16)) * (std::int64_t{1} << 32) +
               std::llround(p.Y * 16);
    };
    // Wall ends: wall * 2 (its From) or wall * 2 + 1 (its To), by corner.
    std::vector<std::pair<std::int64_t, std::size_t>> ends;
    ends.reserve(2 * walls.size());
    for (std::size_t i = 0; i < walls.size(); ++i) {
        ends.emplace_back(key(walls[i].From), 2 * i);
        ends.emplace_back(key(walls[i].To), 2 * i + 1);
    }
    std::sort(ends.begin(), ends.end());
    constexpr std::size_t Free = static_cast<std::size_t>(-1);
    std::vector<std::size_t> partner(ends.size(), Free);
    for (std::size_t i = 0; i + 1 < ends.size(); ++i)
        if (ends[i].first == ends[i + 1].first) {
            partner[ends[i].second] = ends[i + 1].second;
            partner[ends[i + 1].second] = ends[i].second;
            ++i;
        }
    std::vector<bool> drawn(walls.size(), false);
    std::size_t added = 0;
    // Follows the line from end `start` of its wall, along each wall to its other end.
    const auto follow = [&](std::size_t start) {
        if (added > 4096) { // stroked a few thousand walls at a time, so cairo's path stays small
            cairo_stroke(cr);
            added = 0;
        }
        const CellSide& first = walls[start / 2];
        MoveTo(cr, start % 2 == 0 ? first.From : first.To);
        for (std::size_t end = start; end != Free && !drawn[end / 2]; end = partner[end ^ 1]) {
            const CellSide& wall = walls[end / 2];
            drawn[end / 2] = true;
            ++added;
            AddSide(cr, end % 2 == 0 ? wall : CellSide{wall.To, wall.From, wall.Arc, wall.Neighbour}, centre);
        }
    };
    for (std::size_t end = 0; end < partner.size(); ++end)
        if (partner[end] == Free && !drawn[end / 2])
            follow(end);
    for (std::size_t wall = 0; wall < walls.size(); ++wall)
        if (!drawn[wall])
            follow(2 * wall);
}

// DrawCellGrid for the cells `cells` only (all: null).
void DrawCells(cairo_t* cr, const CellDescription& maze, CellLines lines,
               const std::vector<std::int32_t>* cells) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (maze.IsAnswerKey()) {
        cairo_set_source_rgb(cr, AnswerShade.Red / 255.0, AnswerShade.Green / 255.0,
                             AnswerShade.Blue / 255.0);
        cairo_set_line_width(cr, lines.Path);
        AddPath(cr, *maze.Maze, maze.Path);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, lines.Wall);
    // Stroked a few thousand cells at a time, so cairo's path stays small.
    std::int32_t added = 0;
    const auto add = [&](std::int32_t cell) {
        AddCellWalls(cr, *maze.Maze, cell);
        if (++added % 4096 == 0)
            cairo_stroke(cr);
    };
    if (cells != nullptr)
        for (const std::int32_t cell : *cells)
            add(cell);
    else
        AddJoinedWalls(cr, *maze.Maze);
    cairo_stroke(cr);
}

} // namespace

PicturePoint OpeningMiddle(const CellGrid& grid, CellOpening end) {
    if (end.Side < 0)
        return grid.Middle(end.Cell);
    return SideMiddle(grid.Outline(end.Cell).Sides[static_cast<std::size_t>(end.Side)], grid.Centre());
}

std::array<MazeLabel, 2> CellLabels(const CellMaze& maze, const LabelFont& font) {
    const CellGrid& grid = maze.Grid();
    const std::int32_t width = grid.PictureWidth(), height = grid.PictureHeight();
    const std::int32_t textHeight = font.PixelHeight();
    const auto across = [&](double middle, std::int32_t textWidth) {
        return std::clamp(static_cast<std::int32_t>(std::lround(middle)) - textWidth / 2, 2,
                          std::max(2, width - 2 - textWidth));
    };
    const auto label = [&](CellOpening end, const char* text, bool wayIn) {
        const std::int32_t textWidth = font.TextWidth(text);
        const PicturePoint at = OpeningMiddle(grid, end);
        if (end.Side < 0)
            return MazeLabel{text, across(at.X, textWidth),
                             static_cast<std::int32_t>(std::lround(at.Y)) - textHeight / 2};
        // Outwards from the cell's middle through its opening.
        const PicturePoint middle = grid.Middle(end.Cell);
        const double dx = at.X - middle.X, dy = at.Y - middle.Y, length = std::hypot(dx, dy);
        const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : (wayIn ? -1 : 1);
        // An opening in the top or bottom row of the picture: its label in the band there.
        if (uy < -0.5 && at.Y < 16 + 12)
            return MazeLabel{text, across(at.X, textWidth), std::max(0, (16 - textHeight) / 2 - 2)};
        if (uy > 0.5 && at.Y > height - 16 - 12)
            return MazeLabel{text, across(at.X, textWidth), height - 16 + (16 - textHeight) / 2 + 2};
        // Elsewhere beside the opening, just outside it, kept inside the picture.
        const double reach = 3 + (std::abs(ux) * textWidth + std::abs(uy) * textHeight) / 2;
        const double x = at.X + ux * reach - textWidth / 2.0, y = at.Y + uy * reach - textHeight / 2.0;
        return MazeLabel{
            text,
            std::clamp(static_cast<std::int32_t>(std::lround(x)), 2, std::max(2, width - 2 - textWidth)),
            std::clamp(static_cast<std::int32_t>(std::lround(y)), 0, std::max(0, height - textHeight))};
    };
    return {label(maze.Entrance(), "START", true), label(maze.Exit(), "GOAL", false)};
}

void DrawCellGrid(cairo_t* cr, const CellDescription& maze, CellLines lines) {
    DrawCells(cr, maze, lines, nullptr);
}

void DrawCellMaze(cairo_t* cr, const CellDescription& maze, const VectorLabelFace& face) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, maze.Grid().PictureWidth(), maze.Grid().PictureHeight());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawCellGrid(cr, maze);
    cairo_set_source_rgb(cr, 0, 0, 0);
    DrawVectorLabels(cr, CellLabels(*maze.Maze, face.Font()), face);
    cairo_restore(cr);
}

namespace {

VectorPicture PictureOf(const CellDescription& maze, const VectorLabelFace& face) {
    return {maze.Grid().PictureWidth(), maze.Grid().PictureHeight(),
            [&maze, &face](cairo_t* cr) { DrawCellMaze(cr, maze, face); }};
}

} // namespace

void WriteCellSvg(const CellDescription& maze, const VectorLabelFace& face, ByteSink& sink,
                  const std::string& title) {
    WriteSvg(PictureOf(maze, face), sink, title);
}

void WriteCellPdf(const CellDescription& maze, const VectorLabelFace& face, ByteSink& sink,
                  const std::string& created, const PaperSize* paper) {
    WritePdf(PictureOf(maze, face), sink, created, paper);
}

CellBands::CellBands(const CellDescription& maze, const LabelFont& font)
    : FMaze(maze), FFont(font),
      FBandCells(static_cast<std::size_t>((maze.Grid().PictureHeight() + BandRows - 1) / BandRows)) {
    const CellGrid& grid = maze.Grid();
    const double reach = PixelCellLines.Wall;
    const auto last = static_cast<std::int32_t>(FBandCells.size()) - 1;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const CellOutline outline = grid.Outline(cell);
        double top = outline.Sides[0].From.Y, bottom = top;
        for (int i = 0; i < outline.Count; ++i) {
            const CellSide& side = outline.Sides[static_cast<std::size_t>(i)];
            top = std::min(top, side.From.Y);
            bottom = std::max(bottom, side.From.Y);
            if (side.Arc) // an arc bulges at most to its middle's height, as a side is short
                for (const double y : {SideMiddle(side, grid.Centre()).Y}) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        const auto first =
            std::clamp(static_cast<std::int32_t>(std::floor((top - reach) / BandRows)), 0, last);
        const auto end =
            std::clamp(static_cast<std::int32_t>(std::floor((bottom + reach) / BandRows)), 0, last);
        for (std::int32_t band = first; band <= end; ++band)
            FBandCells[static_cast<std::size_t>(band)].push_back(cell);
    }
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, grid.PictureWidth(), BandRows);
    if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(FSurface);
        throw EOutOfMemory();
    }
}

CellBands::~CellBands() {
    cairo_surface_destroy(FSurface);
}

std::int32_t CellBands::Width() const {
    return FMaze.Grid().PictureWidth();
}
std::int32_t CellBands::Height() const {
    return FMaze.Grid().PictureHeight();
}

const Raster& CellBands::RowsFrom(std::int32_t top) {
    const std::int32_t width = Width();
    const std::int32_t rows = std::min(BandRows, Height() - top);
    cairo_t* cr = cairo_create(FSurface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 0, -top);
    DrawCells(cr, FMaze, PixelCellLines, &FBandCells[static_cast<std::size_t>(top / BandRows)]);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw EOutOfMemory();
    cairo_surface_flush(FSurface);
    FBand.Resize(width, rows);
    const unsigned char* data = cairo_image_surface_get_data(FSurface);
    const int stride = cairo_image_surface_get_stride(FSurface);
    for (std::int32_t y = 0; y < rows; ++y) {
        const auto* pixels =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = FBand.Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            out[3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
            out[3 * x + 1] = static_cast<std::uint8_t>(pixels[x] >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(pixels[x]);
        }
    }
    for (const MazeLabel& label : CellLabels(*FMaze.Maze, FFont))
        FFont.TextOut(FBand, label.X, label.Y - top, label.Text);
    return FBand;
}

} // namespace tessarin
