// SPDX-License-Identifier: MIT
// The text is cairo 1.16's: its fixed-point path (24.8, rounded as cairo rounds), interpreted op
// by op, each number as cairo's own printf writes it (%f: six decimals; PDF's %g: three; trailing
// zeros dropped), PDF's path through cairo's word wrap at 72 columns. The tests compare whole
// files with cairo's own.
#include "formats/PathStandIns.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tessarin {

namespace {

struct FixedPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(FixedPoint, FixedPoint) = default;
};

// cairo's _cairo_fixed_from_double: the double's low word after adding 1.5 x 2^44, which rounds
// to 1/256 the way the processor rounds.
std::int32_t FixedFromDouble(double d) {
    constexpr double Magic = static_cast<double>(std::int64_t{1} << 44) * 1.5;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(d + Magic)));
}

double FixedToDouble(std::int32_t f) {
    return static_cast<double>(f) / 256.0;
}

// cairo's _cairo_dtostr: "%f" (limited: "%.3f"), small numbers with six significant decimals,
// then the trailing zeros and a bare point dropped.
void AppendNumber(std::string& out, double d, bool limited) {
    if (d == 0.0)
        d = 0.0; // no "-0"
    char buffer[512];
    if (limited)
        std::snprintf(buffer, sizeof buffer, "%.3f", d);
    else if (std::fabs(d) >= 0.1)
        std::snprintf(buffer, sizeof buffer, "%f", d);
    else {
        std::snprintf(buffer, sizeof buffer, "%.18f", d);
        const char* p = buffer;
        if (*p == '+' || *p == '-')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.')
            ++p;
        int zeros = 0;
        while (*p++ == '0')
            ++zeros;
        const int digits = zeros + 6;
        if (digits < 18)
            std::snprintf(buffer, sizeof buffer, "%.*f", digits, d);
    }
    char* p = buffer;
    if (*p == '+' || *p == '-')
        ++p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '.') {
        char* last = p + std::strlen(p) - 1;
        while (*last == '0')
            *last-- = '\0';
        if (*last == '.')
            *last = '\0';
    }
    out += buffer;
}

// Text to the output a piece at a time.
class PieceOut {
public:
    explicit PieceOut(const std::function<void(std::string_view)>& out) : FOut(out) {}
    ~PieceOut() = default;
    std::string& Text() { return FText; }
    void Flush(bool all) {
        if (all ? !FText.empty() : FText.size() >= (1u << 16)) {
            FOut(FText);
            FText.clear();
        }
    }

private:
    const std::function<void(std::string_view)>& FOut;
    std::string FText;
};

// cairo's word wrap of PDF paths (its word-wrap stream, in PDF mode): each word's first character
// and each space count a column, and a line break comes before the one that reaches column 72.
class WordWrap {
public:
    explicit WordWrap(std::string& out) : FOut(out) {}
    void Write(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (FInWord) {
                std::size_t end = i;
                while (end < text.size() && !IsDelimiter(text[end]))
                    ++end;
                FOut.append(text.substr(i, end - i));
                FColumn += static_cast<int>(end - i);
                i = end;
                if (i < text.size())
                    FInWord = false;
                continue;
            }
            const char c = text[i];
            ++FColumn;
            if (c == '\n' || FColumn >= MaxColumn) {
                FOut += '\n';
                FColumn = 0;
            }
            if (!IsSpace(c))
                FInWord = true; // the writers' paths have no strings
            if (c != '\n')
                FOut += c;
            ++i;
        }
    }

private:
    static constexpr int MaxColumn = 72;
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool IsDelimiter(char c) { return IsSpace(c) || c == '<' || c == '('; }
    std::string& FOut;
    int FColumn = 0;
    bool FInWord = false;
};

enum class Op { MoveTo, LineTo, Close };

// The path as cairo's fixed-point path holds it after the same calls, each operation written as
// soon as no later call can change it (cairo drops or replaces only the last line of a path).
class PathText final : public PathCalls {
public:
    PathText(PathDialect dialect, const cairo_matrix_t& userToDevice, const cairo_matrix_t& pathTransform,
             bool roundCap, PieceOut& out)
        : FDialect(dialect), FUserToDevice(userToDevice), FPathTransform(pathTransform), FRoundCap(roundCap),
          FOut(out), FWrap(out.Text()) {}

    void MoveTo(double x, double y) override {
        // _cairo_path_fixed_move_to: a new subpath begins at the point, added with its first line.
        FNeedsMoveTo = true;
        FHasCurrent = true;
        FCurrent = ToFixed(x, y);
        FLastMove = FCurrent;
    }

    void LineTo(double x, double y) override { LineToFixed(ToFixed(x, y)); }

    void ClosePath() override {
        if (!FHasCurrent)
            return;
        LineToFixed(FLastMove);
        if (LastOp() == Op::LineTo)
            DropLine();
        FNeedsMoveTo = true;
        Add(Op::Close, {});
    }

    // What cairo's interpretation ends with: the move to the current point of a closed path.
    void End() {
        while (FCount > 0)
            EmitFirst();
        if (FNeedsMoveTo && FHasCurrent)
            Emit(Op::MoveTo, FCurrent);
        FOut.Flush(true);
    }

private:
    struct Entry {
        Op Kind = Op::MoveTo;
        FixedPoint Point;
    };

