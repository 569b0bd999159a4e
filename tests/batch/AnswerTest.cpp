// SPDX-License-Identifier: MIT
// Answer keys, the manifest and the solution range of tessarin-batch, checked from the files it
// writes: pictures decoded with libjpeg, manifests read as CSV, figures counted here again.
#include "BatchCommand.h"
#include "BatchRun.h"
#include "ClaimWay.h"
#include "Exceptions.h"
#include "JpegFile.h"
#include "Manifest.h"
#include "MazeClaims.h"
#include "TempDir.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::ClaimWay;
using test::DecodedJpeg;
using test::Outcome;
using test::RunBatchCommand;
using test::ScopedLimit;

// A CSV file read back: quoted fields with doubled quotes, rows ending in "\n".
std::vector<std::vector<std::string>> ReadCsv(const fs::path& path) {
    const std::string text = test::ReadText(path);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.empty() && row.empty() && !quoted) << "the last row of " << path << " is unfinished";
    return rows;
}

// The manifest's rows after checking its header, each with its fields.
struct ManifestRow {
    std::string MazeFile, AnswerFile;
    int Size = 0;
    std::uint64_t Seed = 0;
    int SolutionLength = 0, DeadEnds = 0, Junctions = 0;
    int Width = 0, Height = 0;
    std::string Page, AnswerPage;
    std::string Method, DeadEndShare, SolutionRooms;
    int Decisions = 0;
    int Loops = 0;
    std::string Perfect, Score;
    int FalseBranchDepth = 0;
};

std::vector<ManifestRow> ReadManifest(const fs::path& path) {
    const std::vector<std::vector<std::string>> csv = ReadCsv(path);
    std::vector<ManifestRow> rows;
    if (csv.empty()) {
        ADD_FAILURE() << "no header in " << path;
        return rows;
    }
    EXPECT_EQ(csv[0], (std::vector<std::string>{
                          "maze_file", "answer_file", "size", "seed", "solution_length", "dead_ends",
                          "junctions", "width", "height", "page", "answer_page", "method", "dead_end_share",
                          "solution_rooms", "decisions", "loops", "perfect", "score", "false_branch_depth"}));
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const std::vector<std::string>& f = csv[i];
        if (f.size() != 19) {
            ADD_FAILURE() << "row " << i << " has " << f.size() << " fields";
            continue;
        }
        rows.push_back({f[0], f[1], std::stoi(f[2]), std::stoull(f[3]), std::stoi(f[4]), std::stoi(f[5]),
                        std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8]), f[9], f[10], f[11], f[12], f[13],
                        std::stoi(f[14]), std::stoi(f[15]), f[16], f[17], std::stoi(f[18])});
        // The shares are of the grid's rooms: the dead ends counted beside, the solution's rooms
        // from its length (k rooms make 2k + 1 cells).
        const ManifestRow& row = rows.back();
        const int rooms = ((row.Width - 1) / 2) * ((row.Height - 1) / 2);
        EXPECT_EQ(row.DeadEndShare, PercentText(row.DeadEnds, rooms)) << "row " << i;
        EXPECT_EQ(row.SolutionRooms, PercentText((row.SolutionLength - 1) / 2, rooms)) << "row " << i;
        EXPECT_LE(row.Decisions, (row.SolutionLength - 1) / 2) << "row " << i;
    }
    return rows;
}

enum class Shade { Wall, Path, Floor };

// The cells of a decoded maze or answer key, told apart by the mean brightness of each cell's
// middle 4 x 4 pixels: black walls, the grey path, the white floor.
struct DecodedCells {
    int Width = 0, Height = 0;
    std::vector<Shade> Cells;

    Shade At(int x, int y) const { return Cells[static_cast<std::size_t>(y) * Width + x]; }
    bool Open(int x, int y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height && At(x, y) != Shade::Wall;
    }
};

DecodedCells CellsOf(const DecodedJpeg& picture) {
    DecodedCells cells;
    cells.Width = picture.Width / 8 - 1;
    cells.Height = picture.Width / 8 - 3;
    for (int y = 0; y < cells.Height; ++y)
        for (int x = 0; x < cells.Width; ++x) {
            double sum = 0;
            for (int py = 8 * y + 14; py < 8 * y + 18; ++py)
                for (int px = 8 * x + 2; px < 8 * x + 6; ++px)
                    sum += picture.Luma(px, py);
            const double mean = sum / 16;
            cells.Cells.push_back(mean < 64 ? Shade::Wall : mean > 192 ? Shade::Floor : Shade::Path);
        }
    return cells;
}

int OpenNeighbours(const DecodedCells& cells, int x, int y) {
    return cells.Open(x, y - 1) + cells.Open(x - 1, y) + cells.Open(x + 1, y) + cells.Open(x, y + 1);
}

