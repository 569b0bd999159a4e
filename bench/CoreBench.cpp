// SPDX-License-Identifier: MIT
// The costs inside one Generate: the maze, the drawing, libjpeg's encode, and the whole command
// with its file; the maze coder (MazeJpegCoder) for mazes and answer keys, and a whole maze made,
// coded and written against libjpeg's encode of its picture.
#include "BenchDir.h"
#include "Generate.h"
#include "files/ByteSink.h"
#include "files/OutputFile.h"
#include "formats/JpegImage.h"
#include "formats/MazeBook.h"
#include "formats/MazeFormat.h"
#include "formats/MazeJpegCoder.h"
#include "formats/PngImage.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/MazePicture.h"
#include "picture/Raster.h"

#include <benchmark/benchmark.h>
#include <chrono>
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

// A maze of the preset's size from `seed`.
OwnedMazeGrid NewMaze(const SizePreset& preset, std::uint64_t seed = 1) {
    OwnedMazeGrid maze(preset.Shape());
    MazeRandom random(seed);
    MakeMaze(maze, random);
    return maze;
}

const SizePreset& PresetOf(const benchmark::State& state) {
    return *PresetForSide(static_cast<std::int32_t>(state.range(0)));
}

void BM_MakeMaze(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    OwnedMazeGrid maze = NewMaze(preset);
    MazeRandom random(7);
    for (auto _ : state) {
        MakeMaze(maze, random);
        benchmark::DoNotOptimize(maze.Cells().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MakeMaze)->Arg(512)->Arg(768)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The figures of a manifest row: the solution, then the dead ends and junctions. A new maze each
// time, as in a batch, so the search meets grids it has not seen.
void BM_SolveAndMeasure(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    OwnedMazeGrid maze = NewMaze(preset);
    MazeRandom random(7);
    for (auto _ : state) {
        state.PauseTiming();
        MakeMaze(maze, random);
        state.ResumeTiming();
        const std::vector<MazeCell> path = SolveMaze(maze);
        benchmark::DoNotOptimize(MeasureMaze(maze, path));
    }
}
BENCHMARK(BM_SolveAndMeasure)->Arg(512)->Arg(768)->Arg(1024)->Unit(benchmark::kMicrosecond);

// SetImageSize's white fill included: DrawMaze needs a white picture, and Generate does both.
void BM_DrawMaze(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const OwnedMazeGrid maze = NewMaze(preset);
    Raster picture;
    for (auto _ : state) {
        SetImageSize(picture, preset.Side, preset.Side);
        DrawMaze(picture, maze, BenchFont());
        benchmark::DoNotOptimize(picture.Bytes().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawMaze)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_EncodeJpeg(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const OwnedMazeGrid maze = NewMaze(preset);
    Raster picture;
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, maze, BenchFont());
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

// The answer key of a maze, the fast way: from the grid and the path alone, the same bytes as
// DrawSolution and EncodeJpeg. Compare with BM_EncodeJpeg (BM_AnswerPerEncode gives the ratio).
void BM_AnswerEncode(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const OwnedMazeGrid maze = NewMaze(preset);
    const std::vector<MazeCell> path = SolveMaze(maze);
    const MazeJpegCoder encoder(preset, BenchFont());
    if (!encoder.Fast())
        state.SkipWithError("the fast way failed its self-check");
    Raster picture;
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, maze, BenchFont());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> jpeg = encoder.Encode(maze, path, picture);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.data());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AnswerEncode)->Arg(512)->Arg(768)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The same through the plain way the encoder falls back to: DrawSolution, then EncodeGreyJpeg.
void BM_AnswerEncodeSlow(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const OwnedMazeGrid maze = NewMaze(preset);
    const std::vector<MazeCell> path = SolveMaze(maze);
    const MazeJpegCoder encoder(preset, BenchFont(), MazeJpegCoder::SelfCheck::Fail);
    Raster picture;
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, maze, BenchFont());
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.Encode(maze, path, picture).data());
}
BENCHMARK(BM_AnswerEncodeSlow)->Arg(512)->Arg(768)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Runs `base` and `measured` turn about in every iteration, so both see the same machine (on a
// shared one libjpeg's speed drifts by up to a factor of two), and reports the mean time of each,
// in microseconds, and measured ÷ base.
template <class Base, class Measured>
void TimeInTurns(benchmark::State& state, Base base, Measured measured, const std::string& baseName,
                 const std::string& measuredName) {
    using Clock = std::chrono::steady_clock;
    Clock::duration baseTime{}, measuredTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        base();
        const auto between = Clock::now();
        measured();
        const auto end = Clock::now();
        baseTime += between - start;
        measuredTime += end - between;
    }
    const auto microseconds = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters[baseName + "_us"] = microseconds(baseTime);
    state.counters[measuredName + "_us"] = microseconds(measuredTime);
    state.counters[measuredName + "_per_" + baseName] =
        std::chrono::duration<double>(measuredTime) / std::chrono::duration<double>(baseTime);
}

