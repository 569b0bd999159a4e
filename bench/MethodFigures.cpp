// SPDX-License-Identifier: MIT
// How hard each method's mazes are: over COUNT mazes (seeds 1 to COUNT) of every method at the
// 512 and 1024 presets, the share of rooms that are dead ends, the share on the solution and the
// decisions on it, as medians with the spread between the 10th and the 90th percentile, in the
// table the README shows.
//
//   build/tessarin_method_figures [COUNT]     default 300
#include "FigureText.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "maze/methods/MazeMethod.h"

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
        "| Method | Size | Dead ends (%% of rooms) | Solution (%% of rooms) | Decisions on the solution |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const MazeMethodRow& method : MazeMethods)
        for (const SizeChoice choice : {SizeChoice::Size512, SizeChoice::Size1024}) {
            const SizePreset& preset = PresetFor(choice);
            OwnedMazeGrid grid(preset.Shape());
            std::vector<double> deadEnds, solution, decisions;
            for (long seed = 1; seed <= count; ++seed) {
                MazeRandom random(static_cast<std::uint64_t>(seed));
                method.Make(grid, random);
                const MazeFigures figures = MeasureMaze(grid, SolveMaze(grid));
                deadEnds.push_back(100.0 * figures.DeadEnds / figures.Rooms);
                solution.push_back(100.0 * figures.SolutionRooms / figures.Rooms);
                decisions.push_back(figures.Decisions);
            }
            std::printf("| %s | %d | %s | %s | %s |\n", method.Name, preset.Side,
                        Figure(deadEnds, "%.1f").c_str(), Figure(solution, "%.1f").c_str(),
                        Figure(decisions, "%.0f").c_str());
        }
    return 0;
}