// The figures of a decoded maze, counted here: the open cells reachable from the entrance must
// form a tree (one fewer joins than cells), so the way to the exit is the only one; its length
// comes from a walk along the tree.
struct Figures {
    bool Tree = false;
    int SolutionLength = 0, DeadEnds = 0, Junctions = 0;
    int Width = 0, Height = 0;
};

Figures CountFigures(const DecodedCells& cells) {
    Figures figures;
    const int w = cells.Width, h = cells.Height;
    std::vector<int> depth(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> stack{{1, 0}};
    depth[1] = 1;
    int reached = 0, joins = 0;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++reached;
        for (const auto& [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}}) {
            const int nx = x + dx, ny = y + dy;
            if (!cells.Open(nx, ny))
                continue;
            ++joins;
            int& d = depth[static_cast<std::size_t>(ny) * w + nx];
            if (d == 0) {
                d = depth[static_cast<std::size_t>(y) * w + x] + 1;
                stack.emplace_back(nx, ny);
            }
        }
    }
    figures.Tree = joins / 2 == reached - 1;
    figures.SolutionLength = depth[static_cast<std::size_t>(h - 1) * w + (w - 2)];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!cells.Open(x, y))
                continue;
            const int n = OpenNeighbours(cells, x, y);
            const bool opening = (x == 1 && y == 0) || (x == w - 2 && y == h - 1);
            figures.DeadEnds += n == 1 && !opening;
            figures.Junctions += n >= 3;
        }
    return figures;
}

// Checks an answer key against its maze: the grey cells are exactly the one way from the entrance
// to the exit through the maze's open cells, and every pixel outside the 8 x 8 JPEG blocks they
// touch decodes as in the maze. Returns the number of grey cells.
int ExpectTrueAnswerKey(const std::string& mazePath, const std::string& answerPath) {
    const DecodedJpeg maze = test::DecodeJpeg(test::ReadFileBytes(mazePath));
    const DecodedJpeg answer = test::DecodeJpeg(test::ReadFileBytes(answerPath));
    EXPECT_EQ(answer.Width, maze.Width);
    EXPECT_EQ(answer.Height, maze.Height);
    if (answer.Width != maze.Width || answer.Height != maze.Height)
        return 0;
    const DecodedCells mazeCells = CellsOf(maze);
    const DecodedCells answerCells = CellsOf(answer);
    const int w = mazeCells.Width, h = mazeCells.Height;

    int grey = 0;
    std::vector<bool> touchedBlock(static_cast<std::size_t>(maze.Width / 8) * (maze.Height / 8), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_NE(mazeCells.At(x, y), Shade::Path)
                << "the maze itself has a grey cell at " << x << "," << y;
            if (answerCells.At(x, y) == Shade::Path) {
                ++grey;
                EXPECT_EQ(mazeCells.At(x, y), Shade::Floor) << "path over a wall at " << x << "," << y;
                // Rows 8y + 12 to 8y + 19 lie in block rows y + 1 and y + 2.
                touchedBlock[static_cast<std::size_t>(y + 1) * (maze.Width / 8) + x] = true;
                touchedBlock[static_cast<std::size_t>(y + 2) * (maze.Width / 8) + x] = true;
                const bool end = (x == 1 && y == 0) || (x == w - 2 && y == h - 1);
                int greyNeighbours = 0;
                for (const auto& [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}}) {
                    const int nx = x + dx, ny = y + dy;
                    greyNeighbours +=
                        nx >= 0 && ny >= 0 && nx < w && ny < h && answerCells.At(nx, ny) == Shade::Path;
                }
                EXPECT_EQ(greyNeighbours, end ? 1 : 2) << "the path branches or breaks at " << x << "," << y;
            } else {
                EXPECT_EQ(answerCells.At(x, y), mazeCells.At(x, y)) << "cell " << x << "," << y << " changed";
            }
        }
    EXPECT_EQ(answerCells.At(1, 0), Shade::Path) << "the entrance";
    EXPECT_EQ(answerCells.At(w - 2, h - 1), Shade::Path) << "the exit";

    // In a tree the cells of one unbroken, unbranched walk from the entrance to the exit are the
    // only way between them.
    const Figures figures = CountFigures(mazeCells);
    EXPECT_TRUE(figures.Tree) << "the maze has a loop, so its way is not the only one";
    EXPECT_EQ(grey, figures.SolutionLength);

    int changed = 0;
    for (int y = 0; y < maze.Height; ++y)
        for (int x = 0; x < maze.Width; ++x)
            if (!touchedBlock[static_cast<std::size_t>(y / 8) * (maze.Width / 8) + x / 8])
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * maze.Width + x) * 3 + c;
                    changed += answer.Pixels[i] != maze.Pixels[i];
                }
    EXPECT_EQ(changed, 0) << "samples changed away from the path in " << answerPath;
    return grey;
}

