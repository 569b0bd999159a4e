// SPDX-License-Identifier: MIT
// The files of every format and grid size, read back by outside readers (libjpeg, libpng,
// librsvg's rsvg-convert, poppler's pdftoppm and pdfinfo) and compared cell for cell with the
// maze the same seed makes.
#include "BatchCommand.h"
#include "BatchRun.h"
#include "CellShades.h"
#include "Difficulty.h"
#include "Exceptions.h"
#include "JpegFile.h"
#include "OutsideReaders.h"
#include "PngFile.h"
#include "TempDir.h"
#include "WorkerMemory.h"
#include "maze/MazeDescription.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "maze/WallStyle.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::DecodedPng;
using test::Outcome;
using test::RunBatchCommand;
using test::Shade;

// Any file of ours as grey pixels, decoded or rendered at 96 dpi by a reader of its kind.
DecodedPng ReadBack(const std::string& path, const fs::path& scratch) {
    // The extension picks the reader, and whatever is not .jpg, .png or .svg falls through to the
    // PDF renderer, first page only. A new format needs a branch of its own before that last
    // return.
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".jpg") {
        const test::DecodedJpeg jpeg = test::DecodeJpeg(test::ReadFileBytes(path));
        // Luma may be fractional, so 0.5 is added before the cast to round it: 127.6 is stored as
        // 128, where a bare cast would give 127 and turn the pixel dark for the ink counts, which
        // test for less than 128.
        DecodedPng grey;
        grey.Width = jpeg.Width;
        grey.Height = jpeg.Height;
        for (int y = 0; y < jpeg.Height; ++y)
            for (int x = 0; x < jpeg.Width; ++x)
                grey.Grey.push_back(static_cast<std::uint8_t>(jpeg.Luma(x, y) + 0.5));
        return grey;
    }
    if (extension == ".png")
        return test::DecodePngFile(path);
    if (extension == ".svg")
        return test::RenderSvg(path, scratch);
    return test::RenderPdfPage(path, 1, scratch);
}

// The maze of `seed` at `shape`, and its shades as a maze or as an answer key.
struct ExpectedMaze {
    // The reference maze is made straight by the maze library, with no command or file between.
    // SolveMaze has to come after MakeMaze, as it reads the finished grid; a generator seeded
    // afresh keeps earlier mazes from having a say in this one.
    ExpectedMaze(MazeShape shape, std::uint64_t seed) : Grid(shape) {
        MazeRandom random(seed);
        MakeMaze(Grid, random);
        Path = SolveMaze(Grid);
    }
    std::vector<Shade> Shades(bool answer) const {
        std::vector<Shade> shades;
        for (const std::uint8_t cell : Grid.Cells())
            shades.push_back(cell == WallCell ? Shade::Wall : Shade::Floor);
        // The path goes on after walls and floor and overwrites them. A cell's index is Y * Width
        // + X: in a maze 41 wide, cell (3, 2) is at 2 * 41 + 3 = 85.
        if (answer)
            for (const MazeCell cell : Path)
                shades[static_cast<std::size_t>(cell.Y) * Grid.Shape().Width + cell.X] = Shade::Path;
        return shades;
    }
    OwnedMazeGrid Grid;
    std::vector<MazeCell> Path;
};

// What the vector files promise besides their pixels: an SVG of the picture's size in CSS
// pixels, a one-page PDF of 0.75 points a pixel, both small (walls in runs, not per cell).
void ExpectVectorGeometry(const std::string& path, MazeShape shape) {
    const std::string extension = fs::path(path).extension().string();
    const std::string w = std::to_string(shape.PictureWidth()), h = std::to_string(shape.PictureHeight());
    if (extension == ".svg") {
        const std::string text = test::ReadText(path);
        // The attributes are searched for as one string, so their order and spacing count as well.
        // A view box equal to the size in px makes one unit of the drawing one CSS pixel.
        EXPECT_NE(
            text.find("width=\"" + w + "px\" height=\"" + h + "px\" viewBox=\"0 0 " + w + " " + h + "\""),
            std::string::npos);
    } else if (extension == ".pdf") {
        const std::string info = test::PdfInfo(path);
        // %g drops trailing zeros, which the page size searched for below relies on: 1024 pixels
        // are 768 points, written "768" and not "768.00", and 1022 pixels give "766.5".
        const auto points = [](int pixels) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", pixels * 0.75);
            return std::string(text);
        };
        // The padding is part of the text, and the newline after the 1 keeps a count of 10 or more
        // from matching.
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       " + points(shape.PictureWidth()) + " x " +
                            points(shape.PictureHeight()) + " pts"),
                  std::string::npos)
            << info;
    } else {
        return;
    }
    EXPECT_LT(fs::file_size(path), 64u * 1024) << "a 1024 maze's file stays under 64 KB";
}

