// SPDX-License-Identifier: MIT
// Every maze method at the three presets and at 2001 x 2001 and 4001 x 4001 cells, the toppling
// posts among them, so one run puts each beside the window's method and beside itself at the
// larger grid (bench/method-speed gives the ratios).
//
// The two large sizes make the mazes of the seeds 1 to 8, one each iteration, so both time the
// same eight mazes' worth of work: from one stream, the larger grid would time its first maze or
// two and the smaller several others, and Wilson's walks differ threefold from maze to maze.
#include "maze/MazeGrid.h"
#include "maze/Random.h"
#include "maze/methods/MazeMethod.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {
namespace {

constexpr int Seeds = 8;

// One stream from seed 7 for every iteration, or (`seeded`) the maze of the next of the seeds 1 to
// Seeds each iteration.
void MakeMazes(benchmark::State& state, MazeMethod method, MazeShape shape, bool seeded) {
    OwnedMazeGrid grid(shape);
    MazeRandom stream(7);
    std::uint64_t made = 0;
    for (auto _ : state) {
        MazeRandom own(made++ % Seeds + 1);
        MakeMazeBy(method, grid, seeded ? own : stream);
        benchmark::DoNotOptimize(grid.Cells().data());
        benchmark::ClobberMemory();
    }
}

const bool Registered = [] {
    for (const MazeMethodRow& row : MazeMethods) {
        for (const SizePreset& preset : SizePresets)
            benchmark::RegisterBenchmark(
                ("BM_Method/" + std::string(row.Name) + "/" + std::to_string(preset.Side)).c_str(), MakeMazes,
                row.Method, preset.Shape(), false)
                ->Unit(benchmark::kMicrosecond);
        // Aldous-Broder's walk takes minutes here.
        if (row.Method != MazeMethod::AldousBroder)
            for (const std::int32_t side : {2001, 4001})
                benchmark::RegisterBenchmark(
                    ("BM_Method/" + std::string(row.Name) + "/cells" + std::to_string(side)).c_str(),
                    MakeMazes, row.Method, MazeShape{side, side}, true)
                    ->Iterations(Seeds)
                    ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
} // namespace tessarin
