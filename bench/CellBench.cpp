// SPDX-License-Identifier: MIT
// Mazes of cells: a maze and its SVG per room on every grid with every general method (the square
// grid by its block methods and writer, as the command makes it), so one run sets each grid beside
// the square one (bench/grid-speed gives the ratios); and the largest hex and polar grids as PNG.
#include "files/ByteSink.h"
#include "formats/CellDrawing.h"
#include "formats/PngImage.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tessarin {
namespace {

// Counts the bytes and keeps none.
class CountingSink final : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> bytes) override { Bytes += bytes.size(); }
    std::size_t Bytes = 0;
};

const LabelFont& Font() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

void PerRoom(benchmark::State& state, std::int64_t rooms) {
    state.counters["room"] =
        benchmark::Counter(static_cast<double>(rooms),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SquareMazeSvg(benchmark::State& state, MazeMethod method) {
    const GridRooms rooms = RoomsForSide(GridKind::Square, 512);
    const MazeShape shape{2 * rooms.Across + 1, 2 * rooms.Down + 1};
    OwnedMazeGrid grid(shape);
    const VectorLabelFace face(Font());
    MazeRandom random(7);
    for (auto _ : state) {
        MakeMazeBy(method, grid, random);
        CountingSink sink;
        WriteSvg(MazeDescription{shape, grid, {}, WallStyle::Thin}, face, sink);
        benchmark::DoNotOptimize(sink.Bytes);
    }
    PerRoom(state, static_cast<std::int64_t>(rooms.Across) * rooms.Down);
}

void CellMazeSvg(benchmark::State& state, GridKind kind, MazeMethod method) {
    const auto grid = MakeCellGrid(kind, RoomsForSide(kind, 512));
    CellMaze maze(*grid);
    const VectorLabelFace face(Font());
    MazeRandom random(7);
    for (auto _ : state) {
        MakeCellMaze(method, maze, random);
        CountingSink sink;
        WriteCellSvg({&maze, {}}, face, sink);
        benchmark::DoNotOptimize(sink.Bytes);
    }
    PerRoom(state, grid->Cells());
}

// The whole way to a PNG, once: the grid, the maze, the picture a band at a time, the encoding.
void LargePng(benchmark::State& state, GridKind kind, GridRooms rooms) {
    for (auto _ : state) {
        const auto grid = MakeCellGrid(kind, rooms);
        CellMaze maze(*grid);
        MazeRandom random(7);
        MakeCellMaze(MazeMethod::Backtracker, maze, random);
        CellBands bands({&maze, {}}, Font());
        CountingSink sink;
        EncodePng(bands, sink);
        benchmark::DoNotOptimize(sink.Bytes);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024; // the process's so far
}

const bool Registered = [] {
    for (const CellMethodRow& row : CellMethods) {
        const std::string method = MethodRow(row.Method).Name;
        benchmark::RegisterBenchmark(("BM_MazeSvg/square/" + method).c_str(), SquareMazeSvg, row.Method)
            ->Unit(benchmark::kMillisecond);
        for (const GridKind kind : {GridKind::Hex, GridKind::Triangle, GridKind::Polar})
            benchmark::RegisterBenchmark(
                ("BM_MazeSvg/" + std::string(KindRow(kind).Name) + "/" + method).c_str(), CellMazeSvg, kind,
                row.Method)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_LargePng/hex2000x2000", LargePng, GridKind::Hex, GridRooms{2000, 2000})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_LargePng/polar1000", LargePng, GridKind::Polar, GridRooms{1000, 1})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return true;
}();

} // namespace
} // namespace tessarin