std::string ShapeText(MazeShape shape) {
    return std::to_string(shape.Width) + "x" + std::to_string(shape.Height);
}

struct FormatCase {
    const char* Format;
    const char* Extension;
    MazeShape Shape;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, MazeAndKeyReadBackAsTheMazeOfTheSeed) {
    const FormatCase& c = GetParam();
    const test::TempDir dir;
    const test::TempDir scratch;
    const std::uint64_t seed = 4242;
    // JPEG is the default format.
    std::vector<std::string> arguments{"--cells",   ShapeText(c.Shape), "--seed", std::to_string(seed),
                                       "--answers", dir.Str()};
    if (std::string(c.Format) != "jpeg")
        arguments.insert(arguments.begin(), {"--format", c.Format});
    const Outcome outcome = RunBatchCommand(arguments);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::vector<std::string> files = outcome.OutLines();
    // The size is asserted, not just expected, because files[0] and files[1] are read right after
    // and a shorter vector has no such elements.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(fs::path(files[0]).extension(), c.Extension);
    EXPECT_EQ(fs::path(files[1]).stem().string(), fs::path(files[0]).stem().string() + "-answer");
    EXPECT_EQ(fs::path(files[1]).extension(), c.Extension);

    const ExpectedMaze expected(c.Shape, seed);
    for (const bool answer : {false, true}) {
        const std::string& path = files[answer ? 1 : 0];
        SCOPED_TRACE(path);
        ExpectVectorGeometry(path, c.Shape);
        const DecodedPng picture = ReadBack(path, scratch.Path());
        // A picture of another size ends the test here, since CellShades is given the shape and
        // not the picture's size, and would look for the cells in the wrong places.
        ASSERT_EQ(picture.Width, c.Shape.PictureWidth());
        ASSERT_EQ(picture.Height, c.Shape.PictureHeight());
        const std::vector<Shade> shades =
            test::CellShades(c.Shape, [&](int x, int y) { return picture.At(x, y); });
        const std::vector<Shade> want = expected.Shades(answer);
        // Mismatches are added up, a bool counting as 0 or 1, so that one shifted picture gives
        // one failure and not up to 3843 of them for a 63x61 maze.
        int wrong = 0;
        for (std::size_t i = 0; i < shades.size(); ++i)
            wrong += shades[i] != want[i];
        EXPECT_EQ(wrong, 0) << "cells that differ from the maze of seed " << seed;
        // The labels: ink in the top-left corner ("START") and the bottom-right one ("GOAL").
        int startInk = 0, goalInk = 0;
        // 9 rows of 28 columns, 252 pixels, of which more than 20 must be darker than mid grey.
        // The low bar lets the readers differ in how they draw the letters.
        for (int y = 0; y < 9; ++y)
            for (int x = 2; x < 30; ++x)
                startInk += picture.At(x, y) < 128;
        // The last 8 rows, and 24 columns that stop 4 short of the right edge: 192 pixels, placed
        // from the far corner so that they follow the picture's size.
        for (int y = picture.Height - 8; y < picture.Height; ++y)
            for (int x = picture.Width - 28; x < picture.Width - 4; ++x)
                goalInk += picture.At(x, y) < 128;
        EXPECT_GT(startInk, 20);
        EXPECT_GT(goalInk, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormatsAndSizes, FormatTest,
    testing::Values(FormatCase{"jpeg", ".jpg", {63, 61}}, FormatCase{"jpeg", ".jpg", {41, 21}},
                    FormatCase{"jpeg", ".jpg", {5, 5}}, FormatCase{"png", ".png", {63, 61}},
                    FormatCase{"png", ".png", {41, 21}}, FormatCase{"png", ".png", {5, 5}},
                    FormatCase{"svg", ".svg", {127, 125}}, FormatCase{"svg", ".svg", {41, 21}},
                    FormatCase{"svg", ".svg", {5, 5}}, FormatCase{"pdf", ".pdf", {127, 125}},
                    FormatCase{"pdf", ".pdf", {41, 21}}, FormatCase{"pdf", ".pdf", {5, 5}}),
    [](const testing::TestParamInfo<FormatCase>& param) {
        // googletest wants parameter names unique and made of letters, digits and underscores,
        // hence "png_41x21"; a format listed twice at one size would clash.
        return std::string(param.param.Format) + "_" + std::to_string(param.param.Shape.Width) + "x" +
               std::to_string(param.param.Shape.Height);
    });

// Thin walls, in every format that has them: at the middle of each cell's place in the thin
// geometry, walls are black, the floor white and an answer key's path grey; and the walls take
// far less of the grid than blocks do.
struct ThinCase {
    const char* Format;
    MazeShape Shape;
};

// googletest finds this overload through the argument's namespace and prints a case as "svg
// 41x21"; without it a failure would show the struct's raw bytes.
void PrintTo(const ThinCase& c, std::ostream* out) {
    *out << c.Format << " " << ShapeText(c.Shape);
}

class ThinWallsTest : public testing::TestWithParam<ThinCase> {};

// Unlike the block test, which goes through CellShades, this one asks ColumnSpan and RowSpan where
// a cell lies and judges it by the single pixel at its middle.
TEST_P(ThinWallsTest, CellsLieOnTheThinGridAndWallsAreThin) {
    const ThinCase& c = GetParam();
    const test::TempDir dir, scratch;
    const std::uint64_t seed = 77;
    const Outcome outcome =
        RunBatchCommand({"--format", c.Format, "--walls", "thin", "--cells", ShapeText(c.Shape), "--seed",
                         std::to_string(seed), "--answers", dir.Str()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::vector<std::string> files = outcome.OutLines();
    ASSERT_EQ(files.size(), 2u);
    const ExpectedMaze expected(c.Shape, seed);
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(files[answer ? 1 : 0]);
        const DecodedPng picture = ReadBack(files[answer ? 1 : 0], scratch.Path());
        ASSERT_EQ(picture.Width, c.Shape.PictureWidth()) << "the picture keeps its size";
        ASSERT_EQ(picture.Height, c.Shape.PictureHeight());
        const std::vector<Shade> want = expected.Shades(answer);
        int wrong = 0;
        for (int y = 0; y < c.Shape.Height; ++y)
            for (int x = 0; x < c.Shape.Width; ++x) {
                // The middle is cut down to a whole pixel: a span from 10 with a width of 5 is
                // read at 12.
                const auto middle = [](CellSpan span) {
                    return static_cast<int>(span.Start + span.Width / 2);
                };
                const int grey =
                    picture.At(middle(ColumnSpan(WallStyle::Thin, x)), middle(RowSpan(WallStyle::Thin, y)));
                const Shade shade = test::ShadeOf(grey);
                wrong += shade != want[static_cast<std::size_t>(y) * c.Shape.Width + x];
            }
        EXPECT_EQ(wrong, 0) << "cells that differ from the maze of seed " << seed;
        // The key is left out because its path is drawn over the floor and would blur a measure
        // meant for the walls.
        if (answer)
            continue;
        // Ink over the grid's place: about 16 % for thin walls, against about half for blocks.
        int dark = 0;
        // The grid's place is taken as 8 pixels a cell, starting 12 rows down. For 5x5 cells that
        // is 40 by 40, 1600 pixels, and the share passes with more than 160 and fewer than 480
        // dark ones.
        for (int y = 12; y < 12 + 8 * c.Shape.Height; ++y)
            for (int x = 0; x < 8 * c.Shape.Width; ++x)
                dark += picture.At(x, y) < 128;
        const double share = dark / (64.0 * c.Shape.Width * c.Shape.Height);
        EXPECT_LT(share, 0.3) << "walls are thin lines";
        EXPECT_GT(share, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(FormatsAndSizes, ThinWallsTest,
                         testing::Values(ThinCase{"png", {63, 61}}, ThinCase{"png", {41, 21}},
                                         ThinCase{"png", {5, 5}}, ThinCase{"svg", {41, 21}},
                                         ThinCase{"svg", {5, 5}}, ThinCase{"pdf", {41, 21}},
                                         ThinCase{"pdf", {5, 201}}),
                         [](const testing::TestParamInfo<ThinCase>& param) {
                             return std::string(param.param.Format) + "_" +
                                    std::to_string(param.param.Shape.Width) + "x" +
                                    std::to_string(param.param.Shape.Height);
                         });

// A PDF maze on paper: the page is the paper, turned with --landscape, and the maze stands
// centred within the margins, as large as they allow.
struct PaperCase {
    // The paper's name or size must be the second argument, since the test's name is built from
    // Arguments[1].
    std::vector<std::string> Arguments;
    MazeShape Shape;
    double Width, Height; // the page, in points
};

void PrintTo(const PaperCase& c, std::ostream* out) {
    for (const std::string& argument : c.Arguments)
        *out << argument << " ";
    *out << ShapeText(c.Shape);
}

class PdfOnPaperTest : public testing::TestWithParam<PaperCase> {};

TEST_P(PdfOnPaperTest, TheMazeStandsCentredOnThePaper) {
    const PaperCase& c = GetParam();
    const test::TempDir dir, scratch;
    std::vector<std::string> arguments{"--format", "pdf", "--cells", ShapeText(c.Shape),
                                       "--seed",   "3",   dir.Str()};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const Outcome outcome = RunBatchCommand(arguments);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::string path = outcome.OutLines().at(0);
    const test::PdfPageWords words = test::PdfWords(path, 1);
    EXPECT_NEAR(words.Width, c.Width, 0.01);
    EXPECT_NEAR(words.Height, c.Height, 0.01);
    for (const std::string& drawing : test::InflatedStreams(test::ReadFileBytes(path)))
        EXPECT_FALSE(test::HasRgbGrey(drawing)) << "greys in DeviceGray, for print";

    // The ink's box (the grid's frame) at 96 dpi: 15 mm margins at least, equal on either side
    // within a pixel or two, and touching the margins on one axis.
    const DecodedPng page = test::RenderPdfPage(path, 1, scratch.Path());
    // The box starts inside out, so the first dark pixel sets its four sides. On a blank page left
    // and top stay at the page's far edges, and the last check below fails.
    int left = page.Width, right = -1, top = page.Height, bottom = -1;
    for (int y = 0; y < page.Height; ++y)
        for (int x = 0; x < page.Width; ++x)
            if (page.At(x, y) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // 15 mm in pixels at 96 to the inch, about 56.7; the 1 taken off below allows for rounding to
    // whole pixels.
    const double margin = 15 / 25.4 * 96;
    EXPECT_GE(left, margin - 1);
    EXPECT_GE(top, margin - 1);
    // left counts the blank columns before the ink and Width - 1 - right those after it: on a page
    // 794 wide, ink from 57 to 736 leaves 57 on both sides. The tolerance is 3 pixels plus 8
    // points.
    EXPECT_NEAR(left, page.Width - 1 - right, 3 + 8.0 * page.Width / c.Width) << "centred across";
    const double picture = static_cast<double>(c.Shape.PictureHeight()) / c.Shape.PictureWidth();
    // Height to width of the area inside the margins, for A4 756.85 / 510.24, about 1.48. A
    // picture with a larger ratio is limited by the height and should reach the top margin, any
    // other by the width and should reach the left one.
    const double room = (c.Height - 2 * 15 / 25.4 * 72) / (c.Width - 2 * 15 / 25.4 * 72);
    if (picture > room)
        EXPECT_LT(top, margin + 12 * page.Height / c.Height) << "as tall as the margins allow";
    else
        EXPECT_LT(left, margin + 2) << "as wide as the margins allow";
}

// The sizes are those of the page after turning: letter is 612 by 792 and is expected as 792 by
// 612. The A4 figures come from millimetres, 210 / 25.4 * 72 = 595.2756.
INSTANTIATE_TEST_SUITE_P(
    Papers, PdfOnPaperTest,
    testing::Values(PaperCase{{"--paper", "A4"}, {63, 61}, 595.2756, 841.8898},
                    PaperCase{{"--paper", "letter", "--landscape"}, {201, 51}, 792, 612},
                    PaperCase{{"--paper", "Legal", "--walls", "thin"}, {51, 201}, 612, 1008},
                    PaperCase{{"--paper", "100x150mm"}, {41, 21}, 100 / 25.4 * 72, 150 / 25.4 * 72}),
    [](const testing::TestParamInfo<PaperCase>& param) {
        // Characters that googletest does not accept in a name become underscores. The cast
        // matters because isalnum is undefined for a negative char.
        std::string name = param.param.Arguments[1] + "_" + ShapeText(param.param.Shape);
        for (char& character : name)
            if (!std::isalnum(static_cast<unsigned char>(character)))
                character = '_';
        return name;
    });

// --cells of a preset's grid is that preset: the same files, byte for byte.
class PresetCellsTest : public testing::TestWithParam<SizePreset> {};

TEST_P(PresetCellsTest, CellsOfAPresetMakeTheSameFilesAsItsSize) {
    const SizePreset& preset = GetParam();
    // Index 0 holds the files made with --size, index 1 those made with --cells; they are kept in
    // memory because each way has a directory of its own.
    std::vector<std::vector<std::uint8_t>> files[2];
    for (int way = 0; way < 2; ++way) {
        const test::TempDir dir;
        const Outcome outcome =
            RunBatchCommand({way == 0 ? "--size" : "--cells",
                             way == 0 ? std::to_string(preset.Side) : ShapeText(preset.Shape()), "--seed",
                             "77", "--answers", dir.Str()});
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        for (const std::string& path : outcome.OutLines())
            files[way].push_back(test::ReadFileBytes(path));
    }
    ASSERT_EQ(files[0].size(), 2u);
    // Comparing the outer vectors covers the number of files too, and EXPECT_TRUE keeps the bytes
    // out of the failure text.
    EXPECT_TRUE(files[0] == files[1]);
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetCellsTest, testing::ValuesIn(SizePresets),
                         [](const testing::TestParamInfo<SizePreset>& param) {
                             return "Side" + std::to_string(param.param.Side);
                         });

// The vector files name their creation date from the maze's clock reading, so they repeat like
// the JPEG files: the same bytes for the same seed and time, whatever the jobs.
TEST(VectorFormatTest, SameSeedAndTimeGiveTheSameBytesWhateverTheJobs) {
    for (const MazeFormat format : {MazeFormat::Svg, MazeFormat::Pdf}) {
        std::vector<std::vector<std::uint8_t>> runs[2];
        for (int run = 0; run < 2; ++run) {
            const test::TempDir dir;
            test::RunOptions options;
            options.Format = format;
            options.Count = 4;
            options.Jobs = run == 0 ? 1 : 3;
            options.Seed = 9;
            options.Answers = true;
            options.DirectoryText = dir.Str();
            // A fixed clock: with the real one the two runs could fall in different seconds and
            // differ in their creation date.
            options.Clock = [] { return LocalTime{2026, 12, 23, 15, 30, 57, 0}; };
            test::RunListed(options, [&](const batch::WrittenMaze& maze) {
                // Maze then key, four times, gives 8 entries. The order counts in the comparison,
                // so three jobs must report the mazes in the same order as one.
                runs[run].push_back(test::ReadFileBytes(maze.MazePath));
                runs[run].push_back(test::ReadFileBytes(maze.AnswerPath));
            });
        }
        ASSERT_EQ(runs[0].size(), 8u);
        EXPECT_TRUE(runs[0] == runs[1]) << FormatRow(format).Name;
    }
}

// Format names are read in any case, and name the same files as in lower case.
TEST(FormatNamesTest, AnyCaseIsTheSameFormat) {
    const test::TempDir lower, upper;
    const Outcome one = RunBatchCommand({"--format", "png", "--seed", "5", lower.Str()});
    const Outcome other = RunBatchCommand({"--format", "PnG", "--seed", "5", upper.Str()});
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    ASSERT_EQ(other.ExitCode, 0) << other.Err;
    ASSERT_EQ(lower.FileNames().size(), 1u);
    ASSERT_EQ(upper.FileNames().size(), 1u);
    EXPECT_EQ(test::ReadText(lower.Path() / lower.FileNames()[0]),
              test::ReadText(upper.Path() / upper.FileNames()[0]));
    EXPECT_EQ(fs::path(upper.FileNames()[0]).extension(), ".png");
    EXPECT_EQ(RunBatchCommand({"--format", "GIF"}).ExitCode, 2);
}

TEST(CellsTest, ShapesOutsideTheRangeOrEvenAreRefused) {
    // 4003 is odd, so the upper limit alone refuses it; 99999999999 does not fit in 32 bits and
    // must be refused, not wrapped to another number. Spaces, signs and a capital X are refused
    // too, while leading zeros are accepted below.
    for (const char* text : {"4x5", "5x4", "3x5", "4003x5", "5x4003", "41", "x", "41x", "x21", "+5x5", "5x-5",
                             "5x5x5", "0x0", " 5x5", "5X5", "99999999999x5"})
        EXPECT_FALSE(ParseMazeShape(text)) << text;
    EXPECT_EQ(ParseMazeShape("4001x5"), (MazeShape{4001, 5}));
    EXPECT_EQ(ParseMazeShape("005x007"), (MazeShape{5, 7}));
}

TEST(CellsTest, SolutionRangeMessageNamesTheCells) {
    batch::BatchOptions options;
    options.Shape = {41, 21};
    // 41 by 21 is 861 cells, so no path can be 1000000 long and the check has to throw.
    options.MinSolution = 1000000;
    try {
        batch::CheckSolutionRange(options);
        // Reached when nothing was thrown; without it the test would pass in silence.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_NE(error.Message().find("41x21 cells"), std::string::npos) << error.Message();
    }
}

TEST(CellsTest, WorkersAreFewerWhenTheirMazesWouldNotFitInMemory) {
    const MazeShape largest{MostCells, MostCells};
    const std::uint64_t perWorker = batch::BytesPerWorker(largest, MazeFormat::Jpeg, true);
    EXPECT_GT(perWorker, 4ull * MostCells * MostCells) << "at least the cells";
    EXPECT_LT(perWorker, 3ull * 32016 * 32032 / 8) << "the picture is made in bands";
    const auto workers = [&](unsigned jobs, std::uint64_t memory) {
        return batch::InFlightThatFits(largest, MazeFormat::Jpeg, true, false, jobs, memory).Workers;
    };
    // Memory not known, or plenty: the budget for the mazes in flight alone.
    const unsigned budgeted = workers(64, 0);
    EXPECT_EQ(budgeted, batch::InFlightBudget / perWorker);
    EXPECT_EQ(workers(64, 1ull << 40), budgeted);
    EXPECT_EQ(workers(2, 0), 2u);
    EXPECT_EQ(workers(15, 6 * perWorker), 3u) << "half of the memory";
    // Half of this memory would hold no worker, but one still fits in the whole of it and one is
    // the least there can be; with a byte less even that one does not fit, and the call throws.
    EXPECT_EQ(workers(15, perWorker), 1u);
    EXPECT_THROW(workers(15, perWorker - 1), EOutOfMemory);
    EXPECT_EQ(batch::InFlightThatFits({63, 61}, MazeFormat::Jpeg, true, true, 15, 1ull << 30).Workers, 15u);
}

TEST(CellsTest, TheMazesInFlightStayWithinTheBudgetWhateverTheJobs) {
    // A book keeps each maze's grid until the writer takes it: the workers and the waiting grids
    // together stay within the budget, one worker at least.
    for (const MazeShape shape : {MazeShape{4001, 4001}, MazeShape{3001, 2001}, MazeShape{1501, 1501}})
        for (const MazeFormat format : {MazeFormat::Jpeg, MazeFormat::Png, MazeFormat::Pdf})
            for (const bool answers : {false, true})
                for (const unsigned jobs : {1u, 4u, 15u, 64u, 256u}) {
                    const batch::InFlight plan =
                        batch::InFlightThatFits(shape, format, answers, true, jobs, 0);
                    const std::uint64_t held = plan.Workers * batch::BytesPerWorker(shape, format, answers) +
                                               plan.Window * batch::BytesWaiting(shape, true);
                    EXPECT_GE(plan.Workers, 1u);
                    EXPECT_LE(plan.Workers, jobs);
                    EXPECT_GE(plan.Window, plan.Workers);
                    EXPECT_LE(plan.Window, 4u * plan.Workers);
                    // One worker may go over the budget, as there is no smaller plan; with two or
                    // more the sum has to fit.
                    EXPECT_TRUE(plan.Workers == 1 || held <= batch::InFlightBudget)
                        << shape.Width << "x" << shape.Height << " jobs " << jobs << ": " << held;
                }
    // Small mazes are not held back: every job, four mazes each.
    const batch::InFlight small = batch::InFlightThatFits({127, 127}, MazeFormat::Jpeg, true, true, 64, 0);
    EXPECT_EQ(small.Workers, 64u);
    EXPECT_EQ(small.Window, 4u * 64);
}

} // namespace
} // namespace tessarin
