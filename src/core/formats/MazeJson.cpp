// SPDX-License-Identifier: MIT
#include "formats/MazeJson.h"

#include <charconv>
#include <cmath>

namespace tessarin {

// Prints with three decimals, then strips trailing zeros and a bare point: 12.500 becomes "12.5"
// and 100.000 becomes "100". The fixed format always leaves a point, so the stripping stops there
// and never eats zeros of the whole part. A small negative such as -0.0004 rounds to "-0.000" and
// shrinks to "-0", which the last line turns into "0".
std::string JsonCoordinate(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    std::string result(text, error == std::errc{} ? end : text);
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    return result == "-0" ? "0" : result;
}

namespace {

// Text gathered and handed to the sink in parts of about 64 KiB.
class JsonText {
public:
    explicit JsonText(ByteSink& sink) : FSink(sink) {}
    JsonText& operator<<(std::string_view text) {
        FText += text;
        // Checked after the append, so a piece is never split and a part can exceed 65536 bytes:
        // 65530 held plus 10 more goes out as 65540.
        if (FText.size() >= 1 << 16)
            Flush();
        return *this;
    }
    JsonText& operator<<(std::int64_t number) { return *this << std::string_view(std::to_string(number)); }
    // No destructor calls this, so whoever fills a JsonText must flush once at the end or the last
    // part is lost. The sink gets a view of FText, whose contents are cleared right after Write
    // returns.
    void Flush() {
        FSink.Write({reinterpret_cast<const std::uint8_t*>(FText.data()), FText.size()});
        FText.clear();
    }

private:
    ByteSink& FSink;
    std::string FText;
};

void WritePoint(JsonText& out, PicturePoint p) {
    out << "[" << JsonCoordinate(p.X) << "," << JsonCoordinate(p.Y) << "]";
}

void WriteOpening(JsonText& out, std::string_view name, CellOpening end) {
    out << "\"" << name << "\":{\"cell\":" << std::int64_t{end.Cell} << ",\"side\":";
    // A negative side is written as null, so readers never see it as an index.
    if (end.Side < 0)
        out << "null";
    else
        out << std::int64_t{end.Side};
    out << "}";
}

} // namespace

void WriteMazeJson(const CellMaze& maze, std::span<const std::int32_t> solution, const MazeOrigin& origin,
                   ByteSink& sink) {
    const CellGrid& grid = maze.Grid();
    const bool polar = grid.Kind() == GridKind::Polar;
    JsonText out(sink);
    out << "{\"grid\":\"" << KindRow(grid.Kind()).Name << "\",\"rooms\":{";
    if (polar)
        out << "\"rings\":" << std::int64_t{grid.Rooms().Across};
    else
        out << "\"across\":" << std::int64_t{grid.Rooms().Across}
            << ",\"down\":" << std::int64_t{grid.Rooms().Down};
    out << "},\"picture\":{\"width\":" << std::int64_t{grid.PictureWidth()}
        << ",\"height\":" << std::int64_t{grid.PictureHeight()} << "}";
    if (polar) {
        out << ",\"centre\":";
        WritePoint(out, grid.Centre());
    }
    // The seed is converted in its own type, not through the int64 overload, so a value beyond
    // that range would keep its digits.
    out << ",\"seed\":" << std::string_view(std::to_string(origin.Seed)) << ",\"method\":\"" << origin.Method
        << "\",";
    WriteOpening(out, "entrance", maze.Entrance());
    out << ",";
    WriteOpening(out, "exit", maze.Exit());
    out << ",\"solution\":[";
    for (std::size_t i = 0; i < solution.size(); ++i)
        out << (i == 0 ? "" : ",") << std::int64_t{solution[i]};
    out << "],\n\"cells\":[\n";
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const CellOutline outline = grid.Outline(cell);
        // Writes one array with an entry per side in outline order, so index i means the same side
        // in "corners", "neighbours", "open" and "arcs".
        const auto sides = [&](std::string_view name, auto write) {
            out << ",\"" << name << "\":[";
            for (int i = 0; i < outline.Count; ++i) {
                out << (i == 0 ? "" : ",");
                write(i, outline.Sides[static_cast<std::size_t>(i)]);
            }
            out << "]";
        };
        out << "{\"id\":" << std::int64_t{cell} << ",\"corners\":[";
        for (int i = 0; i < outline.Count; ++i) {
            out << (i == 0 ? "" : ",");
            // Corner i is where side i starts.
            WritePoint(out, outline.Sides[static_cast<std::size_t>(i)].From);
        }
        out << "]";
        sides("neighbours", [&](int, const CellSide& side) {
            // Null holds the place of a missing neighbour; leaving it out would shift the later
            // entries.
            if (side.Neighbour == NoCell)
                out << "null";
            else
                out << std::int64_t{side.Neighbour};
        });
        sides("open", [&](int i, const CellSide&) { out << (maze.IsOpen(cell, i) ? "true" : "false"); });
        if (polar)
            sides("arcs", [&](int, const CellSide& side) { out << (side.Arc ? "true" : "false"); });
        // JSON allows no comma after the last element.
        out << (cell + 1 < grid.Cells() ? "},\n" : "}\n");
    }
    out << "]}\n";
    out.Flush();
}

} // namespace tessarin