// A path inside the directory, as the batch prints it.
std::string In(const test::TempDir& dir, const std::string& name) {
    return dir.Str() + "/" + name;
}

class AnswerKeyTest : public testing::TestWithParam<int> {};

TEST_P(AnswerKeyTest, TheKeyMarksTheOnlyWayAndTheManifestCountsTrue) {
    const int side = GetParam();
    const test::TempDir dir;
    const test::TempDir elsewhere;
    const fs::path manifest = elsewhere.Path() / "mazes.csv";
    const Outcome outcome =
        RunBatchCommand({"--size", std::to_string(side), "--count", "3", "--seed", "21", "--jobs", "3",
                         "--answers", "--manifest", manifest.string(), dir.Str()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;

    const std::vector<ManifestRow> rows = ReadManifest(manifest);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& row = rows[i];
        SCOPED_TRACE(row.MazeFile);
        EXPECT_EQ(row.Size, side);
        EXPECT_EQ(row.Width, side / 8 - 1);
        EXPECT_EQ(row.Height, side / 8 - 3);
        EXPECT_EQ(row.Seed, 21 + i);
        ASSERT_GT(row.MazeFile.size(), 4u);
        EXPECT_EQ(row.AnswerFile, row.MazeFile.substr(0, row.MazeFile.size() - 4) + "-answer.jpg");
        listed.push_back(row.MazeFile);
        listed.push_back(row.AnswerFile);

        const int grey = ExpectTrueAnswerKey(row.MazeFile, row.AnswerFile);
        const Figures figures = CountFigures(CellsOf(test::DecodeJpeg(test::ReadFileBytes(row.MazeFile))));
        EXPECT_EQ(row.SolutionLength, grey);
        EXPECT_EQ(row.SolutionLength, figures.SolutionLength);
        EXPECT_EQ(row.DeadEnds, figures.DeadEnds);
        EXPECT_EQ(row.Junctions, figures.Junctions);
    }
    EXPECT_EQ(outcome.OutLines(), listed) << "stdout lists each maze, then its answer key";
    EXPECT_EQ(dir.FileNames().size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Sides, AnswerKeyTest, testing::Values(512, 768, 1024),
                         [](const testing::TestParamInfo<int>& side) {
                             return "Side" + std::to_string(side.param);
                         });

TEST(AnswerKeyTest, AManifestSeedMakesTheSameFilesAgainWhateverTheJobs) {
    const test::TempDir one, four, again;
    const std::vector<std::string> common{
        "--size",         "768", "--count",   "4", "--seed", "18446744073709551614", "--answers",
        "--min-solution", "233", "--manifest"};
    auto withOne = common, withFour = common;
    withOne.insert(withOne.end(), {In(one, "m.csv"), "--jobs", "1", one.Str()});
    withFour.insert(withFour.end(), {In(four, "m.csv"), "--jobs", "4", four.Str()});
    ASSERT_EQ(RunBatchCommand(withOne).ExitCode, 0);
    ASSERT_EQ(RunBatchCommand(withFour).ExitCode, 0);

    const std::vector<ManifestRow> rows = ReadManifest(In(one, "m.csv"));
    const std::vector<ManifestRow> rowsFour = ReadManifest(In(four, "m.csv"));
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rowsFour.size(), 4u);
    std::set<std::uint64_t> seeds;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_GE(rows[i].SolutionLength, 233);
        EXPECT_EQ(rowsFour[i].Seed, rows[i].Seed);
        EXPECT_EQ(test::ReadFileBytes(rowsFour[i].MazeFile), test::ReadFileBytes(rows[i].MazeFile));
        EXPECT_EQ(test::ReadFileBytes(rowsFour[i].AnswerFile), test::ReadFileBytes(rows[i].AnswerFile));
        seeds.insert(rows[i].Seed);
    }
    EXPECT_EQ(seeds.size(), 4u);

    // The last maze alone, from its own seed and no range: the same two files, the same figures.
    const ManifestRow& last = rows.back();
    const Outcome single = RunBatchCommand({"--size", "768", "--seed", std::to_string(last.Seed), "--answers",
                                            "--manifest", In(again, "m.csv"), again.Str()});
    ASSERT_EQ(single.ExitCode, 0) << single.Err;
    const std::vector<ManifestRow> remade = ReadManifest(In(again, "m.csv"));
    ASSERT_EQ(remade.size(), 1u);
    EXPECT_EQ(remade[0].Seed, last.Seed);
    EXPECT_EQ(remade[0].SolutionLength, last.SolutionLength);
    EXPECT_EQ(remade[0].DeadEnds, last.DeadEnds);
    EXPECT_EQ(remade[0].Junctions, last.Junctions);
    EXPECT_EQ(test::ReadFileBytes(remade[0].MazeFile), test::ReadFileBytes(last.MazeFile));
    EXPECT_EQ(test::ReadFileBytes(remade[0].AnswerFile), test::ReadFileBytes(last.AnswerFile));
}

