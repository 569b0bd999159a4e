// SPDX-License-Identifier: MIT
// Shapes, loops and ends at their largest: the heart's mask of 1000 x 1000 rooms (with its grid
// of cells and the shape as a grid of its own), a maze made with and without loops side by side,
// and the longest ends beside one breadth-first pass (bench/shape-speed gives the ratios).
#include "maze/Random.h"
#include "maze/cells/CellEnds.h"
#include "maze/cells/CellLoops.h"
#include "maze/cells/CellMethods.h"
#include "maze/cells/CellShapes.h"
#include "maze/cells/MaskedCells.h"

#include <benchmark/benchmark.h>

namespace tessarin {
namespace {

constexpr GridRooms Large{1000, 1000};

void HeartMask(benchmark::State& state, GridKind kind) {
    const auto grid = MakeCellGrid(kind, Large);
    const std::vector<PicturePoint> heart = ShapeOutline(BuiltInShape::Heart);
    for (auto _ : state) {
        CellMask mask = MaskInsideOutline(*grid, heart);
        JoinParts(*grid, mask);
        const MaskedCells shaped(*grid, mask);
        benchmark::DoNotOptimize(shaped.Cells());
    }
}

// The method alone (loops 0), and with that share of the dead ends opened after it.
void MazeWithLoops(benchmark::State& state, MazeMethod method) {
    const auto grid = MakeCellGrid(GridKind::Square, Large);
    CellMaze maze(*grid);
    MazeRandom random(27);
    const int percent = static_cast<int>(state.range(0));
    for (auto _ : state) {
        maze.CloseAll();
        CellMethodFor(method)->Make(maze, random);
        benchmark::DoNotOptimize(OpenLoops(maze, percent, random));
    }
}

// The longest ends against one breadth-first pass over the same maze.
void Ends(benchmark::State& state, bool longest) {
    const auto grid = MakeCellGrid(GridKind::Square, Large);
    CellMaze maze(*grid);
    MazeRandom random(27);
    CarveBacktracker(maze, random);
    for (auto _ : state) {
        if (longest)
            ChooseEnds(maze, EndsRule::Longest, random);
        else
            benchmark::DoNotOptimize(PassageSteps(maze, 0).back());
    }
}

BENCHMARK_CAPTURE(HeartMask, square, GridKind::Square)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeartMask, hex, GridKind::Hex)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HeartMask, triangle, GridKind::Triangle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MazeWithLoops, backtracker, MazeMethod::Backtracker)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MazeWithLoops, prim, MazeMethod::Prim)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ends, one_pass, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ends, longest, true)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessarin
