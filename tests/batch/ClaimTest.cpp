// SPDX-License-Identifier: MIT
// tessarin-batch never replaces or writes into a file that exists: whatever stands at a name is
// passed over, runs sharing a directory keep their own files, a kill leaves no torn file under a
// final name, and the standard streams cannot be mistaken for its files.
#include "BatchCommand.h"
#include "BatchRun.h"
#include "ClaimWay.h"
#include "JpegFile.h"
#include "Manifest.h"
#include "TempDir.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/MazePicture.h"
#include "picture/Raster.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::ClaimWay;
using test::Outcome;
using test::RunBatchCommand;
using test::Split;

std::string In(const test::TempDir& dir, const std::string& name) {
    return dir.Str() + "/" + name;
}

// The maze and answer paths of a manifest's rows (no field of these tests needs quoting).
std::vector<std::pair<std::string, std::string>> ManifestFiles(const fs::path& path) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::vector<std::string> lines = Split(test::ReadText(path), '\n');
    EXPECT_FALSE(lines.empty());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], ',');
        EXPECT_GE(fields.size(), 7u) << lines[i];
        if (fields.size() >= 2)
            files.emplace_back(fields[0], fields[1]);
    }
    return files;
}

void ExpectWholeJpeg(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 4u) << path;
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF) << path;
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9) << path << " ends before its end-of-image marker";
    test::ParseJpegSegments(bytes);
}

// What a hostile user, or a careless script, leaves at the name the next maze would take.
struct Obstacle {
    const char* Name;
    // Puts the thing at `path`; `outside` is another user's private directory, `manifest` the
    // run's manifest (already in place).
    std::function<void(const fs::path& path, const fs::path& outside, const fs::path& manifest)> Plant;
};

void PrintTo(const Obstacle& obstacle, std::ostream* out) {
    *out << obstacle.Name;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const Obstacle Obstacles[] = {
    {"SymlinkToAPrivateFile", [](const fs::path& path, const fs::path& outside,
                                 const fs::path&) { fs::create_symlink(outside / "private.txt", path); }},
    {"DanglingSymlink", [](const fs::path& path, const fs::path& outside,
                           const fs::path&) { fs::create_symlink(outside / "not-there-yet.jpg", path); }},
    {"Fifo", [](const fs::path& path, const fs::path&,
                const fs::path&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"HardLinkToTheManifest", [](const fs::path& path, const fs::path&,
                                 const fs::path& manifest) { fs::create_hard_link(manifest, path); }},
    {"Directory", [](const fs::path& path, const fs::path&, const fs::path&) { fs::create_directory(path); }},
    {"ReadOnlyFile",
     [](const fs::path& path, const fs::path&, const fs::path&) {
         WriteText(path, "someone's");
         fs::permissions(path, fs::perms::owner_read);
     }},
};

class ObstacleTest : public testing::TestWithParam<std::tuple<Obstacle, ClaimWay>> {};

// The second maze's name (and so its key's) is taken: that pair moves on to "-3", the thing at
// the name is exactly as it was, and the manifest, the listing and the disk agree; with the
// files unnamed until claimed and with named temporaries.
TEST_P(ObstacleTest, IsPassedOverAndLeftAsItWas) {
    const auto& [obstacle, way] = GetParam();
    const test::ScopedClaimWay claimWay(way);
    const test::TempDir dir, outside;
    fs::permissions(outside.Path(), fs::perms::owner_all);
    WriteText(outside.Path() / "private.txt", "private");
    const std::string manifestPath = In(dir, "m.csv");

    test::RunOptions options;
    options.Count = 3;
    options.Jobs = 2;
    options.Answers = true;
    options.ManifestPath = manifestPath;
    options.DirectoryText = dir.Str();
    options.Clock = [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; };
    const fs::path taken = dir.Path() / "maze0307210503-2.jpg";
    std::vector<std::pair<std::string, std::string>> written;
    test::RunListed(options, [&](const batch::WrittenMaze& maze) {
        // Planted once the first maze is in place, with the manifest: the second maze is next.
        if (written.empty())
            obstacle.Plant(taken, outside.Path(), manifestPath);
        written.emplace_back(maze.MazePath, maze.AnswerPath);
    });

    const std::vector<std::pair<std::string, std::string>> expected{
        {In(dir, "maze0307210503.jpg"), In(dir, "maze0307210503-answer.jpg")},
        {In(dir, "maze0307210503-3.jpg"), In(dir, "maze0307210503-3-answer.jpg")},
        {In(dir, "maze0307210503-4.jpg"), In(dir, "maze0307210503-4-answer.jpg")},
    };
    EXPECT_EQ(written, expected);
    EXPECT_EQ(ManifestFiles(manifestPath), expected);
    for (const auto& [maze, answer] : expected) {
        ExpectWholeJpeg(maze);
        ExpectWholeJpeg(answer);
    }
    EXPECT_EQ(test::ReadText(outside.Path() / "private.txt"), "private");
    EXPECT_FALSE(fs::exists(outside.Path() / "not-there-yet.jpg"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(taken))) << "the thing at the name is gone";
    EXPECT_EQ(
        test::DirectoryEntries(dir.Path()),
        (std::vector<std::string>{"m.csv", "maze0307210503-2.jpg", "maze0307210503-3-answer.jpg",
                                  "maze0307210503-3.jpg", "maze0307210503-4-answer.jpg",
                                  "maze0307210503-4.jpg", "maze0307210503-answer.jpg", "maze0307210503.jpg"}))
        << "no temporary, no lone maze";
}

INSTANTIATE_TEST_SUITE_P(AtTheNextName, ObstacleTest,
                         testing::Combine(testing::ValuesIn(Obstacles),
                                          testing::Values(ClaimWay::Unnamed, ClaimWay::NamedTemporary)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).Name) +
                                    test::ClaimWayName(std::get<1>(param.param));
                         });

