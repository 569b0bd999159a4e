// The costs inside one Generate: the maze, the drawing, libjpeg's encode, and the whole command
// with its file. Compare BM_Generate with BM_EncodeJpeg: everything but the encode should add
// little to it.
#include "Generate.h"
#include "JpegImage.h"
#include "LabelFont.h"
#include "MazeGrid.h"
#include "MazePicture.h"
#include "Random.h"
#include "Raster.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace tessarin {
namespace {

const LabelFont& BenchFont() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

// A directory of its own for the benchmark's files, removed at the end.
class BenchDir {
public:
    BenchDir() {
        std::random_device device;
        do
            FPath = std::filesystem::temp_directory_path() / ("tessarin-bench-" + std::to_string(device()));
        while (!std::filesystem::create_directory(FPath));
    }
    ~BenchDir() {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string Str() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

struct Maze {
    explicit Maze(const SizePreset& preset, std::uint64_t seed = 1)
        : Cells(static_cast<std::size_t>(preset.Width) * preset.Height), Grid{preset.Width, preset.Height,
                                                                              Cells.data()} {
        MazeRandom random(seed);
        MakeMaze(Grid, random);
    }
    std::vector<std::uint8_t> Cells;
    MazeGrid Grid;
};

const SizePreset& PresetOf(const benchmark::State& state) {
    return *PresetForSide(static_cast<std::int32_t>(state.range(0)));
}

void BM_MakeMaze(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    Maze maze(preset);
    MazeRandom random(7);
    for (auto _ : state) {
        MakeMaze(maze.Grid, random);
        benchmark::DoNotOptimize(maze.Cells.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MakeMaze)->Arg(512)->Arg(768)->Arg(1024)->Unit(benchmark::kMicrosecond);

// SetImageSize's white fill included: DrawMaze needs a white picture, and Generate does both.
void BM_DrawMaze(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const Maze maze(preset);
    Raster picture;
    for (auto _ : state) {
        SetImageSize(picture, preset.Side, preset.Side);
        DrawMaze(picture, maze.Grid, BenchFont());
        benchmark::DoNotOptimize(picture.Bytes().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawMaze)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_EncodeJpeg(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const Maze maze(preset);
    Raster picture;
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, maze.Grid, BenchFont());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, MazeJpegQuality);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture.Stride() *
                            picture.Height());
}
BENCHMARK(BM_EncodeJpeg)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The whole command into a directory on disk; the fixed clock makes every run replace one file.
void BM_Generate(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const BenchDir dir;
    Raster picture;
    MazeRandom random(11);
    GenerateContext context{picture, BenchFont(), random,
                            [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; }};
    for (auto _ : state)
        benchmark::DoNotOptimize(Generate(context, preset.Choice, dir.Str()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture.Stride() *
                            picture.Height());
}
BENCHMARK(BM_Generate)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarin
