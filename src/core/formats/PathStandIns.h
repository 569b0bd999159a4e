// SPDX-License-Identifier: MIT
// Paths too large to hand to cairo. cairo keeps every path of a page until the page is shown, and
// to find a stroke's extents it works out the stroke's whole outline: for the walls of a 4001 x
// 4001 maze that is over 200 MiB, and a page of sixteen keeps sixteen such paths. So the vector
// writers give cairo a stand-in for each large stroke, the part of the path that reaches furthest
// out (cairo finds the same extents for it), and the writer's sink puts the real
// path in its place as it comes through, in the text cairo would have written for it: the path
// cairo's fixed-point path would hold after the same calls (its merging of straight runs and its
// dropping of empty segments included), in SVG's or PDF's notation and line breaking.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// What a path is drawn with: cairo's calls, or the text written in a stand-in's place.
class PathCalls {
public:
    virtual ~PathCalls() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void ClosePath() = 0;
};

// The calls straight to cairo.
class CairoPathCalls final : public PathCalls {
public:
    explicit CairoPathCalls(cairo_t* cr) : FCr(cr) {}
    void MoveTo(double x, double y) override { cairo_move_to(FCr, x, y); }
    void LineTo(double x, double y) override { cairo_line_to(FCr, x, y); }
    void ClosePath() override { cairo_close_path(FCr); }

private:
    cairo_t* FCr;
};

enum class PathDialect { Svg, Pdf };

// The stand-ins of one document, in the order they were stroked.
class StandInPaths {
public:
    // A path's calls, kept.
    struct Call {
        int Kind = 0; // 0: move, 1: line, 2: close
        double X = 0, Y = 0;
    };
    // `everyPath`: every stroke gets a stand-in, however small its path (the tests); otherwise
    // only those of grids of LargePathCells or more.
    explicit StandInPaths(PathDialect dialect, bool everyPath = false)
        : FDialect(dialect), FEveryPath(everyPath) {}

    // Whether the path of a grid of `cells` cells goes to cairo as a stand-in.
    bool For(std::uint64_t cells) const { return FEveryPath || cells >= LargePathCells; }
    // Smaller grids' paths go to cairo for real: their outlines cost cairo little, and the
    // stand-ins' own work (the path found twice, its text made here) would cost more.
    static constexpr std::uint64_t LargePathCells = std::uint64_t{1} << 18;

    // Draws the stand-in (`standIn`, with cairo's calls) for the path `draw` makes as the current
    // path of `cr`; the caller strokes it. The stand-in holds what of the path reaches furthest
    // out, drawn as the whole path draws it, so cairo finds the same extents for both. False,
    // with nothing done, where cairo's matrix is one the text is not known for: the caller draws
    // the real path then.
    // `cells` is the grid's (0: unknown, taken as large).
    bool Add(cairo_t* cr, const std::function<void(PathCalls&)>& standIn,
             std::function<void(PathCalls&)> draw, std::uint64_t cells = 0);

    // When `text` (a stroke's path as cairo wrote it) is the next stand-in's, writes the real
    // path through `out`, a piece at a time, forgets the stand-in and returns true; any other
    // stroke's path (drawn by others on the same page) is not, and false comes back.
    bool WriteFor(std::string_view text, const std::function<void(std::string_view)>& out);

    bool Empty() const { return FWaiting.empty(); }
    PathDialect Dialect() const { return FDialect; }

    // Whether every stand-in waiting is of a grid smaller than LargePathCells: its real text is
    // small enough to be made and held whole elsewhere.
    bool AllSmall() const;
    // The cells of the waiting stand-ins' grids, together.
    std::uint64_t Cells() const;
    // The stand-ins waiting, moved into a list of their own (for a page written on another
    // thread; their paths' drawings only read what they hold); this one is left empty.
    StandInPaths Take();

private:
    struct StandIn {
        std::vector<Call> Calls; // the stand-in's own path
        std::string Text;        // its text as cairo writes it, once it is needed
        bool TextMade = false;
        cairo_matrix_t UserToDevice;
        cairo_matrix_t PathTransform; // PDF: device to the units written
        bool RoundCap = false;
        std::uint64_t Cells = 0;
        std::function<void(PathCalls&)> Draw;
    };
    PathDialect FDialect;
    bool FEveryPath;
    std::deque<StandIn> FWaiting;
};

// Where the first stroke's path lies in a piece of a PDF content stream: between "cm\n" and
// "S Q\n", made of numbers and path operators only (the vector writers stroke nothing but their
// stand-ins). Found: the path is text[Start, End). Otherwise text before Start holds none, and
// what follows may still become one once more text comes (unless the text is `final`).
struct StandInSearch {
    bool Found = false;
    std::size_t Start = 0;
    std::size_t End = 0;
};
StandInSearch FindPdfStandIn(std::string_view text, bool final);

} // namespace tessarin