// The files of a run, names and bytes, are the same whichever way they are made and with any
// number of jobs, for each format.
TEST(PairTest, TheFilesAreTheSameWhicheverWayTheyAreMade) {
    for (const MazeFormat format : {MazeFormat::Jpeg, MazeFormat::Png, MazeFormat::Svg}) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> first;
        for (const ClaimWay way : {ClaimWay::Unnamed, ClaimWay::NamedTemporary}) {
            for (const unsigned jobs : {1u, 4u}) {
                SCOPED_TRACE(test::ClaimWayName(way) + ", " + std::to_string(jobs) + " jobs");
                const test::ScopedClaimWay claimWay(way);
                const test::TempDir dir;
                test::RunOptions options;
                options.Count = 10;
                options.Jobs = jobs;
                options.Seed = 77;
                options.Format = format;
                options.Answers = true;
                options.DirectoryText = dir.Str();
                options.Clock = [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; };
                ASSERT_TRUE(test::RunListed(options, [](const batch::WrittenMaze&) {}));
                std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
                for (const std::string& name : test::DirectoryEntries(dir.Path()))
                    files.emplace_back(name, test::ReadFileBytes(In(dir, name)));
                ASSERT_EQ(files.size(), 20u);
                if (first.empty())
                    first = files;
                else
                    EXPECT_TRUE(files == first) << "the files differ";
            }
        }
    }
}

// The manifest of the i-th run of the ones made one after another.
std::string OneByOne(int i) {
    std::string name = std::to_string(i);
    name.insert(0, 1, 'c');
    name.append(".csv");
    return name;
}

// Two runs into one directory at the same time, and ten one after another in the same second:
// every row of every manifest names the file its own run wrote, checked against the same seeds
// made alone.
TEST(SharedDirectoryTest, RunsInOneDirectoryEachKeepTheirOwnFiles) {
    const test::TempDir dir, alone;
    const auto batch = [&](const std::string& seed, const std::string& count, const std::string& manifest,
                           const std::string& into) {
        return std::vector<std::string>{"--size", "512", "--jobs",    "2",          "--count", count,
                                        "--seed", seed,  "--answers", "--manifest", manifest,  into};
    };
    Outcome first, second;
    std::thread other([&] { second = RunBatchCommand(batch("5000", "40", In(dir, "b.csv"), dir.Str())); });
    first = RunBatchCommand(batch("1000", "40", In(dir, "a.csv"), dir.Str()));
    other.join();
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    for (int i = 0; i < 10; ++i) {
        const Outcome one =
            RunBatchCommand(batch(std::to_string(100 + i), "1", In(dir, OneByOne(i)), dir.Str()));
        ASSERT_EQ(one.ExitCode, 0) << one.Err;
    }

    const auto expectOwn = [&](const std::string& manifest, const std::string& seed,
                               const std::string& count) {
        const std::string reference = In(alone, seed);
        fs::create_directory(reference);
        const Outcome made = RunBatchCommand(batch(seed, count, In(alone, seed + ".csv"), reference));
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        const auto rows = ManifestFiles(In(dir, manifest));
        const auto expected = ManifestFiles(In(alone, seed + ".csv"));
        ASSERT_EQ(rows.size(), expected.size()) << manifest;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(test::ReadFileBytes(rows[i].first), test::ReadFileBytes(expected[i].first))
                << rows[i].first;
            EXPECT_EQ(test::ReadFileBytes(rows[i].second), test::ReadFileBytes(expected[i].second))
                << rows[i].second;
        }
    };
    expectOwn("a.csv", "1000", "40");
    expectOwn("b.csv", "5000", "40");
    for (int i = 0; i < 10; ++i)
        expectOwn(OneByOne(i), std::to_string(100 + i), "1");
    EXPECT_EQ(dir.FileNames().size(), 2u * (40 + 40 + 10) + 12);
}

// SIGKILL allows no clean-up at all: whatever the run leaves under a final name is still a whole
// JPEG, and where the file system has unnamed files it leaves nothing else either (elsewhere its
// hidden temporaries may stay behind).
TEST(KillTest, AKilledRunLeavesNoTornFileUnderAFinalName) {
    std::size_t filesBeforeKill = 0;
    for (int round = 0; round < 6; ++round) {
        const test::TempDir dir;
        const bool unnamed = test::HasUnnamedFiles(dir.Path());
        filesBeforeKill = filesBeforeKill % 9 + 1;
        RunBatchCommand(
            {"--count", "100000", "--size", "1024", "--jobs", "4", "--answers", dir.Str()},
            [&](pid_t pid, const fs::path& out) {
                test::WaitUntil(pid, [&] { return test::LineCount(out) >= filesBeforeKill; });
                kill(pid, SIGKILL);
            },
            true);
        std::size_t whole = 0;
        for (const std::string& name : test::DirectoryEntries(dir.Path())) {
            if (name.starts_with(".")) {
                EXPECT_FALSE(unnamed) << "left behind: " << name;
                continue;
            }
            ExpectWholeJpeg(In(dir, name));
            ++whole;
        }
        EXPECT_GE(whole, filesBeforeKill);
        if (HasFailure())
            FAIL() << "round " << round;
    }
}

// Files waiting for their names hold descriptors while they are unnamed: a run of many jobs
// under a low limit of descriptors makes the rest named temporaries and writes every file, up to
// as many jobs as descriptors (--jobs 1024 under Debian's usual ulimit -n 1024), where every
// worker needs one for the file it writes.
TEST(DescriptorTest, ManyJobsWithFewDescriptorsWriteEveryFile) {
    struct Case {
        rlim_t Descriptors;
        const char* Jobs;
        const char* Count;
        std::size_t Files;
    };
    for (const Case& c : {Case{64, "32", "300", 600}, Case{1024, "1024", "3000", 6000}}) {
        SCOPED_TRACE(std::string(c.Jobs) + " jobs, " + std::to_string(c.Descriptors) + " descriptors");
        const test::TempDir dir;
        Outcome outcome;
        {
            const test::ScopedLimit limit(RLIMIT_NOFILE, c.Descriptors);
            ASSERT_TRUE(limit.Set());
            outcome = RunBatchCommand({"--cells", "5x5", "--count", c.Count, "--jobs", c.Jobs, "--answers",
                                       "--seed", "3", dir.Str()});
        }
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        EXPECT_EQ(outcome.OutLines().size(), c.Files);
        EXPECT_EQ(test::DirectoryEntries(dir.Path()).size(), c.Files) << "no temporary left";
    }
}