// No file depends on which code libjpeg runs: with libjpeg-turbo's SIMD code off
// (JSIMD_FORCENONE=1) every maze and every key is the same, byte for byte, whether the run codes
// through the coder (a dozen mazes) or without it (one maze and its key), at a preset and at a
// shape of its own.
TEST(AnswerKeyTest, EveryFileIsTheSameWithLibjpegsSimdCodeOff) {
    struct Run {
        const char* Name;
        std::vector<std::string> Arguments;
    };
    const Run runs[] = {
        {"twelve at 1024", {"--size", "1024", "--count", "12", "--jobs", "4"}},
        {"one at 512", {"--size", "512", "--count", "1"}},
        {"six of 41x23", {"--cells", "41x23", "--count", "6", "--jobs", "3"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.Name);
        const test::TempDir simd, plainC;
        const auto arguments = [&](const test::TempDir& dir) {
            std::vector<std::string> all = run.Arguments;
            all.insert(all.end(), {"--seed", "77", "--answers", "--manifest", In(dir, "m.csv"), dir.Str()});
            return all;
        };
        const Outcome withSimd = RunBatchCommand(arguments(simd));
        ASSERT_EQ(withSimd.ExitCode, 0) << withSimd.Err;
        const Outcome withC = RunBatchCommand(arguments(plainC), {}, false, {}, {"JSIMD_FORCENONE=1"});
        ASSERT_EQ(withC.ExitCode, 0) << withC.Err;
        const std::vector<ManifestRow> rows = ReadManifest(In(simd, "m.csv"));
        const std::vector<ManifestRow> rowsC = ReadManifest(In(plainC, "m.csv"));
        ASSERT_EQ(rows.size(), rowsC.size());
        ASSERT_FALSE(rows.empty());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(test::ReadFileBytes(rowsC[i].MazeFile), test::ReadFileBytes(rows[i].MazeFile)) << i;
            EXPECT_EQ(test::ReadFileBytes(rowsC[i].AnswerFile), test::ReadFileBytes(rows[i].AnswerFile)) << i;
        }
    }
}

TEST(ManifestTest, RowsAreThereAsSoonAsTheirFilesAreListedAndAStoppedRunLeavesATrueManifest) {
    const test::TempDir dir, elsewhere;
    const fs::path manifest = elsewhere.Path() / "m.csv";
    std::vector<std::size_t> rowsSeen, filesListed;
    const Outcome outcome = RunBatchCommand({"--count", "100000", "--size", "1024", "--jobs", "2", "--seed",
                                             "4", "--answers", "--manifest", manifest.string(), dir.Str()},
                                            [&](pid_t pid, const fs::path& out) {
                                                test::WaitUntil(pid, [&] {
                                                    // The listing first, the manifest after: a row must be
                                                    // there for every maze listed.
                                                    const std::size_t listed = test::LineCount(out);
                                                    const std::size_t rows =
                                                        fs::exists(manifest) ? test::LineCount(manifest) : 0;
                                                    filesListed.push_back(listed);
                                                    rowsSeen.push_back(rows);
                                                    return listed >= 12;
                                                });
                                                kill(pid, SIGINT);
                                            });
    EXPECT_EQ(outcome.ExitCode, 128 + SIGINT) << outcome.Err;
    for (std::size_t i = 0; i < filesListed.size(); ++i)
        if (filesListed[i] > 0) {
            EXPECT_GE(rowsSeen[i], 1 + (filesListed[i] + 1) / 2) << "the manifest lags behind the listing";
        }
    EXPECT_GT(rowsSeen.back(), rowsSeen.front()) << "the manifest grows while the run goes on";

    const std::vector<ManifestRow> rows = ReadManifest(manifest);
    std::vector<std::string> inManifest;
    for (const ManifestRow& row : rows) {
        inManifest.push_back(row.MazeFile);
        inManifest.push_back(row.AnswerFile);
    }
    EXPECT_EQ(outcome.OutLines(), inManifest);
    std::vector<std::string> onDisk;
    for (const std::string& name : dir.FileNames())
        onDisk.push_back(In(dir, name));
    std::sort(inManifest.begin(), inManifest.end());
    EXPECT_EQ(inManifest, onDisk);
    ASSERT_FALSE(rows.empty());
    const ManifestRow& last = rows.back();
    ExpectTrueAnswerKey(last.MazeFile, last.AnswerFile);
}

TEST(ManifestTest, AManifestThatCannotBeWrittenFailsBeforeAnyMaze) {
    // Nothing of the machine's own (/dev/full, /dev/stdout) is used: a fault here would replace it.
    const test::TempDir dir, elsewhere;
    fs::create_directory(elsewhere.Path() / "taken");
    ASSERT_EQ(mkfifo((elsewhere.Path() / "fifo").c_str(), 0600), 0);
    std::ofstream(elsewhere.Path() / "target") << "kept";
    fs::create_symlink(elsewhere.Path() / "target", elsewhere.Path() / "link");
    const std::vector<std::pair<std::string, std::string>> cases{
        {(elsewhere.Path() / "missing" / "m.csv").string(),
         ": No such file or directory\n"
         "tessarin-batch: use --parents (-p) to create missing directories"},
        {(elsewhere.Path() / "taken").string(), ": Is a directory"},
        {(elsewhere.Path() / "fifo").string(), ": not a regular file"},
        {(elsewhere.Path() / "link").string(), ": a symbolic link"},
    };
    for (const auto& [path, complaint] : cases) {
        const Outcome outcome = RunBatchCommand({"--count", "3", "--answers", "--manifest", path, dir.Str()});
        EXPECT_EQ(outcome.ExitCode, 1) << path;
        EXPECT_EQ(outcome.Err, "tessarin-batch: cannot create file " + path + complaint + "\n");
        EXPECT_EQ(outcome.Out, "");
        EXPECT_TRUE(dir.FileNames().empty()) << path;
    }
    EXPECT_EQ(test::ReadText(elsewhere.Path() / "target"), "kept");
    EXPECT_TRUE(fs::is_symlink(elsewhere.Path() / "link"));
    EXPECT_EQ(test::DirectoryEntries(elsewhere.Path()),
              (std::vector<std::string>{"fifo", "link", "taken", "target"}))
        << "no temporary left";
}