// EncodeJpeg of the maze and the fast answer key taken turn about, so both see the same machine:
// answer_per_encode is the answer key's cost as a part of the maze's encode.
void BM_AnswerPerEncode(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const OwnedMazeGrid maze = NewMaze(preset);
    const std::vector<MazeCell> path = SolveMaze(maze);
    const MazeJpegCoder encoder(preset, BenchFont());
    Raster picture;
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, maze, BenchFont());
    TimeInTurns(
        state, [&] { benchmark::DoNotOptimize(EncodeJpeg(picture, MazeJpegQuality).data()); },
        [&] { benchmark::DoNotOptimize(encoder.Encode(maze, path, picture).data()); }, "encode", "answer");
}
BENCHMARK(BM_AnswerPerEncode)->Arg(512)->Arg(768)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Making the coder: the kinds of block drawn, the mazes' coefficients read back from libjpeg and
// the keys' worked out, the reference maze encoded both ways and its answer key checked block by
// block; once per size and font. Args: grid width and height.
void BM_MazeJpegCoderSetup(benchmark::State& state) {
    const MazeShape shape{static_cast<std::int32_t>(state.range(0)),
                          static_cast<std::int32_t>(state.range(1))};
    for (auto _ : state) {
        const MazeJpegCoder coder(shape, BenchFont());
        if (!coder.Fast())
            state.SkipWithError("the fast way failed its self-check");
        benchmark::DoNotOptimize(coder.Fast());
    }
}
BENCHMARK(BM_MazeJpegCoderSetup)
    ->Args({63, 61})
    ->Args({95, 93})
    ->Args({127, 125})
    ->Args({5, 5})
    ->Args({7, 201})
    ->Args({301, 9})
    ->Unit(benchmark::kMicrosecond);

// A clock one second further on at every reading, so every Generate writes a new file, as at
// the window (one click a second at most) and in a batch run.
LocalClock SteppingClock() {
    return [second = 0]() mutable {
        const int now = second++;
        return LocalTime{2024, 3, 7, now / 3600 % 24, now / 60 % 60, now % 60, 0};
    };
}

// The whole command into a directory on disk, a new file each time.
void BM_Generate(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const BenchDir dir;
    Raster picture;
    MazeRandom random(11);
    GenerateContext context{picture, BenchFont(), random, SteppingClock()};
    for (auto _ : state)
        benchmark::DoNotOptimize(Generate(context, preset.Choice, dir.Str()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * picture.Stride() *
                            picture.Height());
}
BENCHMARK(BM_Generate)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The same with one name every time: each save truncates and replaces the file of the last one.
void BM_GenerateReplacing(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const BenchDir dir;
    Raster picture;
    MazeRandom random(11);
    GenerateContext context{picture, BenchFont(), random,
                            [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; }};
    for (auto _ : state)
        benchmark::DoNotOptimize(Generate(context, preset.Choice, dir.Str()));
}
BENCHMARK(BM_GenerateReplacing)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The encode alone and the whole Generate taken turn about, so both see the same machine (on a
// shared machine the encode's speed drifts by a factor of two): the counter generate_per_encode
// is their ratio, the cost of everything in Generate besides libjpeg's encode.
void BM_GeneratePerEncode(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const BenchDir dir;
    Raster picture;
    MazeRandom random(11);
    GenerateContext context{picture, BenchFont(), random, SteppingClock()};
    Generate(context, preset.Choice, dir.Str());
    TimeInTurns(
        state, [&] { benchmark::DoNotOptimize(EncodeJpeg(picture, MazeJpegQuality)); },
        [&] { benchmark::DoNotOptimize(Generate(context, preset.Choice, dir.Str())); }, "encode", "generate");
}
BENCHMARK(BM_GeneratePerEncode)->Arg(1024)->Unit(benchmark::kMillisecond);

// One maze of 1024 in each format, in memory, against the JPEG the window saves of it (the
// picture drawn and encoded), taken turn about: FORMAT_per_jpeg is the format's cost as a part
// of the JPEG's. PNG draws the picture too; SVG and PDF read the grid.
void BM_FormatPerJpeg(benchmark::State& state) {
    const auto format = static_cast<MazeFormat>(state.range(0));
    const SizePreset& preset = PresetFor(SizeChoice::Size1024);
    const OwnedMazeGrid maze = NewMaze(preset);
    const MazeDescription description{preset.Shape(), maze, {}};
    const VectorLabelFace face(BenchFont());
    Raster picture;
    const auto draw = [&] {
        SetImageSize(picture, preset.Side, preset.Side);
        DrawMaze(picture, maze, BenchFont());
    };
    std::size_t bytes = 0;
    const auto write = [&] {
        MemorySink sink;
        switch (format) {
        case MazeFormat::Jpeg:
            draw();
            sink.Bytes = EncodeJpeg(picture, MazeJpegQuality);
            break;
        case MazeFormat::Png:
            draw();
            EncodePng(picture, sink);
            break;
        case MazeFormat::Svg:
            WriteSvg(description, face, sink);
            break;
        case MazeFormat::Pdf:
            WritePdf(description, face, sink, "2026-12-23T15:30:57");
            break;
        case MazeFormat::Json:
            WriteJsonMaze(description, {}, {}, sink);
            break;
        }
        bytes = sink.Bytes.size();
        benchmark::DoNotOptimize(sink.Bytes.data());
    };
    TimeInTurns(
        state,
        [&] {
            draw();
            benchmark::DoNotOptimize(EncodeJpeg(picture, MazeJpegQuality).data());
        },
        write, "jpeg", FormatRow(format).Name);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatPerJpeg)
    ->Arg(static_cast<int>(MazeFormat::Png))
    ->Arg(static_cast<int>(MazeFormat::Svg))
    ->Arg(static_cast<int>(MazeFormat::Pdf))
    ->Arg(static_cast<int>(MazeFormat::Json))
    ->Unit(benchmark::kMillisecond);

// A sink that only counts: the book's bytes without a disk.
class CountingSink final : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> bytes) override { Bytes += bytes.size(); }
    std::size_t Bytes = 0;
};