// Every worker holds the file it writes: under a low descriptor limit the run lowers --jobs to
// what the limit leaves room for, once it holds the book, the manifest and the faces, and says so;
// where not even one job fits it is refused with the numbers before any maze. It never fails for
// want of descriptors part way. Under 32 every run works.
TEST(DescriptorTest, JobsAreLoweredToTheLimitOrRefusedAtTheStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers open descriptors of their own (UBSan a pipe to check a vptr), "
                    "which no run can count on";
#endif
    const std::vector<std::string> many{"--jobs", "64",     "--answers", "--manifest",
                                        "m.csv",  "--book", "b.pdf"};
    const auto with = [](std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    // A run in a directory of its own, under `descriptors`, an earlier manifest beside it.
    const auto run = [](rlim_t descriptors, const std::vector<std::string>& arguments) {
        fs::create_directory("o");
        std::ofstream("m.csv") << "an earlier manifest\n";
        const test::ScopedLimit limit(RLIMIT_NOFILE, descriptors);
        EXPECT_TRUE(limit.Set());
        return RunBatchCommand(arguments);
    };
    struct Case {
        rlim_t Descriptors;
        std::vector<std::string> Arguments;
    };
    const Case cases[] = {
        {16, with({"--format", "svg"}, many)},  {32, with({"--format", "svg"}, many)},
        {16, with({"--format", "pdf"}, many)},  {32, with({"--format", "pdf"}, many)},
        {16, with({"--format", "png"}, many)},  {16, {"--format", "png", "--answers"}}, // one job a processor
        {16, {"--format", "svg", "--answers"}}, {16, {"--jobs", "64", "--answers"}},
    };
    for (const Case& c : cases) {
        std::string shown = std::to_string(c.Descriptors) + " descriptors:";
        for (const std::string& argument : c.Arguments)
            shown += " " + argument;
        SCOPED_TRACE(shown);
        const test::TempDir dir;
        const test::ScopedCurrentDir inside(dir.Path());
        const std::vector<std::string> arguments = with(c.Arguments, {"--count", "40", "--seed", "2", "o"});
        const Outcome outcome = run(c.Descriptors, arguments);
        // 16 leaves room for a job or two: descriptors the run inherits may take them.
        if (c.Descriptors == 16 && outcome.ExitCode == 1 &&
            outcome.Err.starts_with("tessarin-batch: not enough descriptors for one job: the limit is 16 ")) {
            EXPECT_TRUE(fs::is_empty("o"));
            EXPECT_EQ(test::ReadText("m.csv"), "an earlier manifest\n");
            continue;
        }
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        EXPECT_TRUE(outcome.Err.starts_with("tessarin-batch: jobs lowered from ")) << outcome.Err;
        const bool book = std::find(arguments.begin(), arguments.end(), "b.pdf") != arguments.end();
        EXPECT_EQ(outcome.OutLines().size(), 80u + (book ? 1 : 0));
        EXPECT_EQ(test::DirectoryEntries("o").size(), 80u) << "no temporary left";
        if (book) {
            EXPECT_EQ(test::LineCount("m.csv"), 41u);
        }
    }

    // Limits up from where the run cannot even make its manifest: each run works, or fails before
    // any maze, refused with the numbers once it has what it holds throughout.
    bool refused = false;
    for (rlim_t descriptors = 8; descriptors <= 24; ++descriptors) {
        SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
        const test::TempDir dir;
        const test::ScopedCurrentDir inside(dir.Path());
        const Outcome outcome = run(descriptors, with({"--format", "svg", "--count", "4", "o"}, many));
        if (outcome.ExitCode == 0)
            continue;
        EXPECT_EQ(outcome.ExitCode, 1);
        const std::string refusal = "tessarin-batch: not enough descriptors for one job: the limit is " +
                                    std::to_string(descriptors) + " (ulimit -n), ";
        refused = refused || outcome.Err.starts_with(refusal);
        EXPECT_TRUE(outcome.Err.starts_with(refusal) ||
                    outcome.Err.find(": Too many open files\n") != std::string::npos)
            << outcome.Err;
        EXPECT_TRUE(fs::is_empty("o"));
        EXPECT_EQ(test::ReadText("m.csv"), "an earlier manifest\n");
    }
    EXPECT_TRUE(refused) << "no limit between the manifest's and a job's";
}

// A book that goes into the output directory keeps its name from the run's mazes, though it only
// takes it at the end: the maze that would have had it moves on to the next number.
TEST(BookNameTest, TheMazesPassOverTheBooksName) {
    const test::TempDir dir;
    test::RunOptions options;
    options.Count = 2;
    options.Jobs = 2;
    options.Format = MazeFormat::Pdf;
    options.DirectoryText = dir.Str();
    options.BookPath = In(dir, "maze0307210503.pdf");
    options.Clock = [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; };
    std::vector<std::string> written;
    ASSERT_TRUE(
        test::RunListed(options, [&](const batch::WrittenMaze& maze) { written.push_back(maze.MazePath); }));
    EXPECT_EQ(written,
              (std::vector<std::string>{In(dir, "maze0307210503-2.pdf"), In(dir, "maze0307210503-3.pdf")}));
    const std::vector<std::uint8_t> book = test::ReadFileBytes(In(dir, "maze0307210503.pdf"));
    EXPECT_NE(book, test::ReadFileBytes(written[0])) << "the book is not a maze's file";
    EXPECT_EQ(
        test::DirectoryEntries(dir.Path()),
        (std::vector<std::string>{"maze0307210503-2.pdf", "maze0307210503-3.pdf", "maze0307210503.pdf"}));
}

// Workers code a maze with libjpeg until the run's coder is ready and through the coder after:
// every file of the run is the plain bytes of the picture of its seed, libjpeg's for the maze and
// EncodeGreyJpeg's for the key, at a preset and at a shape of its own.
TEST(CoderTest, EveryMazeAndKeyIsThePlainBytesWhicheverWayItWasCoded) {
    const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    for (const MazeShape shape : {PresetFor(SizeChoice::Size512).Shape(), MazeShape{41, 23}}) {
        const test::TempDir dir;
        test::RunOptions options;
        options.Shape = shape;
        options.Count = 24;
        options.Jobs = 4;
        options.Seed = 900;
        options.Answers = true;
        options.DirectoryText = dir.Str();
        std::vector<batch::WrittenMaze> written;
        ASSERT_TRUE(
            test::RunListed(options, [&](const batch::WrittenMaze& maze) { written.push_back(maze); }));
        ASSERT_EQ(written.size(), 24u);
        OwnedMazeGrid grid(shape);
        for (const batch::WrittenMaze& maze : written) {
            MazeRandom random(maze.Seed);
            MakeMaze(grid, random);
            Raster picture;
            SetImageSize(picture, shape.PictureWidth(), shape.PictureHeight());
            DrawMaze(picture, grid, font);
            ASSERT_EQ(test::ReadFileBytes(maze.MazePath), EncodeJpeg(picture, MazeJpegQuality))
                << maze.MazePath;
            DrawSolution(picture, SolveMaze(grid));
            ASSERT_EQ(test::ReadFileBytes(maze.AnswerPath), EncodeGreyJpeg(picture, MazeJpegQuality))
                << maze.AnswerPath;
        }
    }
}

// With stdout closed the listing goes nowhere, and the manifest, which would otherwise have
// been opened as descriptor 1, holds nothing but its rows.
TEST(StandardStreamsTest, AClosedStdoutTakesNoFileOfTheRun) {
    const test::TempDir dir;
    const Outcome outcome = RunBatchCommand(
        {"--count", "3", "--seed", "4", "--answers", "--manifest", In(dir, "m.csv"), dir.Str()}, {}, false,
        {test::StdoutTarget::Closed, {}});
    EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const auto rows = ManifestFiles(In(dir, "m.csv"));
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [maze, answer] : rows) {
        ExpectWholeJpeg(maze);
        ExpectWholeJpeg(answer);
    }
    EXPECT_EQ(dir.FileNames().size(), 7u);
}