TEST(ManifestTest, OddPathsSurviveTheRoundTrip) {
    // A comma, quotes and a line end in the directory name: the manifest quotes them.
    const test::TempDir parent;
    const fs::path odd = parent.Path() / "a,b \"c\"\nd";
    fs::create_directory(odd);
    const fs::path manifest = parent.Path() / "m.csv";
    const Outcome outcome = RunBatchCommand(
        {"--count", "2", "--seed", "9", "--answers", "--manifest", manifest.string(), odd.string()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::vector<ManifestRow> rows = ReadManifest(manifest);
    ASSERT_EQ(rows.size(), 2u);
    for (const ManifestRow& row : rows) {
        EXPECT_EQ(fs::path(row.MazeFile).parent_path(), odd);
        EXPECT_TRUE(fs::is_regular_file(row.MazeFile)) << row.MazeFile;
        EXPECT_TRUE(fs::is_regular_file(row.AnswerFile)) << row.AnswerFile;
    }
}

TEST(ManifestTest, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"out/maze0307210503.jpg", "out/maze0307210503.jpg"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"semi;colon tab\t", "semi;colon tab\t"},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(batch::CsvField(text), field) << text;
}

TEST(SolutionRangeTest, KeptMazesLieInTheRangeAndEveryDrawIsAccountedFor) {
    // About one maze in five of 512 has 165 to 173 cells; the manifest's seeds show the dropped
    // draws between the kept ones, and the files' own figures agree.
    const test::TempDir dir;
    const Outcome outcome =
        RunBatchCommand({"--count", "6", "--seed", "700", "--min-solution", "165", "--max-solution", "173",
                         "--manifest", In(dir, "m.csv"), dir.Str()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::vector<ManifestRow> rows = ReadManifest(In(dir, "m.csv"));
    ASSERT_EQ(rows.size(), 6u);
    std::uint64_t previous = 699;
    for (const ManifestRow& row : rows) {
        EXPECT_GE(row.SolutionLength, 165);
        EXPECT_LE(row.SolutionLength, 173);
        EXPECT_GT(row.Seed, previous);
        previous = row.Seed;
        EXPECT_EQ(row.AnswerFile, "");
        EXPECT_EQ(CountFigures(CellsOf(test::DecodeJpeg(test::ReadFileBytes(row.MazeFile)))).SolutionLength,
                  row.SolutionLength);
    }
    EXPECT_GT(previous, 705u) << "some draws were dropped";
    EXPECT_EQ(outcome.OutLines().size(), 6u);
}

TEST(SolutionRangeTest, ARangeNoMazeCanMeetIsRefusedBeforeAnything) {
    const test::TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--min-solution", "300", "--max-solution", "200"}, "the solution range 300 to 200 is empty"},
        {{"--min-solution", "1862"},
         "no 512x512 maze has a solution of at least 1862 cells: every solution has 121 + 4n cells, up to "
         "1861"},
        {{"--max-solution", "120"},
         "no 512x512 maze has a solution of at most 120 cells: every solution has 121 + 4n cells, up to "
         "1861"},
        {{"--min-solution", "122", "--max-solution", "124"},
         "no 512x512 maze has a solution of 122 to 124 cells: every solution has 121 + 4n cells, up to 1861"},
        {{"--size", "1024", "--min-solution", "250", "--max-solution", "252"},
         "no 1024x1024 maze has a solution of 250 to 252 cells: every solution has 249 + 4n cells, up to "
         "7813"},
        // Other methods: the grid's series bounds every perfect maze; the binary tree's is known.
        {{"--method", "wilson", "--max-solution", "120"},
         "no 512x512 wilson maze has a solution of at most 120 cells: on this grid every solution has 121 + "
         "4n "
         "cells, up to 1861 (only the toppling posts' range is known exactly)"},
        {{"--method", "binary-tree", "--min-solution", "125"},
         "no 512x512 binary-tree maze has a solution of at least 125 cells: every solution has 121 cells"},
    };
    for (auto [arguments, message] : cases) {
        arguments.insert(arguments.end(), {"--answers", "--manifest", In(dir, "m.csv"), dir.Str()});
        const Outcome outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 1);
        EXPECT_EQ(outcome.Err, "tessarin-batch: " + message + "\n");
        EXPECT_TRUE(dir.FileNames().empty()) << "not even the manifest: " << message;
    }
}

// Every method through the command: the figures in the manifest, the same maze again from its
// seed, and the difficulties apart by the share of rooms on the solution.
TEST(MethodTest, TheManifestNamesTheMethodAndASeedMakesItsMazeAgain) {
    const test::TempDir dir, again;
    const Outcome run =
        RunBatchCommand({"--method", "hunt-and-kill", "--seed", "40", "--count", "3", "--jobs", "2",
                         "--format", "png", "--manifest", In(dir, "m.csv"), dir.Str()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<ManifestRow> rows = ReadManifest(In(dir, "m.csv"));
    ASSERT_EQ(rows.size(), 3u);
    for (const ManifestRow& row : rows) {
        EXPECT_EQ(row.Method, "hunt-and-kill");
        EXPECT_GT(row.Decisions, 0);
    }
    const Outcome one = RunBatchCommand(
        {"--method", "hunt-and-kill", "--seed", "42", "--count", "1", "--format", "png", again.Str()});
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    ASSERT_EQ(one.OutLines().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(one.OutLines()[0]), test::ReadFileBytes(rows[2].MazeFile));
}

TEST(MethodTest, HardMazesAreHarderThanEasyOnesByEveryMeasure) {
    struct Level {
        std::vector<ManifestRow> Rows;
        double Share = 0, Decisions = 0, Depth = 0;
        int Shortest = 1 << 30, Longest = 0;
    };
    std::map<std::string, Level> levels;
    for (const char* name : {"easy", "medium", "hard"}) {
        const test::TempDir dir;
        const Outcome run = RunBatchCommand({"--difficulty", name, "--seed", "1", "--count", "20",
                                             "--manifest", In(dir, "m.csv"), "--book", In(dir, "b.pdf")});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        Level& level = levels[name];
        level.Rows = ReadManifest(In(dir, "m.csv"));
        ASSERT_EQ(level.Rows.size(), 20u);
        for (const ManifestRow& row : level.Rows) {
            level.Share += std::stod(row.SolutionRooms) / 20;
            level.Decisions += row.Decisions / 20.0;
            level.Depth += row.FalseBranchDepth / 20.0;
            level.Shortest = std::min(level.Shortest, row.SolutionLength);
            level.Longest = std::max(level.Longest, row.SolutionLength);
            EXPECT_EQ(row.Perfect, "yes");
        }
    }
    EXPECT_EQ(levels["easy"].Rows[0].Method, "prim");
    EXPECT_EQ(levels["medium"].Rows[0].Method, "wilson");
    EXPECT_EQ(levels["hard"].Rows[0].Method, "backtracker");
    const Level &easy = levels["easy"], &medium = levels["medium"], &hard = levels["hard"];
    EXPECT_GE(hard.Share, 3 * easy.Share);
    EXPECT_GE(hard.Decisions, easy.Decisions);
    EXPECT_GE(hard.Depth, 2 * easy.Depth);
    EXPECT_GT(hard.Shortest, easy.Longest);
    EXPECT_GT(medium.Share, easy.Share);
    EXPECT_LT(medium.Share, hard.Share);
}

TEST(MethodTest, ASmallGridStillFindsItsLevelsMazes) {
    const test::TempDir dir;
    const Outcome run = RunBatchCommand({"--difficulty", "hard", "--cells", "5x5", "--count", "3", "--seed",
                                         "1", "--manifest", In(dir, "m.csv"), "--book", In(dir, "b.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<ManifestRow> rows = ReadManifest(In(dir, "m.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Method, "backtracker");
}

TEST(SolutionRangeTest, ThousandMissesInARowStopTheRunButScatteredMissesDoNot) {
    // 1861 cells at 512 needs a path through every room: possible, but never drawn.
    const test::TempDir dir;
    const Outcome hopeless = RunBatchCommand(
        {"--count", "2", "--seed", "5", "--min-solution", "1861", "--manifest", In(dir, "m.csv"), dir.Str()});
    EXPECT_EQ(hopeless.ExitCode, 1);
    EXPECT_EQ(hopeless.Err,
              "tessarin-batch: none of 1000 mazes drawn in a row had a solution of at least 1861 "
              "cells; 0 of 2 mazes were written\n");
    EXPECT_TRUE(dir.FileNames().empty()) << "a run that writes no maze makes no manifest";

    // One maze in fifty or so has 193 cells or more: well over a thousand misses in all, but never
    // a thousand in a row.
    const test::TempDir rare;
    const Outcome patient = RunBatchCommand({"--count", "30", "--seed", "5", "--min-solution", "193",
                                             "--manifest", In(rare, "m.csv"), rare.Str()});
    ASSERT_EQ(patient.ExitCode, 0) << patient.Err;
    const std::vector<ManifestRow> rows = ReadManifest(In(rare, "m.csv"));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_GT(rows.back().Seed - 5 + 1 - 30, 1000u) << "draws dropped in all";
}

TEST(AnswerNamesTest, TheKeyTakesItsMazesNameWithAnswerBeforeTheExtension) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"maze0307210503.jpg", "maze0307210503-answer.jpg"},
        {"maze0307210503-2.jpg", "maze0307210503-2-answer.jpg"},
        {"maze", "maze-answer"},
    };
    for (const auto& [maze, answer] : cases)
        EXPECT_EQ(batch::AnswerFileName(maze), answer);
}

// A run with answer keys whose mazes all fall into one second, 21:05:03 on 7 March.
test::RunOptions AnswersInOneSecond(std::uint64_t count, const std::string& directory) {
    test::RunOptions options;
    options.Count = count;
    options.Jobs = 3;
    options.Answers = true;
    options.DirectoryText = directory;
    options.Clock = [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; };
    return options;
}

TEST(AnswerNamesTest, KeysOfOneSecondFollowTheirMazesNumbers) {
    const test::TempDir dir;
    const test::RunOptions options = AnswersInOneSecond(3, dir.Str());
    std::vector<std::pair<std::string, std::string>> written;
    test::RunListed(options, [&](const batch::WrittenMaze& maze) {
        written.emplace_back(maze.MazePath, maze.AnswerPath);
    });
    const std::vector<std::pair<std::string, std::string>> expected{
        {In(dir, "maze0307210503.jpg"), In(dir, "maze0307210503-answer.jpg")},
        {In(dir, "maze0307210503-2.jpg"), In(dir, "maze0307210503-2-answer.jpg")},
        {In(dir, "maze0307210503-3.jpg"), In(dir, "maze0307210503-3-answer.jpg")},
    };
    EXPECT_EQ(written, expected);
    EXPECT_EQ(dir.FileNames().size(), 6u);
}

TEST(AnswerNamesTest, APairWhoseNameIsTakenMovesOnWholeToTheNextNumber) {
    // The second pair's maze or key name is taken by a directory: that pair moves on to "-3",
    // maze and key together, and no maze is left without its key; also when the maze, claimed
    // before its key, was an unnamed file (it goes back to a temporary's name to move on).
    for (const std::string taken : {"maze0307210503-2-answer.jpg", "maze0307210503-2.jpg"})
        for (const ClaimWay way : {ClaimWay::Unnamed, ClaimWay::NamedTemporary}) {
            SCOPED_TRACE(test::ClaimWayName(way));
            const test::ScopedClaimWay claimWay(way);
            const test::TempDir dir;
            fs::create_directory(dir.Path() / taken);
            const test::RunOptions options = AnswersInOneSecond(3, dir.Str());
            std::vector<std::pair<std::string, std::string>> written;
            test::RunListed(options, [&](const batch::WrittenMaze& maze) {
                written.emplace_back(maze.MazePath, maze.AnswerPath);
            });
            const std::vector<std::pair<std::string, std::string>> expected{
                {In(dir, "maze0307210503.jpg"), In(dir, "maze0307210503-answer.jpg")},
                {In(dir, "maze0307210503-3.jpg"), In(dir, "maze0307210503-3-answer.jpg")},
                {In(dir, "maze0307210503-4.jpg"), In(dir, "maze0307210503-4-answer.jpg")},
            };
            EXPECT_EQ(written, expected) << taken;
            EXPECT_EQ(test::DirectoryEntries(dir.Path()).size(), 7u) << taken << ": no temporary left";
            EXPECT_TRUE(fs::is_directory(dir.Path() / taken));
        }
}

// Lowers this process's file size limit (ulimit -f) for the scope; the programs it starts inherit it.

TEST(ManifestTest, ARowThatDoesNotFitIsCutAwayWhole) {
    // In a child with room for the header and about two and a half rows: the row that does not
    // fit fails, and the file ends with the last whole row.
    const test::TempDir dir;
    const std::string path = In(dir, "m.csv");
    batch::WrittenMaze maze{In(dir, "maze0307210503.jpg"),
                            In(dir, "maze0307210503-answer.jpg"),
                            512,
                            7,
                            {145, 247, 226},
                            {63, 61}};
    const std::size_t rowSize = batch::ManifestRow(maze).size() + 1;
    const rlim_t room = std::char_traits<char>::length(batch::ManifestHeader) + 1 + rowSize * 5 / 2;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(10);
        try {
            batch::Manifest manifest(path, batch::ManifestBook::None);
            for (int row = 0; row < 10; ++row)
                manifest.Add(maze);
            _exit(11);
        } catch (const EWriteError&) {
            _exit(0);
        } catch (...) {
            _exit(12);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: setrlimit failed, 11: no failure, 12: another exception";
    const std::string text = test::ReadText(path);
    EXPECT_EQ(text, std::string(batch::ManifestHeader) + "\n" + batch::ManifestRow(maze) + "\n" +
                        batch::ManifestRow(maze) + "\n");
}

TEST(ManifestTest, AFileSizeLimitFailsTheRunWithNoBrokenFile) {
    // A maze of 1024 is far past 20 KiB: its write fails, as on a full disk, and nothing half
    // written stays. The signal the limit sends must not end the program first.
    const test::TempDir dir;
    Outcome outcome;
    {
        const ScopedLimit limit(RLIMIT_FSIZE, 20 * 1024);
        ASSERT_TRUE(limit.Set());
        outcome = RunBatchCommand({"--size", "1024", "--count", "3", "--seed", "3", "--answers", "--manifest",
                                   In(dir, "m.csv"), dir.Str()});
    }
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Err, "tessarin-batch: cannot write maze 1 of 3, seed 3: File too large\n");
    // The first maze's file fails as its worker writes it, so no maze is written and no
    // manifest takes its name; no temporary is left either.
    EXPECT_EQ(test::DirectoryEntries(dir.Path()), std::vector<std::string>{});
}

TEST(ManifestTest, ARunThatCannotStartLeavesAnOldManifestAlone) {
    // No fonts at all: the run fails before it is ready, and the manifest of an earlier run stays.
    const test::TempDir dir;
    const std::string old = "maze_file,answer_file,size,seed,solution_length,dead_ends,junctions\nold\n";
    std::ofstream(In(dir, "m.csv")) << old;
    std::ofstream(In(dir, "fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* const before = std::getenv("FONTCONFIG_FILE");
    const std::string saved = before != nullptr ? before : "";
    setenv("FONTCONFIG_FILE", In(dir, "fonts.conf").c_str(), 1);
    const Outcome outcome = RunBatchCommand({"--answers", "--manifest", In(dir, "m.csv"), dir.Str()});
    if (before != nullptr)
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.Err.find("Terminal"), std::string::npos) << outcome.Err;
    EXPECT_EQ(test::ReadText(In(dir, "m.csv")), old);
}

TEST(SolutionRangeTest, AStopSignalEndsASearchOfDroppedMazesAsAnInterruption) {
    // No maze is ever kept: the signal must end the run as an interruption, not let it run on to
    // the 1,000 misses. The manifest's temporary appears once the run is ready, with the handlers
    // in place; the manifest itself never does, as no maze is written.
    const test::TempDir dir;
    const fs::path manifest = dir.Path() / "m.csv";
    const Outcome outcome =
        RunBatchCommand({"--size", "1024", "--count", "5", "--jobs", "1", "--min-solution", "7813",
                         "--manifest", manifest.string(), dir.Str()},
                        [&](pid_t pid, const fs::path&) {
                            test::WaitUntil(pid, [&] {
                                for (const auto& entry : fs::directory_iterator(dir.Path()))
                                    if (entry.path().filename().string().starts_with(".m.csv."))
                                        return true;
                                return false;
                            });
                            kill(pid, SIGINT);
                        });
    EXPECT_EQ(outcome.ExitCode, 128 + SIGINT) << outcome.Err;
    EXPECT_EQ(outcome.Err, "tessarin-batch: interrupted; the files written so far stay\n");
    EXPECT_FALSE(fs::exists(manifest));
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "no temporary left";
}

} // namespace
} // namespace tessarin