// A book of N mazes of 1024 with their answers, A4, one a page, into a counting sink (the mazes
// made beforehand): the cost of its 2N pages; the time ÷ N is a maze's two pages.
void BM_BookPages(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const SizePreset& preset = PresetFor(SizeChoice::Size1024);
    std::vector<OwnedMazeGrid> mazes;
    std::vector<std::vector<MazeCell>> paths;
    for (std::size_t i = 0; i < count; ++i) {
        mazes.push_back(NewMaze(preset, 100 + i));
        paths.push_back(SolveMaze(mazes.back()));
    }
    const VectorLabelFace face(BenchFont());
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        BookLayout layout;
        layout.Title = "Mazes";
        layout.Shape = preset.Shape();
        layout.Created = "2026-12-23T15:30:57";
        layout.Method = "toppling-posts";
        MazeBook book(layout, face, sink);
        for (std::size_t i = 0; i < count; ++i)
            book.Add({preset.Shape(), mazes[i], {}}, i + 1, 100 + i);
        book.StartAnswers();
        for (std::size_t i = 0; i < count; ++i)
            book.Add({preset.Shape(), mazes[i], paths[i]}, i + 1, 100 + i);
        book.Finish();
        bytes = sink.Bytes;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BookPages)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// A whole maze as a batch makes it with the coder: MakeMaze, the coder's JPEG from the grid alone
// (no picture), and a new file; against libjpeg's bare encode of the same maze's picture, taken
// turn about. The picture is drawn and the next file's name cleared between the two, untimed.
// whole_per_encode is the goal's ratio.
void BM_WholeMazePerEncode(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const SizePreset& preset = PresetOf(state);
    const MazeJpegCoder coder(preset, BenchFont());
    if (!coder.Fast())
        state.SkipWithError("the fast way failed its self-check");
    const BenchDir dir;
    OwnedMazeGrid maze = NewMaze(preset);
    MazeRandom random(17);
    Raster picture;
    std::vector<std::string> paths;
    for (int i = 0; i < 64; ++i)
        paths.push_back(dir.Str() + "/maze" + std::to_string(i) + ".jpg");
    std::size_t next = 0;
    Clock::duration wholeTime{}, encodeTime{};
    for (auto _ : state) {
        const std::string& path = paths[next++ % paths.size()];
        std::filesystem::remove(path);
        const auto start = Clock::now();
        MakeMaze(maze, random);
        WriteOutputFile(path, coder.Encode(maze, {}));
        const auto made = Clock::now();
        SetImageSize(picture, preset.Side, preset.Side);
        DrawMaze(picture, maze, BenchFont());
        const auto drawn = Clock::now();
        benchmark::DoNotOptimize(EncodeJpeg(picture, MazeJpegQuality).data());
        const auto encoded = Clock::now();
        wholeTime += made - start;
        encodeTime += encoded - drawn;
    }
    const auto microseconds = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["whole_us"] = microseconds(wholeTime);
    state.counters["encode_us"] = microseconds(encodeTime);
    state.counters["whole_per_encode"] =
        std::chrono::duration<double>(wholeTime) / std::chrono::duration<double>(encodeTime);
}
BENCHMARK(BM_WholeMazePerEncode)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The window's Generate with the prepared coders (the picture drawn for the view, the file from the
// coder) against libjpeg's encode of the same picture, turn about.
void BM_PreparedGeneratePerEncode(benchmark::State& state) {
    const SizePreset& preset = PresetOf(state);
    const BenchDir dir;
    GeneratePreparation preparation("Terminal", 7, 96);
    preparation.Wait();
    if (preparation.Font() == nullptr || preparation.CoderFor(preset.Shape(), *preparation.Font()) == nullptr)
        state.SkipWithError("no prepared coder");
    Raster picture;
    MazeRandom random(11);
    GenerateContext context{picture, *preparation.Font(), random, SteppingClock()};
    context.Prepared = &preparation;
    Generate(context, preset.Choice, dir.Str());
    TimeInTurns(
        state, [&] { benchmark::DoNotOptimize(EncodeJpeg(picture, MazeJpegQuality)); },
        [&] { benchmark::DoNotOptimize(Generate(context, preset.Choice, dir.Str())); }, "encode", "generate");
}
BENCHMARK(BM_PreparedGeneratePerEncode)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarin
