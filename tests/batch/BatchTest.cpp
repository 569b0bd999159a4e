// SPDX-License-Identifier: MIT
// The headless command: the real program run in a temporary directory, and its run driven
// in-process where a fixed clock is needed.
#include "BatchCommand.h"
#include "BatchRun.h"
#include "Exceptions.h"
#include "Generate.h"
#include "JpegFile.h"
#include "Progress.h"
#include "TempDir.h"
#include "files/OutputFile.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::LineCount;
using test::Outcome;
using test::ReadText;
using test::RunBatchCommand;

// The name of a written file with its parts: "maze0307210503-2.jpg" is second "maze0307210503.jpg",
// number 2 within it (1 without a suffix).
struct WrittenName {
    std::string Base;
    int Number = 0;
};

bool ParseWrittenName(const std::string& name, WrittenName& parsed) {
    static const std::regex pattern(R"((maze[0-9]{10})(?:-([2-9]|[1-9][0-9]+))?\.jpg)");
    std::smatch match;
    if (!std::regex_match(name, match, pattern))
        return false;
    parsed.Base = match[1].str() + ".jpg";
    parsed.Number = match[2].matched ? std::stoi(match[2].str()) : 1;
    return true;
}

// Within each second the names run base, base-2, base-3, ... in the order of writing, so no two
// are the same and none is skipped.
void ExpectUniqueNamesInOrder(const std::vector<std::string>& names) {
    std::map<std::string, int> perSecond;
    for (const std::string& name : names) {
        WrittenName parsed;
        ASSERT_TRUE(ParseWrittenName(name, parsed)) << name;
        EXPECT_EQ(parsed.Number, ++perSecond[parsed.Base]) << name;
    }
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The paths printed, each checked to be `directory` + "/" + a name, reduced to the names.
std::vector<std::string> NamesIn(const std::vector<std::string>& paths, const std::string& directory) {
    const std::string prefix = directory.empty() ? "" : directory + DirectorySeparator;
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        EXPECT_EQ(path.substr(0, prefix.size()), prefix) << path;
        names.push_back(path.substr(std::min(prefix.size(), path.size())));
    }
    return names;
}

void ExpectJpegOfSide(const std::string& path, int side) {
    const test::DecodedJpeg decoded = test::DecodeJpeg(test::ReadFileBytes(path));
    EXPECT_EQ(decoded.Width, side) << path;
    EXPECT_EQ(decoded.Height, side) << path;
}

TEST(BatchCommandTest, BadArgumentsFailAndWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "500"},
        {"--size", "0x200"},
        {"--size", "-512"},
        {"--size"},
        {"--count", "0"},
        {"--count", "-1"},
        {"--count", "2.5"},
        {"--count", "ten"},
        {"--count", "18446744073709551616"},
        {"--jobs", "0"},
        {"--jobs", "1025"},
        {"--seed", "-1"},
        {"--seed", "0x10"},
        {"--seed", "18446744073709551616"},
        {"--cells", "4x5"},
        {"--cells", "5x4003"},
        {"--cells", "41"},
        {"--cells"},
        {"--size", "512", "--cells", "63x61"},
        {"--bogus"},
        {"one", "two"},
        {"--method", "depth-first"},
        {"--method", "Wilson"},
        {"--method"},
        {"--difficulty", "extreme"},
        {"--method", "prim", "--difficulty", "easy"},
    };
    const test::TempDir dir;
    const test::ScopedCurrentDir inDir(dir.Path());
    for (const std::vector<std::string>& arguments : cases) {
        std::string shown;
        for (const std::string& word : arguments)
            shown += word + " ";
        SCOPED_TRACE(shown);
        const Outcome outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 2);
        EXPECT_EQ(outcome.Out, "");
        EXPECT_TRUE(outcome.Err.starts_with("tessarin-batch: ")) << outcome.Err;
        EXPECT_TRUE(outcome.Err.ends_with("\nTry 'tessarin-batch --help' for more information.\n"))
            << outcome.Err;
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

TEST(BatchCommandTest, HelpAndVersion) {
    const test::TempDir dir;
    const test::ScopedCurrentDir inDir(dir.Path());

    const Outcome help = RunBatchCommand({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    for (const char* word : {"Usage:", "--size", "--count", "--jobs", "--seed", "DIR", "--version", "--null",
                             "--format", "--cells", "--book", "--paper", "--title", "--per-page"})
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    for (const std::string& line : help.OutLines())
        EXPECT_LE(line.size(), 80u) << line;

    const Outcome version = RunBatchCommand({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, "tessarin-batch 1.0\n");
    EXPECT_EQ(version.Err, "");

    // Both answer alike whatever else is given, good or bad, before or after them; the first asked
    // is answered. After "--" they are names.
    const std::vector<std::vector<std::string>> others = {
        {"--bogus"}, {"--count", "x"}, {"--size", "512", "--size", "768"}, {"--per-page", "2"}, {"a", "b"}};
    for (const std::vector<std::string>& other : others)
        for (const Outcome* alone : {&help, &version}) {
            const std::string flag = alone == &help ? "--help" : "--version";
            for (const bool first : {true, false}) {
                std::vector<std::string> arguments = other;
                arguments.insert(first ? arguments.begin() : arguments.end(), flag);
                SCOPED_TRACE(flag + (first ? " before " : " after ") + other.front());
                const Outcome outcome = RunBatchCommand(arguments);
                EXPECT_EQ(outcome.ExitCode, 0);
                EXPECT_EQ(outcome.Out, alone->Out);
                EXPECT_EQ(outcome.Err, "");
            }
        }
    EXPECT_EQ(RunBatchCommand({"--version", "--help"}).Out, version.Out);
    EXPECT_EQ(RunBatchCommand({"-h", "--version"}).Out, help.Out);
    EXPECT_TRUE(
        RunBatchCommand({"--", "--help"}).Err.starts_with("tessarin-batch: cannot open directory --help:"));
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(BatchCommandTest, DefaultsWriteOne512MazeIntoTheCurrentDirectoryLikeTheWindow) {
    const test::TempDir dir;
    const test::ScopedCurrentDir inDir(dir.Path());

    const Outcome outcome = RunBatchCommand({"--seed", "5"});

    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(outcome.Err, "");
    const std::vector<std::string> lines = outcome.OutLines();
    ASSERT_EQ(lines.size(), 1u) << outcome.Out;
    WrittenName name;
    EXPECT_TRUE(ParseWrittenName(lines[0], name) && name.Number == 1) << lines[0];
    EXPECT_EQ(dir.FileNames(), lines);

    // The window's Generate with the same random stream writes the very same bytes.
    Raster picture;
    MazeRandom random(5);
    const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    GenerateContext context{picture, font, random, [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; }};
    const test::TempDir windowDir;
    const std::string windowPath = Generate(context, SizeChoice::Size512, windowDir.Str());
    EXPECT_EQ(test::ReadFileBytes(lines[0]), test::ReadFileBytes(windowPath));
    ExpectJpegOfSide(lines[0], 512);
}

TEST(BatchCommandTest, MazesOfOneSecondGetNumberedNamesAndStdoutListsEveryFile) {
    const test::TempDir dir;
    // Small mazes, made fast enough to share a second or two: whatever the clock does, the names
    // must be unique and numbered in order within each second.
    const Outcome outcome = RunBatchCommand({"--count", "5", "--seed", "11", "--jobs", "3", dir.Str()});

    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(outcome.Err, "") << "no progress bar when stderr is not a terminal";
    const std::vector<std::string> lines = outcome.OutLines();
    ASSERT_EQ(lines.size(), 5u) << outcome.Out;
    const std::vector<std::string> names = NamesIn(lines, dir.Str());
    ExpectUniqueNamesInOrder(names);
    EXPECT_EQ(dir.FileNames(), Sorted(names));
    for (const std::string& path : lines)
        ExpectJpegOfSide(path, 512);
}

TEST(BatchCommandTest, SameSeedSameFilesWhateverTheJobs) {
    const test::TempDir one, four, single;
    const std::vector<std::string> common{"--seed", "12345", "--count", "6", "--size", "768"};
    std::vector<std::string> withOne = common, withFour = common;
    withOne.insert(withOne.end(), {"--jobs", "1", one.Str()});
    withFour.insert(withFour.end(), {"--jobs", "4", four.Str()});

    const Outcome a = RunBatchCommand(withOne);
    const Outcome b = RunBatchCommand(withFour);
    // Maze i of a run is the maze of seed + i: maze 4 here is the only maze of seed 12349.
    const Outcome c = RunBatchCommand({"--seed", "12349", "--size", "768", single.Str()});
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    ASSERT_EQ(b.ExitCode, 0) << b.Err;
    ASSERT_EQ(c.ExitCode, 0) << c.Err;
    const std::vector<std::string> pathsA = a.OutLines(), pathsB = b.OutLines(), pathsC = c.OutLines();
    ASSERT_EQ(pathsA.size(), 6u);
    ASSERT_EQ(pathsB.size(), 6u);
    ASSERT_EQ(pathsC.size(), 1u);

    // Contents as strings: GCC 12 warns falsely about comparing byte vectors in a set.
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < pathsA.size(); ++i) {
        const std::vector<std::uint8_t> bytes = test::ReadFileBytes(pathsA[i]);
        EXPECT_EQ(bytes, test::ReadFileBytes(pathsB[i])) << "maze " << i;
        distinct.emplace(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(distinct.size(), 6u) << "every maze of a run is a different one";
    EXPECT_EQ(test::ReadFileBytes(pathsC[0]), test::ReadFileBytes(pathsA[4]));
    ExpectJpegOfSide(pathsA[0], 768);
}

// The window's method is the default and is named the same: the same seed gives the same bytes
// with --method toppling-posts as without; the others make other mazes, each the same whatever
// the jobs.
TEST(BatchCommandTest, TheTopplingPostsAreTheDefaultAndEveryMethodKeepsToItsSeed) {
    const test::TempDir plain, named;
    const Outcome a = RunBatchCommand({"--seed", "77", "--count", "3", "--format", "png", plain.Str()});
    const Outcome b = RunBatchCommand(
        {"--seed", "77", "--count", "3", "--format", "png", "--method", "toppling-posts", named.Str()});
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    ASSERT_EQ(b.ExitCode, 0) << b.Err;
    ASSERT_EQ(a.OutLines().size(), 3u);
    ASSERT_EQ(b.OutLines().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(test::ReadFileBytes(a.OutLines()[i]), test::ReadFileBytes(b.OutLines()[i])) << "maze " << i;

    // The four mazes of seed 77 by `method` with `jobs` workers, as bytes.
    const auto mazes = [](const char* method, const char* jobs) {
        const test::TempDir dir;
        const Outcome run = RunBatchCommand({"--seed", "77", "--count", "4", "--format", "png", "--method",
                                             method, "--jobs", jobs, dir.Str()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const std::string& path : run.OutLines())
            bytes.push_back(test::ReadFileBytes(path));
        return bytes;
    };
    for (const char* method : {"wilson", "eller", "recursive-division"}) {
        SCOPED_TRACE(method);
        const std::vector<std::vector<std::uint8_t>> one = mazes(method, "1");
        ASSERT_EQ(one.size(), 4u);
        EXPECT_EQ(mazes(method, "4"), one);
        EXPECT_NE(one[0], test::ReadFileBytes(a.OutLines()[0]));
    }
}

TEST(BatchCommandTest, SeedsWrapRoundAtTheLargestSeed) {
    const test::TempDir wrapped, zero;
    const Outcome a = RunBatchCommand({"--seed", "18446744073709551615", "--count", "2", wrapped.Str()});
    const Outcome b = RunBatchCommand({"--seed", "0", zero.Str()});
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    ASSERT_EQ(b.ExitCode, 0) << b.Err;
    ASSERT_EQ(a.OutLines().size(), 2u);
    ASSERT_EQ(b.OutLines().size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(a.OutLines()[1]), test::ReadFileBytes(b.OutLines()[0]));
}

// The clock is read as seconds and nanoseconds apart: a count of nanoseconds in 64 bits runs out
// on 11 April 2262 and named that day's files after 1677. The fake clock stands still (an
// absolute time without "@"), so a run that takes over a second names its file all the same.
TEST(BatchCommandTest, ClocksPast2262NameTheirFilesRight) {
    if (std::system("command -v faketime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "faketime is not installed (script/bootstrap installs it)";
    const test::TempDir dir;
    // faketime comes in by LD_PRELOAD, ahead of AddressSanitizer's runtime in a sanitizer build.
    const std::string command =
        "cd '" + dir.Str() +
        "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" TZ=UTC faketime -f "
        "'2262-04-11 23:47:16' '" +
        TESSARIN_BATCH_PATH + "' --seed 1 . >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // faketime's clock runs on from its start, and a loaded machine (a sanitizer build among
    // other tests) takes seconds to start the program: any second of that hour is right, 1677's
    // names are not.
    const std::vector<std::string> names = dir.FileNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("maze041123", 0), 0u) << names[0];
    EXPECT_GE(names[0].substr(10, 4), "4716") << names[0];
}

TEST(BatchCommandTest, MissingDirectoryFailsWithTheMessageAndWritesNothing) {
    const test::TempDir dir;
    const std::string missing = dir.Str() + DirectorySeparator + "missing";

    const Outcome outcome = RunBatchCommand({"--count", "3", "--seed", "1", missing});

    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "tessarin-batch: cannot open directory " + missing +
                               ": No such file or directory\n"
                               "tessarin-batch: use --parents (-p) to create missing directories\n");
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "the directory is not created";
}

TEST(BatchCommandTest, AMissingDirectoryOfTheBookOrTheManifestFailsWithTheHint) {
    const test::TempDir dir;
    const test::ScopedCurrentDir inside(dir.Path());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--book", "books/b.pdf"}, {"--manifest", "lists/m.csv", "out"}}) {
        const Outcome outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 1) << arguments[0];
        EXPECT_EQ(outcome.Out, "") << arguments[0];
        EXPECT_NE(
            outcome.Err.find(": No such file or directory\ntessarin-batch: use --parents (-p) to create "
                             "missing directories\n"),
            std::string::npos)
            << outcome.Err;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << arguments[0];
    }
}

// With --parents, DIR, the book's directory and the manifest's are made with their parents, each
// elsewhere; the listing and the manifest name the files as DIR was typed, with one separator.
TEST(BatchCommandTest, ParentsMakesEveryDirectoryTheRunWritesInto) {
    const test::TempDir dir;
    const test::ScopedCurrentDir inside(dir.Path());
    const Outcome outcome =
        RunBatchCommand({"-p", "--seed", "7", "--count", "2", "--answers", "--book", "books/2026/b.pdf",
                         "--manifest", "lists/new/m.csv", "out/mazes/"});

    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(outcome.Err, "");
    const std::vector<std::string> lines = outcome.OutLines();
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].rfind("out/mazes/maze", 0), 0u) << lines[i];
    EXPECT_EQ(lines[4], "books/2026/b.pdf");
    EXPECT_TRUE(fs::is_regular_file("books/2026/b.pdf"));
    const std::string manifest = ReadText("lists/new/m.csv");
    EXPECT_NE(manifest.find("\n" + lines[0] + "," + lines[1] + ","), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("//"), std::string::npos) << manifest;
    EXPECT_EQ(test::DirectoryEntries("out/mazes").size(), 4u);

    // Again into the same directories: they exist now, and that is no failure.
    EXPECT_EQ(RunBatchCommand({"--parents", "--seed", "7", "out/mazes"}).ExitCode, 0);
}

TEST(BatchCommandTest, ParentsFailsOnAFileInTheWayAndWritesNothing) {
    const test::TempDir dir;
    const test::ScopedCurrentDir inside(dir.Path());
    std::FILE* const file = std::fopen("plain", "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    const Outcome outcome = RunBatchCommand({"--parents", "plain/out"});

    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(outcome.Err, "tessarin-batch: cannot create directory plain/out: Not a directory\n");
    EXPECT_EQ(test::DirectoryEntries(dir.Path()), std::vector<std::string>{"plain"});
}

// A directory typed with separators at its end lists its files with one separator.
TEST(BatchCommandTest, ListedPathsHaveOneSeparatorAfterTheDirectory) {
    const test::TempDir dir;
    const test::ScopedCurrentDir inside(dir.Path());
    fs::create_directory("out");
    const std::string absolute = fs::absolute("out").string();
    for (const auto& [typed, listed] :
         std::vector<std::pair<std::string, std::string>>{{"out", "out/"},
                                                          {"out/", "out/"},
                                                          {"out//", "out/"},
                                                          {"./out/", "./out/"},
                                                          {absolute + "/", absolute + "/"}}) {
        const Outcome outcome = RunBatchCommand({"--seed", "1", "--answers", typed});
        ASSERT_EQ(outcome.ExitCode, 0) << typed << ": " << outcome.Err;
        ASSERT_EQ(outcome.OutLines().size(), 2u) << typed;
        for (const std::string& path : outcome.OutLines()) {
            EXPECT_EQ(path.rfind(listed + "maze", 0), 0u) << typed << " listed " << path;
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
        }
    }
}

// The hint for a missing directory is decided from the failure's code, not from its words, which
// differ with the language and the system.
TEST(FailureCodeTest, AMissingDirectoryIsToldFromTheCode) {
    const test::TempDir dir;
    { std::ofstream(dir.Path() / "file") << "x"; }
    struct Case {
        std::string Directory;
        bool NotFound;
    };
    for (const Case& c : {Case{(dir.Path() / "missing").string(), true},
                          Case{(dir.Path() / "missing" / "deeper").string(), true},
                          Case{(dir.Path() / "file" / "below").string(), false}}) {
        SCOPED_TRACE(c.Directory);
        try {
            (void)OutputDirectory::Open(c.Directory);
            ADD_FAILURE() << "opened";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Code()) << "no code beside \"" << error.Reason() << "\"";
            EXPECT_EQ(MeansNotFound(error.Code()), c.NotFound) << error.Code().message();
        }
    }
}

// The run in-process, with the clock under the test's control.
class BatchRunTest : public testing::Test {
protected:
    std::vector<std::string> Run(test::RunOptions options) {
        options.DirectoryText = Dir.Str();
        std::vector<std::string> names;
        test::RunListed(options, [&](const batch::WrittenMaze& maze) {
            names.push_back(NamesIn({maze.MazePath}, Dir.Str())[0]);
        });
        return names;
    }

    test::TempDir Dir;
};

TEST_F(BatchRunTest, NamesOfOneSecondAreNumberedInOrder) {
    test::RunOptions options;
    options.Count = 7;
    options.Jobs = 4;
    options.Clock = [] { return LocalTime{2024, 3, 7, 21, 5, 3, 640}; };

    const std::vector<std::string> names = Run(options);

    const std::vector<std::string> expected{
        "maze0307210503.jpg",   "maze0307210503-2.jpg", "maze0307210503-3.jpg", "maze0307210503-4.jpg",
        "maze0307210503-5.jpg", "maze0307210503-6.jpg", "maze0307210503-7.jpg"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Dir.FileNames(), Sorted(expected));
}

TEST_F(BatchRunTest, ASecondThatComesBackKeepsCountingWhereItLeftOff) {
    // The clock swings between two seconds, as when it is set back: every name stays unique over
    // the whole run, not just against the name before it.
    std::atomic<int> reads{0};
    test::RunOptions options;
    options.Count = 7;
    options.Jobs = 3;
    options.Clock = [&] { return LocalTime{2024, 10, 27, 2, 30, reads++ % 2, 0}; };

    const std::vector<std::string> names = Run(options);

    ExpectUniqueNamesInOrder(names);
    EXPECT_EQ(Sorted(names), Sorted({"maze1027023000.jpg", "maze1027023000-2.jpg", "maze1027023000-3.jpg",
                                     "maze1027023000-4.jpg", "maze1027023001.jpg", "maze1027023001-2.jpg",
                                     "maze1027023001-3.jpg"}));
    EXPECT_EQ(Dir.FileNames(), Sorted(names));
}

TEST_F(BatchRunTest, WorkersStayAFewMazesAheadOfASlowWriter) {
    // Memory must not grow with the count: however slow the writing, the workers may only start
    // a few mazes beyond the last one written.
    constexpr unsigned jobs = 2;
    std::atomic<int> started{0}, written{0}, mostAhead{0};
    test::RunOptions options;
    options.Count = 60;
    options.Jobs = jobs;
    options.DirectoryText = Dir.Str();
    options.Clock = [&] {
        const int ahead = ++started - written;
        for (int most = mostAhead; ahead > most && !mostAhead.compare_exchange_weak(most, ahead);) {
        }
        return LocalTime{2024, 3, 7, 21, 5, 3, 640};
    };

    test::RunListed(options, [&](const batch::WrittenMaze&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++written;
    });

    EXPECT_EQ(written, 60);
    EXPECT_LE(mostAhead, static_cast<int>(8 * jobs)) << "mazes started but not written";
}

TEST_F(BatchRunTest, AFailingMazeStopsTheRunAfterTheMazesBeforeIt) {
    // The clock fails on its third reading: with one worker that is maze 2.
    int reads = 0;
    test::RunOptions options;
    options.Count = 10;
    options.Jobs = 1;
    options.Clock = [&] {
        if (++reads == 3)
            throw Exception("clock failed");
        return LocalTime{2024, 3, 7, 21, 5, reads, 0};
    };

    EXPECT_THROW(Run(options), Exception);
    EXPECT_EQ(Dir.FileNames(), (std::vector<std::string>{"maze0307210501.jpg", "maze0307210502.jpg"}));
}

} // namespace
} // namespace tessarin

namespace tessarin {
namespace {

// A stop signal while files are being written: the file under way is finished, the run stops
// before the next one with 128 + the signal, and every file it leaves is a whole JPEG that stdout
// lists. Several runs, stopped after different numbers of files, give the signal chances to land
// in the middle of a write.
TEST(BatchCommandTest, AStopSignalLeavesOnlyWholeFilesAllListed) {
    std::size_t filesBeforeStop = 0;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGTERM, SIGINT}) {
        const test::TempDir dir;
        filesBeforeStop = filesBeforeStop % 7 + 2;
        const Outcome outcome =
            RunBatchCommand({"--count", "100000", "--size", "1024", "--jobs", "4", "--seed", "3", dir.Str()},
                            [&](pid_t pid, const fs::path& out) {
                                test::WaitUntil(pid, [&] { return LineCount(out) >= filesBeforeStop; });
                                kill(pid, signal);
                            });
        EXPECT_EQ(outcome.ExitCode, 128 + signal) << outcome.Err;
        EXPECT_NE(outcome.Err.find("interrupted"), std::string::npos) << outcome.Err;
        const std::vector<std::string> listed = NamesIn(outcome.OutLines(), dir.Str());
        EXPECT_GE(listed.size(), filesBeforeStop);
        EXPECT_EQ(Sorted(listed), dir.FileNames());
        for (const std::string& name : dir.FileNames())
            ExpectJpegOfSide((dir.Path() / name).string(), 1024);
        if (HasFailure())
            FAIL() << "signal " << signal << " after " << filesBeforeStop << " files";
    }
}

} // namespace
} // namespace tessarin

namespace tessarin::batch {
namespace {

std::string StreamText(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(ProgressBarTest, RedrawsOneLineInPlaceAndClearsItAway) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        ProgressBar bar(200, true, stream);
        bar.Show(0);
        bar.Show(100);
        bar.Show(200);
    }
    const std::string text = StreamText(stream);
    std::fclose(stream);
    const std::string empty = "\r[" + std::string(40, '.') + "]   0/200";
    const std::string half = "\r[" + std::string(20, '#') + std::string(20, '.') + "] 100/200";
    const std::string full = "\r[" + std::string(40, '#') + "] 200/200";
    const std::string cleared = "\r" + std::string(full.size() - 1, ' ') + "\r";
    EXPECT_EQ(text, empty + half + full + cleared);
}

TEST(ProgressBarTest, DisabledBarPrintsNothing) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        ProgressBar bar(5, false, stream);
        bar.Show(3);
    }
    EXPECT_EQ(StreamText(stream), "");
    std::fclose(stream);
}

} // namespace
} // namespace tessarin::batch
