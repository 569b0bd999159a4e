// SPDX-License-Identifier: MIT
#include "formats/VectorMaze.h"

#include "Exceptions.h"
#include "formats/CairoFace.h"
#include "formats/GreyPdfSink.h"
#include "formats/PathStandIns.h"
#include "picture/MazePicture.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>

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

// The grid's walls, a bit a cell, read as walls beyond the grid's edge never are. A copy small
// enough to keep for a page's mazes until cairo writes the page (an eighth of the grid).
class WallBits {
public:
    explicit WallBits(ConstMazeGrid grid)
        : Width(grid.MazeWidth), Height(grid.MazeHeight),
          FBits((static_cast<std::size_t>(grid.MazeWidth) * grid.MazeHeight + 63) / 64) {
        const std::size_t cells = static_cast<std::size_t>(Width) * Height;
        for (std::size_t i = 0; i < cells; ++i)
            if (grid.MazeCells[i] == WallCell)
                FBits[i / 64] |= std::uint64_t{1} << (i % 64);
    }

    bool operator()(std::int32_t x, std::int32_t y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height)
            return false;
        const std::size_t i = static_cast<std::size_t>(y) * Width + x;
        return (FBits[i / 64] >> (i % 64) & 1u) != 0;
    }

    const std::int32_t Width;
    const std::int32_t Height;

private:
    std::vector<std::uint64_t> FBits;
};

