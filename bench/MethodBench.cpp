// SPDX-License-Identifier: MIT
// Every maze method at the three presets and at 2001 x 2001 and 4001 x 4001 cells, the toppling
// posts among them, so one run puts each beside the window's method and beside itself at the
// larger grid (bench/method-speed gives the ratios).
#include "maze/MazeGrid.h"
#include "maze/Random.h"
#include "maze/methods/MazeMethod.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {
namespace {

void MakeMazes(benchmark::State& state, MazeMethod method, MazeShape shape) {
    OwnedMazeGrid grid(shape);
    MazeRandom random(7);
    for (auto _ : state) {
        MakeMazeBy(method, grid, random);
        benchmark::DoNotOptimize(grid.Cells().data());
        benchmark::ClobberMemory();
    }
}

const bool Registered = [] {
    for (const MazeMethodRow& row : MazeMethods) {
        for (const SizePreset& preset : SizePresets)
            benchmark::RegisterBenchmark(
                ("BM_Method/" + std::string(row.Name) + "/" + std::to_string(preset.Side)).c_str(), MakeMazes,
                row.Method, preset.Shape())
                ->Unit(benchmark::kMicrosecond);
        // Aldous-Broder's walk takes minutes here.
        if (row.Method != MazeMethod::AldousBroder)
            for (const std::int32_t side : {2001, 4001})
                benchmark::RegisterBenchmark(
                    ("BM_Method/" + std::string(row.Name) + "/cells" + std::to_string(side)).c_str(),
                    MakeMazes, row.Method, MazeShape{side, side})
                    ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
} // namespace tessarin
