// SPDX-License-Identifier: MIT
#include "formats/VectorMaze.h"

#include "Exceptions.h"
#include "formats/CairoFace.h"
#include "formats/GreyPdfSink.h"
#include "picture/MazePicture.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <string_view>

namespace tessarin {

extern "C" cairo_status_t WriteCairoBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<CairoSinkClosure*>(closure);
    if (sink->Failure)
        return CAIRO_STATUS_WRITE_ERROR;
    try {
        sink->Sink->Write({data, length});
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        sink->Failure = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

void CheckCairo(cairo_status_t status, const CairoSinkClosure& closure) {
    if (closure.Failure)
        std::rethrow_exception(closure.Failure);
    if (status == CAIRO_STATUS_SUCCESS)
        return;
    if (status == CAIRO_STATUS_NO_MEMORY)
        throw EOutOfMemory();
    const std::string text = cairo_status_to_string(status);
    throw Exception("cairo エラー: " + text, {N_("cairo error: {1}"), {text}}, {});
}

VectorLabelFace::VectorLabelFace(const LabelFont& font) : FFont(font) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        throw EOutOfMemory();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(font.FontFile().c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, font.FaceIndex());
    try {
        FFace = OpenCairoFace(pattern);
    } catch (...) {
        FcPatternDestroy(pattern);
        throw;
    }
    FcPatternDestroy(pattern);
    if (cairo_font_face_status(FFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(FFace);
        throw FontFileError(font.FontFile());
    }
}

VectorLabelFace::~VectorLabelFace() {
    cairo_font_face_destroy(FFace);
}

namespace {

// A straight run of wall cells: along row Line from column First to Last (across), or down
// column Line from row First to Last.
struct WallRun {
    bool Down = false;
    std::int32_t Line = 0;
    std::int32_t First = 0;
    std::int32_t Last = 0;
    // The run each end (0: First, 1: Last) turns a corner into, and which of its ends; -1: none.
    std::int64_t Next[2] = {-1, -1};
    int NextEnd[2] = {0, 0};
};

// The runs: every horizontal and every vertical run of two or more, and each wall cell that has
// no wall beside it, above or below.
std::vector<WallRun> WallRuns(ConstMazeGrid grid) {
    const auto wall = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < grid.MazeWidth && y < grid.MazeHeight && grid.At(x, y) == WallCell;
    };
    std::vector<WallRun> runs;
    for (std::int32_t y = 0; y < grid.MazeHeight; ++y)
        for (std::int32_t x = 0; x < grid.MazeWidth; ++x) {
            if (!wall(x, y) || wall(x - 1, y))
                continue;
            std::int32_t last = x;
            while (wall(last + 1, y))
                ++last;
            if (last > x || (!wall(x, y - 1) && !wall(x, y + 1)))
                runs.push_back({false, y, x, last});
        }
    for (std::int32_t x = 0; x < grid.MazeWidth; ++x)
        for (std::int32_t y = 0; y < grid.MazeHeight; ++y) {
            if (!wall(x, y) || wall(x, y - 1))
                continue;
            std::int32_t last = y;
            while (wall(x, last + 1))
                ++last;
            if (last > y)
                runs.push_back({true, x, y, last});
        }
    return runs;
}

// Joins a horizontal and a vertical run that end in the same cell: a corner, drawn as one turn
// of a line instead of two lines.
void JoinCorners(std::vector<WallRun>& runs, ConstMazeGrid grid) {
    // The horizontal run ending in each cell, and at which end.
    std::vector<std::int64_t> endingAcross(static_cast<std::size_t>(grid.MazeWidth) * grid.MazeHeight, -1);
    const auto cellOf = [&](const WallRun& run, int end) {
        const std::int32_t along = end == 0 ? run.First : run.Last;
        return run.Down ? static_cast<std::size_t>(along) * grid.MazeWidth + run.Line
                        : static_cast<std::size_t>(run.Line) * grid.MazeWidth + along;
    };
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!runs[i].Down && runs[i].Last > runs[i].First)
            for (int end = 0; end < 2; ++end)
                endingAcross[cellOf(runs[i], end)] = static_cast<std::int64_t>(2 * i + end);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!runs[i].Down)
            continue;
        for (int end = 0; end < 2; ++end) {
            const std::int64_t across = endingAcross[cellOf(runs[i], end)];
            if (across < 0)
                continue;
            WallRun& other = runs[static_cast<std::size_t>(across / 2)];
            const int otherEnd = static_cast<int>(across % 2);
            runs[i].Next[end] = across / 2;
            runs[i].NextEnd[end] = otherEnd;
            other.Next[otherEnd] = static_cast<std::int64_t>(i);
            other.NextEnd[otherEnd] = end;
        }
    }
}