// A straight run of wall cells: along row Line from column First to Last (across), or down
// column Line from row First to Last. The runs are every horizontal and every vertical run of two
// or more, and each wall cell that has no wall beside it, above or below; a run is named by its
// direction and its first cell.
struct WallRun {
    bool Down = false;
    std::int32_t Line = 0;
    std::int32_t First = 0;
    std::int32_t Last = 0;
    friend bool operator==(const WallRun& a, const WallRun& b) {
        return a.Down == b.Down && a.Line == b.Line && a.First == b.First;
    }
};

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
// The lines start at the runs' free ends, the runs in order (the horizontal ones row by row, then
// the vertical ones column by column), and the rings that are left follow, in the same order.
// A corner is a cell where a horizontal and a vertical run of two or more end: one wall beside
// it and one above or below. Runs are found from the grid as they are needed, so what is held is
// a mark a cell for the runs drawn.
//
// With `outermost`, only the lines that have a run in the outermost rows or columns holding walls
// are added, each as the whole path draws it (from the same end, through the same corners): what
// the stroke covers at its edges is the whole path's, so cairo finds the same extents for it.
void AddWallLines(PathCalls& path, const WallBits& wall, WallStyle style, bool outermost = false) {
    const std::int32_t width = wall.Width, height = wall.Height;
    std::vector<bool> drawnAcross(static_cast<std::size_t>(width) * height, false);
    std::vector<bool> drawnDown(drawnAcross.size(), false);
    const auto drawn = [&](const WallRun& run) -> std::vector<bool>::reference {
        return run.Down ? drawnDown[static_cast<std::size_t>(run.First) * width + run.Line]
                        : drawnAcross[static_cast<std::size_t>(run.Line) * width + run.First];
    };
    const auto across = [&](std::int32_t x, std::int32_t y) {
        std::int32_t last = x;
        while (wall(last + 1, y))
            ++last;
        return WallRun{false, y, x, last};
    };
    const auto down = [&](std::int32_t x, std::int32_t y) {
        std::int32_t last = y;
        while (wall(x, last + 1))
            ++last;
        return WallRun{true, x, y, last};
    };
    const auto endCell = [](const WallRun& run, int end) {
        const std::int32_t along = end == 0 ? run.First : run.Last;
        return run.Down ? std::pair{run.Line, along} : std::pair{along, run.Line};
    };
    // Whether the run turns a corner at its end.
    const auto turns = [&](const WallRun& run, int end) {
        if (!run.Down && run.First == run.Last)
            return false; // a lone wall cell
        const auto [x, y] = endCell(run, end);
        return wall(x - 1, y) != wall(x + 1, y) && wall(x, y - 1) != wall(x, y + 1);
    };
    // The run the corner at the run's end turns into, and which of its ends lies there.
    const auto beyond = [&](const WallRun& run, int end, int& otherEnd) {
        const auto [x, y] = endCell(run, end);
        if (!run.Down) {
            otherEnd = wall(x, y - 1) ? 1 : 0;
            std::int32_t first = y;
            while (otherEnd == 1 && wall(x, first - 1))
                --first;
            return otherEnd == 1 ? WallRun{true, x, first, y} : down(x, y);
        }
        otherEnd = wall(x - 1, y) ? 1 : 0;
        std::int32_t first = x;
        while (otherEnd == 1 && wall(first - 1, y))
            --first;
        return otherEnd == 1 ? WallRun{false, y, first, x} : across(x, y);
    };
    // Follows the line from run `first`, entered at end `entered`, until it ends or closes.
    std::size_t drawnRuns = 0; // runs drawn so far
    const auto follow = [&](const WallRun& first, int entered) {
        WallRun run = first;
        int in = entered;
        for (;;) {
            drawn(run) = true;
            ++drawnRuns;
            const int out = 1 - in;
            if (!turns(run, out)) {
                const auto [x, y] = OuterEdge(run, out, style);
                path.LineTo(x, y);
                return;
            }
            int next = 0;
            const WallRun beyondRun = beyond(run, out, next);
            if (beyondRun == first) {
                path.ClosePath(); // back at the first corner: a closed ring of walls
                return;
            }
            const auto [x, y] = CellMiddle(run, out, style);
            path.LineTo(x, y);
            in = next;
            run = beyondRun;
        }
    };
    // Every run in order.
    const auto eachRun = [&](const auto& visit) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                if (!wall(x, y) || wall(x - 1, y))
                    continue;
                const WallRun run = across(x, y);
                if (run.Last > x || (!wall(x, y - 1) && !wall(x, y + 1)))
                    visit(run);
                x = run.Last;
            }
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t y = 0; y < height; ++y) {
                if (!wall(x, y) || wall(x, y - 1))
                    continue;
                const WallRun run = down(x, y);
                if (run.Last > y)
                    visit(run);
                y = run.Last;
            }
    };
    if (outermost) {
        // The outermost rows and columns holding walls, from each side inwards (a grid in its
        // frame finds them at once).
        std::int32_t left = width, right = -1, top = height, bottom = -1;
        const auto rowHasWall = [&](std::int32_t y) {
            for (std::int32_t x = 0; x < width; ++x)
                if (wall(x, y))
                    return true;
            return false;
        };
        const auto columnHasWall = [&](std::int32_t x) {
            for (std::int32_t y = top; y <= bottom; ++y)
                if (wall(x, y))
                    return true;
            return false;
        };
        for (std::int32_t y = 0; y < height && top == height; ++y)
            if (rowHasWall(y))
                top = y;
        if (top == height)
            return; // no walls
        for (std::int32_t y = height - 1; bottom < 0; --y)
            if (rowHasWall(y))
                bottom = y;
        for (std::int32_t x = 0; left == width; ++x)
            if (columnHasWall(x))
                left = x;
        for (std::int32_t x = width - 1; right < 0; --x)
            if (columnHasWall(x))
                right = x;
        const auto outer = [&](const WallRun& run) {
            return run.Down ? run.Line == left || run.Line == right || run.First == top || run.Last == bottom
                            : run.Line == top || run.Line == bottom || run.First == left || run.Last == right;
        };
        // The runs' order: the horizontal ones row by row, then the vertical ones column by column.
        const auto before = [](const WallRun& a, const WallRun& b) {
            return std::tuple{a.Down, a.Line, a.First} < std::tuple{b.Down, b.Line, b.First};
        };
        // The runs eachRun visits that are outer, in its order, found from the outermost rows
        // and columns: a row's between them holds those from its first column and to its last.
        const auto eachOuterRun = [&](const auto& visit) {
            const auto acrossFrom = [&](std::int32_t x, std::int32_t y) {
                const WallRun run = across(x, y);
                if (run.Last > x || (!wall(x, y - 1) && !wall(x, y + 1)))
                    visit(run);
            };
            for (std::int32_t y = top; y <= bottom; ++y) {
                if (y == top || y == bottom) {
                    for (std::int32_t x = left; x <= right; ++x) {
                        if (!wall(x, y) || wall(x - 1, y))
                            continue;
                        acrossFrom(x, y);
                        x = across(x, y).Last;
                    }
                    continue;
                }
                if (wall(left, y))
                    acrossFrom(left, y);
                if (wall(right, y)) {
                    std::int32_t first = right;
                    while (wall(first - 1, y))
                        --first;
                    if (first != left)
                        acrossFrom(first, y);
                }
            }
            const auto downFrom = [&](std::int32_t x, std::int32_t y) {
                const WallRun run = down(x, y);
                if (run.Last > y)
                    visit(run);
            };
            for (std::int32_t x = left; x <= right; ++x) {
                if (x == left || x == right) {
                    for (std::int32_t y = top; y <= bottom; ++y) {
                        if (!wall(x, y) || wall(x, y - 1))
                            continue;
                        downFrom(x, y);
                        y = down(x, y).Last;
                    }
                    continue;
                }
                if (wall(x, top))
                    downFrom(x, top);
                if (wall(x, bottom)) {
                    std::int32_t first = bottom;
                    while (wall(x, first - 1))
                        --first;
                    if (first != top)
                        downFrom(x, first);
                }
            }
        };
        eachOuterRun([&](const WallRun& run) {
            if (drawn(run) || !outer(run))
                return;
            // The line's ends: where it goes on from each end of this run until it stops.
            WallRun ends[2] = {run, run};
            int endAt[2] = {0, 1};
            bool ring = false;
            WallRun lowest = run;
            for (int side = 0; side < 2 && !ring; ++side) {
                WallRun at = run;
                int out = side;
                while (turns(at, out)) {
                    int in = 0;
                    at = beyond(at, out, in);
                    out = 1 - in;
                    if (at == run) {
                        ring = true;
                        break;
                    }
                    if (before(at, lowest))
                        lowest = at;
                }
                ends[side] = at;
                endAt[side] = out;
            }
            if (ring) {
                const auto [x, y] = CellMiddle(lowest, 0, style);
                path.MoveTo(x, y);
                follow(lowest, 0);
                return;
            }
            // Begun, as the whole path begins it, at the free end of the end run that comes first.
            const int first = ends[0] == ends[1]         ? (endAt[0] < endAt[1] ? 0 : 1)
                              : before(ends[1], ends[0]) ? 1
                                                         : 0;
            const auto [x, y] = OuterEdge(ends[first], endAt[first], style);
            path.MoveTo(x, y);
            follow(ends[first], endAt[first]);
        });
        return;
    }
    std::size_t runs = 0;
    eachRun([&](const WallRun& run) {
        ++runs;
        for (int end = 0; end < 2; ++end)
            if (!drawn(run) && !turns(run, end)) {
                const auto [x, y] = OuterEdge(run, end, style);
                path.MoveTo(x, y);
                follow(run, end);
            }
    });
    if (drawnRuns == runs)
        return; // no rings: a perfect maze's walls are a tree and its frame
    // What is left are rings, each turning at every end.
    eachRun([&](const WallRun& run) {
        if (drawn(run))
            return;
        const auto [x, y] = CellMiddle(run, 0, style);
        path.MoveTo(x, y);
        follow(run, 0);
    });
}