    FixedPoint ToFixed(double x, double y) const {
        cairo_matrix_transform_point(&FUserToDevice, &x, &y);
        return {FixedFromDouble(x), FixedFromDouble(y)};
    }

    void LineToFixed(FixedPoint point) {
        if (!FHasCurrent) { // a line from nowhere is a move
            FNeedsMoveTo = true;
            FHasCurrent = true;
            FCurrent = point;
            FLastMove = point;
            return;
        }
        ApplyMoveTo();
        if (LastOp() != Op::MoveTo && point == FCurrent)
            return; // an empty segment
        if (LastOp() == Op::LineTo) {
            const FixedPoint before = Penultimate();
            if (before == FCurrent)
                DropLine(); // the line before was empty
            else {
                // The same slope on, not back: the line is drawn on, not added (cairo's
                // _cairo_slope_equal and _cairo_slope_backwards).
                const std::int32_t dx1 = FCurrent.X - before.X, dy1 = FCurrent.Y - before.Y;
                const std::int32_t dx2 = point.X - FCurrent.X, dy2 = point.Y - FCurrent.Y;
                const bool same = std::int64_t{dy1} * dx2 == std::int64_t{dy2} * dx1;
                const bool backwards = ((dx1 ^ dx2) | (dy1 ^ dy2)) < 0;
                if (same && !backwards)
                    DropLine();
            }
        }
        FCurrent = point;
        Add(Op::LineTo, point);
    }

    void ApplyMoveTo() {
        if (!FNeedsMoveTo)
            return;
        FNeedsMoveTo = false;
        FLastMove = FCurrent;
        Add(Op::MoveTo, FCurrent);
    }

    Op LastOp() const { return FCount > 0 ? FEntries[FCount - 1].Kind : FEmittedLast; }
    FixedPoint Penultimate() const { return FCount > 1 ? FEntries[FCount - 2].Point : FEmittedPoint; }

    void DropLine() { --FCount; }

    void Add(Op kind, FixedPoint point) {
        if (FCount == FEntries.size())
            EmitFirst();
        FEntries[FCount++] = {kind, point};
    }

    void EmitFirst() {
        const Entry first = FEntries[0];
        for (std::size_t i = 1; i < FCount; ++i)
            FEntries[i - 1] = FEntries[i];
        --FCount;
        FEmittedLast = first.Kind;
        if (first.Kind != Op::Close)
            FEmittedPoint = first.Point;
        Emit(first.Kind, first.Point);
    }

    void Emit(Op kind, FixedPoint point) {
        double x = FixedToDouble(point.X), y = FixedToDouble(point.Y);
        if (FDialect == PathDialect::Svg) {
            std::string& text = FOut.Text();
            if (kind == Op::Close)
                text += "Z ";
            else {
                text += kind == Op::MoveTo ? "M " : "L ";
                AppendNumber(text, x, false);
                text += ' ';
                AppendNumber(text, y, false);
                text += ' ';
            }
            FOut.Flush(false);
            return;
        }
        // cairo's PDF path: a line back to where its subpath began is left out until the
        // subpath has a line, and so is the closing of a subpath without one.
        if (kind == Op::MoveTo) {
            FPdfMove = point;
            FPdfHasLine = false;
        } else if (kind == Op::LineTo) {
            if (!FRoundCap && !FPdfHasLine && point == FPdfMove)
                return;
            FPdfHasLine = true;
        } else {
            if (!FRoundCap && !FPdfHasLine)
                return;
            FWrap.Write("h\n");
            FOut.Flush(false);
            return;
        }
        cairo_matrix_transform_point(&FPathTransform, &x, &y);
        FWord.clear();
        AppendNumber(FWord, x, true);
        FWord += ' ';
        AppendNumber(FWord, y, true);
        FWord += kind == Op::MoveTo ? " m " : " l ";
        FWrap.Write(FWord);
        FOut.Flush(false);
    }

    const PathDialect FDialect;
    const cairo_matrix_t FUserToDevice;
    const cairo_matrix_t FPathTransform;
    const bool FRoundCap;
    PieceOut& FOut;
    WordWrap FWrap;
    std::string FWord;

    bool FHasCurrent = false;
    bool FNeedsMoveTo = true;
    FixedPoint FCurrent;
    FixedPoint FLastMove;
    // The last operations, which later calls may still drop; those before are written.
    std::array<Entry, 2> FEntries{};
    std::size_t FCount = 0;
    Op FEmittedLast = Op::Close;
    FixedPoint FEmittedPoint;
    // The PDF interpreter's own state.
    FixedPoint FPdfMove;
    bool FPdfHasLine = false;
};

// The calls kept, to be made again.
class KeptCalls final : public PathCalls {
public:
    explicit KeptCalls(std::vector<StandInPaths::Call>& calls) : FCalls(calls) {}
    void MoveTo(double x, double y) override { FCalls.push_back({0, x, y}); }
    void LineTo(double x, double y) override { FCalls.push_back({1, x, y}); }
    void ClosePath() override { FCalls.push_back({2, 0, 0}); }

private:
    std::vector<StandInPaths::Call>& FCalls;
};

void Replay(const std::vector<StandInPaths::Call>& calls, PathCalls& to) {
    for (const StandInPaths::Call& call : calls) {
        if (call.Kind == 0)
            to.MoveTo(call.X, call.Y);
        else if (call.Kind == 1)
            to.LineTo(call.X, call.Y);
        else
            to.ClosePath();
    }
}

bool IsPathCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ' ' || c == '\n' || c == 'm' || c == 'l' ||
           c == 'h' || c == 'r' || c == 'e';
}

} // namespace

bool StandInPaths::Add(cairo_t* cr, const std::function<void(PathCalls&)>& standInPath,
                       std::function<void(PathCalls&)> draw, std::uint64_t cells) {
    StandIn standIn;
    standIn.Cells = cells;
    cairo_get_matrix(cr, &standIn.UserToDevice);
    const cairo_matrix_t& m = standIn.UserToDevice;
    cairo_matrix_init_identity(&standIn.PathTransform);
    if (FDialect == PathDialect::Svg) {
        // The SVG writer draws in the document's own units: cairo writes device units then.
        if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != 0 || m.y0 != 0)
            return false;
    } else {
        // cairo writes a PDF stroke's path in its user space, scaled so the matrix's largest
        // part is 1, under "q ... cm" (the known case: a matrix that is not ±1 on its diagonal).
        if (std::fabs(m.xx) == 1.0 && std::fabs(m.yy) == 1.0 && m.xy == 0 && m.yx == 0)
            return false;
        cairo_matrix_t scaled = m;
        scaled.x0 = 0;
        scaled.y0 = 0;
        double s = std::fabs(scaled.xx);
        for (const double part : {scaled.xy, scaled.yx, scaled.yy})
            s = std::max(s, std::fabs(part));
        s = 1.0 / s;
        cairo_matrix_scale(&scaled, s, s);
        standIn.PathTransform = scaled;
        if (cairo_matrix_invert(&standIn.PathTransform) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    standIn.RoundCap = cairo_get_line_cap(cr) == CAIRO_LINE_CAP_ROUND;
    standIn.Draw = std::move(draw);
    // The stand-in's path is kept: its text, by which it is known when cairo writes it, is made
    // only when a stroke is to be told from it (on the thread that writes the page).
    KeptCalls kept(standIn.Calls);
    standInPath(kept);
    cairo_new_path(cr);
    CairoPathCalls calls(cr);
    Replay(standIn.Calls, calls);
    FWaiting.push_back(std::move(standIn));
    return true;
}

bool StandInPaths::AllSmall() const {
    return std::all_of(FWaiting.begin(), FWaiting.end(), [](const StandIn& standIn) {
        return standIn.Cells > 0 && standIn.Cells < LargePathCells;
    });
}

std::uint64_t StandInPaths::Cells() const {
    std::uint64_t cells = 0;
    for (const StandIn& standIn : FWaiting)
        cells += standIn.Cells;
    return cells;
}

StandInPaths StandInPaths::Take() {
    StandInPaths taken(FDialect, FEveryPath);
    taken.FWaiting = std::move(FWaiting);
    FWaiting.clear();
    return taken;
}

bool StandInPaths::WriteFor(std::string_view text, const std::function<void(std::string_view)>& out) {
    if (FWaiting.empty())
        return false;
    StandIn& next = FWaiting.front();
    if (!next.TextMade) {
        const std::function<void(std::string_view)> keep = [&next](std::string_view piece) {
            next.Text.append(piece);
        };
        PieceOut pieces(keep);
        PathText own(FDialect, next.UserToDevice, next.PathTransform, next.RoundCap, pieces);
        Replay(next.Calls, own);
        own.End();
        next.TextMade = true;
        next.Calls = {};
    }
    if (text != next.Text)
        return false;
    const StandIn standIn = std::move(FWaiting.front());
    FWaiting.pop_front();
    PieceOut pieces(out);
    PathText real(FDialect, standIn.UserToDevice, standIn.PathTransform, standIn.RoundCap, pieces);
    standIn.Draw(real);
    real.End();
    return true;
}

StandInSearch FindPdfStandIn(std::string_view text, bool final) {
    constexpr std::string_view Before = "cm\n";
    constexpr std::string_view After = "S Q\n";
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(Before, from);
        if (at == std::string_view::npos) {
            // The end may be the beginning of "cm\n".
            const std::size_t keep = final ? 0 : std::min(text.size(), Before.size() - 1);
            return {false, text.size() - keep, 0};
        }
        std::size_t end = at + Before.size();
        while (end < text.size() && IsPathCharacter(text[end]))
            ++end;
        if (end == text.size() || text.size() - end < After.size()) {
            if (!final)
                return {false, at, 0}; // may still become a stroke
            from = at + 1;
            continue;
        }
        if (text.substr(end, After.size()) == After && end > at + Before.size())
            return {true, at + Before.size(), end};
        from = at + 1;
    }
}

} // namespace tessarin