// The middle of an end's cell, and the middle of its outer edge, in picture units.
double Middle(CellSpan span) {
    return span.Start + span.Width / 2.0;
}
std::pair<double, double> CellMiddle(const WallRun& run, int end, WallStyle style) {
    const std::int32_t along = end == 0 ? run.First : run.Last;
    return run.Down ? std::pair{Middle(ColumnSpan(style, run.Line)), Middle(RowSpan(style, along))}
                    : std::pair{Middle(ColumnSpan(style, along)), Middle(RowSpan(style, run.Line))};
}
std::pair<double, double> OuterEdge(const WallRun& run, int end, WallStyle style) {
    const std::int32_t along = end == 0 ? run.First : run.Last;
    const CellSpan span = run.Down ? RowSpan(style, along) : ColumnSpan(style, along);
    const double edge = end == 0 ? span.Start : span.Start + span.Width;
    return run.Down ? std::pair{Middle(ColumnSpan(style, run.Line)), edge}
                    : std::pair{edge, Middle(RowSpan(style, run.Line))};
}

// Adds the walls to the path as lines along the middle of their blocks, 8 wide when stroked:
// each line runs from a run's free end through the corners it turns to the free end of the last
// run, where a butt cap ends it at the block's outer edge; mitred corners fill the corner's block.
void AddWallLines(cairo_t* cr, ConstMazeGrid grid, WallStyle style) {
    std::vector<WallRun> runs = WallRuns(grid);
    JoinCorners(runs, grid);
    std::vector<bool> drawn(runs.size(), false);
    // Follows the line from run `first`, entered at end `entered`, until it ends or closes.
    const auto follow = [&](std::size_t first, int entered) {
        std::size_t run = first;
        int in = entered;
        for (;;) {
            drawn[run] = true;
            const int out = 1 - in;
            const std::int64_t next = runs[run].Next[out];
            if (next < 0) {
                const auto [x, y] = OuterEdge(runs[run], out, style);
                cairo_line_to(cr, x, y);
                return;
            }
            if (static_cast<std::size_t>(next) == first) {
                cairo_close_path(cr); // back at the first corner: a closed ring of walls
                return;
            }
            const auto [x, y] = CellMiddle(runs[run], out, style);
            cairo_line_to(cr, x, y);
            in = runs[run].NextEnd[out];
            run = static_cast<std::size_t>(next);
        }
    };
    for (std::size_t i = 0; i < runs.size(); ++i)
        for (int end = 0; end < 2; ++end)
            if (!drawn[i] && runs[i].Next[end] < 0) {
                const auto [x, y] = OuterEdge(runs[i], end, style);
                cairo_move_to(cr, x, y);
                follow(i, end);
            }
    // What is left are rings, each turning at every end.
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!drawn[i]) {
            const auto [x, y] = CellMiddle(runs[i], 0, style);
            cairo_move_to(cr, x, y);
            follow(i, 0);
        }
}

// The path as one line through its cells' middles, turning only where it turns; square caps and
// mitred corners make it cover exactly its cells' blocks (in thin style, a line ThinPathWidth wide
// through the passages).
void AddPathLine(cairo_t* cr, std::span<const MazeCell> path, WallStyle style) {
    const auto centre = [style](MazeCell cell) {
        return std::pair{Middle(ColumnSpan(style, cell.X)), Middle(RowSpan(style, cell.Y))};
    };
    const auto [x0, y0] = centre(path.front());
    cairo_move_to(cr, x0, y0);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        if (!last) {
            const MazeCell a = path[i - 1], b = path[i], c = path[i + 1];
            if ((b.X - a.X) == (c.X - b.X) && (b.Y - a.Y) == (c.Y - b.Y))
                continue; // straight on
        }
        const auto [x, y] = centre(path[i]);
        cairo_line_to(cr, x, y);
    }
    if (path.size() == 1)
        cairo_line_to(cr, x0, y0);
}