// A listing that cannot be written ends the run with the reason; the files written stay, each in
// the manifest.
TEST(StandardStreamsTest, AStdoutThatFailsEndsTheRunWithItsReason) {
    const test::TempDir dir;
    const Outcome outcome =
        RunBatchCommand({"--count", "3", "--seed", "4", "--manifest", In(dir, "m.csv"), dir.Str()}, {}, false,
                        {test::StdoutTarget::OnFile, "/dev/full"});
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Err, "tessarin-batch: cannot write to standard output: No space left on device\n");
    const auto rows = ManifestFiles(In(dir, "m.csv"));
    ASSERT_EQ(rows.size(), 1u);
    ExpectWholeJpeg(rows[0].first);
}

// -0 ends every path with a NUL byte, so a directory name with a line end in it stays one path.
TEST(StandardStreamsTest, NullEndedListingKeepsPathsWithLineEndsWhole) {
    const test::TempDir dir;
    const std::string odd = In(dir, "two\nlines");
    fs::create_directory(odd);
    const Outcome outcome = RunBatchCommand({"-0", "--count", "2", "--answers", odd});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    ASSERT_FALSE(outcome.Out.empty());
    EXPECT_EQ(outcome.Out.back(), '\0');
    const std::vector<std::string> paths = Split(outcome.Out, '\0');
    ASSERT_EQ(paths.size(), 4u);
    for (const std::string& path : paths) {
        EXPECT_TRUE(path.starts_with(odd + "/maze")) << path;
        ExpectWholeJpeg(path);
    }
}

// A run that cannot start leaves an earlier manifest of that name exactly as it was.
TEST(ManifestStartTest, ARunThatCannotStartKeepsTheOldManifest) {
    const test::TempDir dir;
    const std::string old = "maze_file,answer_file,size,seed,solution_length,dead_ends,junctions\nold\n";
    WriteText(dir.Path() / "m.csv", old);
    const std::vector<std::vector<std::string>> cases{
        {"--manifest", In(dir, "m.csv"), In(dir, "mistyped")},
        {"--manifest", In(dir, "m.csv"), "--min-solution", "122", "--max-solution", "124", dir.Str()},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const Outcome outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 1) << outcome.Err;
        EXPECT_EQ(test::ReadText(dir.Path() / "m.csv"), old) << outcome.Err;
        EXPECT_EQ(test::DirectoryEntries(dir.Path()), std::vector<std::string>{"m.csv"});
    }
}

} // namespace
} // namespace tessarin