// The path as one line through its cells' middles, turning only where it turns; square caps and
// mitred corners make it cover exactly its cells' blocks (in thin style, a line ThinPathWidth wide
// through the passages).
void AddPathLine(PathCalls& calls, std::span<const MazeCell> path, WallStyle style) {
    const auto centre = [style](MazeCell cell) {
        return std::pair{Middle(ColumnSpan(style, cell.X)), Middle(RowSpan(style, cell.Y))};
    };
    const auto [x0, y0] = centre(path.front());
    calls.MoveTo(x0, y0);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        if (!last) {
            const MazeCell a = path[i - 1], b = path[i], c = path[i + 1];
            if ((b.X - a.X) == (c.X - b.X) && (b.Y - a.Y) == (c.Y - b.Y))
                continue; // straight on
        }
        const auto [x, y] = centre(path[i]);
        calls.LineTo(x, y);
    }
    if (path.size() == 1)
        calls.LineTo(x0, y0);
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

void DrawVectorGrid(cairo_t* cr, const MazeDescription& maze, StandInPaths* standIns) {
    const WallStyle style = maze.Walls;
    const std::uint64_t cells = static_cast<std::uint64_t>(maze.Shape.Width) * maze.Shape.Height;
    const bool large = standIns != nullptr && standIns->For(cells);
    CairoPathCalls direct(cr);
    cairo_set_line_width(cr, WallLineWidth(style));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    if (maze.IsAnswerKey()) {
        cairo_set_source_rgb(cr, AnswerShade.Red / 255.0, AnswerShade.Green / 255.0,
                             AnswerShade.Blue / 255.0);
        if (style == WallStyle::Thin)
            cairo_set_line_width(cr, ThinPathWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        // The path is drawn for real: a solution is a line through the rooms, far smaller than
        // the walls.
        AddPathLine(direct, maze.Path, style);
        cairo_stroke(cr);
        cairo_set_line_width(cr, WallLineWidth(style));
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    auto walls = std::make_shared<const WallBits>(maze.Grid);
    const bool standIn =
        large && standIns->Add(
                     cr, [&](PathCalls& calls) { AddWallLines(calls, *walls, style, true); },
                     [walls, style](PathCalls& calls) { AddWallLines(calls, *walls, style); }, cells);
    if (!standIn)
        AddWallLines(direct, *walls, style);
    walls.reset();
    cairo_stroke(cr);
}

void DrawVectorMaze(cairo_t* cr, const MazeDescription& maze, const VectorLabelFace& face,
                    StandInPaths* standIns) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, maze.Shape.PictureWidth(), maze.Shape.PictureHeight());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawVectorGrid(cr, maze, standIns);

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
// corner at (left, top), and finishes it. With `standIns`, the picture's large paths go to cairo
// as stand-ins (when it draws with them).
void DrawAndFinish(cairo_surface_t* rawSurface, double scale, const VectorPicture& picture,
                   const CairoSinkClosure& closure, StandInPaths* standIns, double left = 0, double top = 0) {
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(rawSurface);
    CheckCairo(cairo_surface_status(surface.get()), closure);
    {
        const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        if (left != 0 || top != 0)
            cairo_translate(cr.get(), left, top);
        cairo_scale(cr.get(), scale, scale);
        if (picture.DrawWithStandIns)
            picture.DrawWithStandIns(cr.get(), standIns);
        else
            picture.Draw(cr.get());
        cairo_show_page(cr.get());
        CheckCairo(cairo_status(cr.get()), closure);
    }
    cairo_surface_finish(surface.get());
    CheckCairo(cairo_surface_status(surface.get()), closure);
    if (standIns != nullptr && !standIns->Empty())
        throw std::logic_error("cairo left out a path that was drawn"); // cannot happen: one a stroke
}

// A small maze's file goes straight from cairo (or through the greys only), as it always did.
StandInUse UseFor(const MazeDescription& maze, StandInUse use) {
    const std::uint64_t cells = static_cast<std::uint64_t>(maze.Shape.Width) * maze.Shape.Height;
    return use == StandInUse::LargePaths && cells < StandInPaths::LargePathCells ? StandInUse::None : use;
}

VectorPicture PictureOf(const MazeDescription& maze, const VectorLabelFace& face) {
    return {
        maze.Shape.PictureWidth(), maze.Shape.PictureHeight(),
        [&maze, &face](cairo_t* cr) { DrawVectorMaze(cr, maze, face); },
        [&maze, &face](cairo_t* cr, StandInPaths* standIns) { DrawVectorMaze(cr, maze, face, standIns); }};
}

// cairo's SVG document on its way to the sink. The drawing's group gets one fixed name ("maze";
// cairo names it after a count of the surfaces the process has made, "surface17"), so the same
// maze gives the same bytes, a title element (when there is one) follows the svg element's
// start, and each stroke's stand-in ("<path style=\"fill:none;..." d="...") gives way to its real
// path. Holds only what may be the beginning of one of these.
class SvgStandInSink final : public ByteSink {
public:
    // Without `standIns`, every path stays as it is.
    SvgStandInSink(ByteSink& out, StandInPaths* standIns, std::string title)
        : FOut(out), FStandIns(standIns), FTitle(std::move(title)) {}

    void Write(std::span<const std::uint8_t> bytes) override {
        FText.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        Drain(false);
    }

    // What is held goes on.
    void Finish() { Drain(true); }

private:
    static constexpr std::string_view Root = "<svg";
    static constexpr std::string_view Group = "<g id=\"surface";
    static constexpr std::string_view Stroke = "<path style=\"fill:none;";
    static constexpr std::string_view Data = " d=\"";

    void Drain(bool final) {
        for (;;) {
            if (!FTitle.empty()) {
                const std::size_t root = FText.find(Root);
                const std::size_t open = root == std::string::npos ? root : FText.find('>', root);
                if (open == std::string::npos) {
                    if (final)
                        FTitle.clear();
                    else {
                        // Nothing goes on before the title's place.
                        return;
                    }
                } else {
                    Pass(open + 1);
                    FOut.Write({reinterpret_cast<const std::uint8_t*>(FTitle.data()), FTitle.size()});
                    FTitle.clear();
                }
                continue;
            }
            const std::size_t group = FRenamed ? std::string::npos : FText.find(Group);
            const std::size_t stroke = FStandIns != nullptr ? FText.find(Stroke) : std::string::npos;
            const std::size_t at = std::min(group, stroke);
            if (at == std::string::npos) {
                const std::size_t keep = final ? 0 : std::min(FText.size(), Stroke.size() - 1);
                Pass(FText.size() - keep);
                return;
            }
            if (at == group) {
                std::size_t end = at + Group.size();
                while (end < FText.size() && FText[end] >= '0' && FText[end] <= '9')
                    ++end;
                if (end == FText.size() && !final) {
                    Pass(at);
                    return;
                }
                Pass(at);
                constexpr std::string_view fixed = "<g id=\"maze";
                FOut.Write({reinterpret_cast<const std::uint8_t*>(fixed.data()), fixed.size()});
                FText.erase(0, end - at);
                FRenamed = true;
                continue;
            }
            const std::size_t data = FText.find(Data, at);
            const std::size_t quote = data == std::string::npos ? data : FText.find('"', data + Data.size());
            if (quote == std::string::npos) {
                if (!final) {
                    Pass(at);
                    return;
                }
                Pass(FText.size());
                return;
            }
            const std::size_t length = quote - (data + Data.size());
            Pass(data + Data.size());
            if (FStandIns->WriteFor(
                    std::string_view(FText).substr(0, length), [this](std::string_view piece) {
                        FOut.Write({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
                    }))
                FText.erase(0, length); // the stand-in's own path
            else
                Pass(length);
        }
    }

    // The first `count` bytes held go on.
    void Pass(std::size_t count) {
        if (count == 0)
            return;
        FOut.Write({reinterpret_cast<const std::uint8_t*>(FText.data()), count});
        FText.erase(0, count);
    }

    ByteSink& FOut;
    StandInPaths* FStandIns;
    std::string FTitle; // to come after the svg element's start
    std::string FText;
    bool FRenamed = false;
};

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
              const std::string& title, StandInUse use) {
    WriteSvg(PictureOf(maze, face), sink, title, UseFor(maze, use));
}

void WritePdf(const MazeDescription& maze, const VectorLabelFace& face, ByteSink& sink,
              const std::string& created, const PaperSize* paper, StandInUse use) {
    WritePdf(PictureOf(maze, face), sink, created, paper, UseFor(maze, use));
}

void WriteSvg(const VectorPicture& picture, ByteSink& sink, const std::string& title, StandInUse use) {
    StandInPaths paths(PathDialect::Svg, use == StandInUse::EveryPath);
    StandInPaths* const standInPaths = use != StandInUse::None && picture.DrawWithStandIns ? &paths : nullptr;
    // The title as the svg element's first child.
    SvgStandInSink document(sink, standInPaths,
                            title.empty() ? std::string() : "\n<title>" + XmlText(title) + "</title>");
    CairoSinkClosure closure{&document, nullptr};
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(WriteCairoBytes, &closure, picture.Width, picture.Height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    DrawAndFinish(surface, 1, picture, closure, standInPaths);
    document.Finish();
}

void WritePdf(const VectorPicture& picture, ByteSink& sink, const std::string& created,
              const PaperSize* paper, StandInUse use) {
    // On paper, for print, the greys in DeviceGray; the picture's own page stays as it always was.
    StandInPaths paths(PathDialect::Pdf, use == StandInUse::EveryPath);
    StandInPaths* const standInPaths = use != StandInUse::None && picture.DrawWithStandIns ? &paths : nullptr;
    GreyPdfSink rewriter(sink, {}, standInPaths, paper != nullptr);
    // Without stand-ins or greys the document goes straight to the sink.
    CairoSinkClosure closure{
        standInPaths != nullptr || paper != nullptr ? static_cast<ByteSink*>(&rewriter) : &sink, nullptr};
    const double width = picture.Width, height = picture.Height;
    const double pageWidth = paper != nullptr ? paper->Width : width * PointsPerPixel;
    const double pageHeight = paper != nullptr ? paper->Height : height * PointsPerPixel;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(WriteCairoBytes, &closure, pageWidth, pageHeight);
    if (!created.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, created.c_str());
    if (paper == nullptr) {
        DrawAndFinish(surface, PointsPerPixel, picture, closure, standInPaths);
        return;
    }
    const double scale =
        std::min((pageWidth - 2 * PageMargin) / width, (pageHeight - 2 * PageMargin) / height);
    DrawAndFinish(surface, scale, picture, closure, standInPaths, (pageWidth - scale * width) / 2,
                  (pageHeight - scale * height) / 2);
}

} // namespace tessarin