void DrawLabel(cairo_t* cr, const MazeLabel& label, const VectorLabelFace& face) {
    const LabelFont& font = face.Font();
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    const double baseline = label.Y + font.Baseline();
    if (cairo_scaled_font_text_to_glyphs(scaled, label.X, baseline, label.Text.data(),
                                         static_cast<int>(label.Text.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return; // the surface's status tells
    // Each glyph at the pixel pen position the raster's label has.
    for (int i = 0; i < count && i < static_cast<int>(label.Text.size()); ++i)
        glyphs[i].x = label.X + font.TextWidth(label.Text.substr(0, static_cast<std::size_t>(i)));
    cairo_show_glyphs(cr, glyphs, count);
    cairo_glyph_free(glyphs);
}

} // namespace

void DrawVectorGrid(cairo_t* cr, const MazeDescription& maze) {
    cairo_set_line_width(cr, WallLineWidth(maze.Walls));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    if (maze.IsAnswerKey()) {
        cairo_set_source_rgb(cr, AnswerShade.Red / 255.0, AnswerShade.Green / 255.0,
                             AnswerShade.Blue / 255.0);
        if (maze.Walls == WallStyle::Thin)
            cairo_set_line_width(cr, ThinPathWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        AddPathLine(cr, maze.Path, maze.Walls);
        cairo_stroke(cr);
        cairo_set_line_width(cr, WallLineWidth(maze.Walls));
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    AddWallLines(cr, maze.Grid, maze.Walls);
    cairo_stroke(cr);
}

void DrawVectorMaze(cairo_t* cr, const MazeDescription& maze, const VectorLabelFace& face) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, maze.Shape.PictureWidth(), maze.Shape.PictureHeight());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawVectorGrid(cr, maze);

    DrawVectorLabels(cr, MazeLabels(maze.Shape), face);
    cairo_restore(cr);
}

void DrawVectorLabels(cairo_t* cr, std::span<const MazeLabel> labels, const VectorLabelFace& face) {
    cairo_set_font_face(cr, face.Face());
    cairo_set_font_size(cr, face.Font().PixelHeight());
    for (const MazeLabel& label : labels)
        DrawLabel(cr, label, face);
}

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Draws the picture on a new page of `surface` at `scale` units a picture pixel, its top-left
// corner at (left, top), and finishes it.
void DrawAndFinish(cairo_surface_t* rawSurface, double scale, const VectorPicture& picture,
                   const CairoSinkClosure& closure, double left = 0, double top = 0) {
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(rawSurface);
    CheckCairo(cairo_surface_status(surface.get()), closure);
    {
        const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        if (left != 0 || top != 0)
            cairo_translate(cr.get(), left, top);
        cairo_scale(cr.get(), scale, scale);
        picture.Draw(cr.get());
        cairo_show_page(cr.get());
        CheckCairo(cairo_status(cr.get()), closure);
    }
    cairo_surface_finish(surface.get());
    CheckCairo(cairo_surface_status(surface.get()), closure);
}

VectorPicture PictureOf(const MazeDescription& maze, const VectorLabelFace& face) {
    return {maze.Shape.PictureWidth(), maze.Shape.PictureHeight(),
            [&maze, &face](cairo_t* cr) { DrawVectorMaze(cr, maze, face); }};
}

} // namespace

namespace {

// `text` as XML character data: &, < and > as entities.
std::string XmlText(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
}

} // namespace

void WriteSvg(const MazeDescription& maze, const VectorLabelFace& face, ByteSink& sink,
              const std::string& title) {
    WriteSvg(PictureOf(maze, face), sink, title);
}

void WritePdf(const MazeDescription& maze, const VectorLabelFace& face, ByteSink& sink,
              const std::string& created, const PaperSize* paper) {
    WritePdf(PictureOf(maze, face), sink, created, paper);
}

void WriteSvg(const VectorPicture& picture, ByteSink& sink, const std::string& title) {
    MemorySink document;
    CairoSinkClosure closure{&document, nullptr};
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(WriteCairoBytes, &closure, picture.Width, picture.Height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    DrawAndFinish(surface, 1, picture, closure);

    // cairo names the drawing's group after a count of the surfaces the process has made
    // ("surface17"); it is given one fixed name, so the same maze gives the same bytes.
    std::vector<std::uint8_t>& bytes = document.Bytes;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr std::string_view prefix = "<g id=\"surface";
    if (const std::size_t start = text.find(prefix); start != std::string_view::npos) {
        std::size_t end = start + prefix.size();
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        constexpr std::string_view fixed = "<g id=\"maze";
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    bytes.begin() + static_cast<std::ptrdiff_t>(end));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(start), fixed.begin(), fixed.end());
    }
    // The title as the svg element's first child.
    if (!title.empty()) {
        const std::string_view written(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::size_t svg = written.find("<svg");
        const std::size_t open = svg == std::string_view::npos ? svg : written.find('>', svg);
        if (open != std::string_view::npos) {
            const std::string element = "\n<title>" + XmlText(title) + "</title>";
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(open + 1), element.begin(),
                         element.end());
        }
    }
    sink.Write(bytes);
}

void WritePdf(const VectorPicture& picture, ByteSink& sink, const std::string& created,
              const PaperSize* paper) {
    // On paper, for print, the greys in DeviceGray; the picture's own page stays as it always was.
    GreyPdfSink grey(sink);
    CairoSinkClosure closure{paper != nullptr ? static_cast<ByteSink*>(&grey) : &sink, nullptr};
    const double width = picture.Width, height = picture.Height;
    const double pageWidth = paper != nullptr ? paper->Width : width * PointsPerPixel;
    const double pageHeight = paper != nullptr ? paper->Height : height * PointsPerPixel;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(WriteCairoBytes, &closure, pageWidth, pageHeight);
    if (!created.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, created.c_str());
    if (paper == nullptr) {
        DrawAndFinish(surface, PointsPerPixel, picture, closure);
        return;
    }
    const double scale =
        std::min((pageWidth - 2 * PageMargin) / width, (pageHeight - 2 * PageMargin) / height);
    DrawAndFinish(surface, scale, picture, closure, (pageWidth - scale * width) / 2,
                  (pageHeight - scale * height) / 2);
}

} // namespace tessarin
