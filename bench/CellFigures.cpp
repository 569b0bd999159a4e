// SPDX-License-Identifier: MIT
// How hard each general method's mazes are on the hex, triangle and polar grids: over COUNT mazes
// (seeds 1 to COUNT) of every such method at the grid that fits the 512 picture, the share of
// rooms that are dead ends, the share on the solution and the decisions on it, as medians with the
// spread between the 10th and the 90th percentile, in the table the README shows.
//
//   build/tessarin_cell_figures [COUNT]     default 300
#include "FigureText.h"
#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tessarin;

using bench::Figure;

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300;
    if (count < 1) {
        std::fprintf(stderr, "usage: %s [COUNT]\n", argv[0]);
        return 2;
    }
    std::printf(
        "| Grid | Method | Dead ends (%% of rooms) | Solution (%% of rooms) | Decisions on the solution |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const GridKind kind : {GridKind::Hex, GridKind::Triangle, GridKind::Polar}) {
        const GridRooms rooms = RoomsForSide(kind, 512);
        const auto grid = MakeCellGrid(kind, rooms);
        CellMaze maze(*grid);
        const std::string size = kind == GridKind::Polar
                                     ? std::to_string(rooms.Across) + " rings"
                                     : std::to_string(rooms.Across) + " × " + std::to_string(rooms.Down);
        for (const CellMethodRow& method : CellMethods) {
            std::vector<double> deadEnds, solution, decisions;
            for (long seed = 1; seed <= count; ++seed) {
                MazeRandom random(static_cast<std::uint64_t>(seed));
                MakeCellMaze(method.Method, maze, random);
                const MazeFigures figures = MeasureCells(maze, SolveCells(maze));
                deadEnds.push_back(100.0 * figures.DeadEnds / figures.Rooms);
                solution.push_back(100.0 * figures.SolutionRooms / figures.Rooms);
                decisions.push_back(figures.Decisions);
            }
            std::printf("| %s %s | %s | %s | %s | %s |\n", KindRow(kind).Name, size.c_str(),
                        MethodRow(method.Method).Name, Figure(deadEnds, "%.1f").c_str(),
                        Figure(solution, "%.1f").c_str(), Figure(decisions, "%.0f").c_str());
        }
    }
    return 0;
}
