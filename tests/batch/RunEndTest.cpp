// SPDX-License-Identifier: MIT
// How a run of tessarin-batch ends when its world gives way: a reader that goes away or stalls, a
// stop signal at the last maze, a full disk, a manifest that cannot take the first row; and
// unseeded runs started together. Whatever happens, every file it leaves is whole and accounted
// for, no temporary stays, and the message says what went wrong.
#include "BatchCommand.h"
#include "JpegFile.h"
#include "Manifest.h"
#include "TempDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::RunBatchCommand;
using test::ScopedLimit;
using test::Split;

std::string In(const fs::path& dir, const std::string& name) {
    return (dir / name).string();
}

// Column `column` of every row of a manifest (no field of these tests needs quoting).
std::vector<std::string> ManifestColumn(const fs::path& path, std::size_t column) {
    std::vector<std::string> values;
    const std::vector<std::string> lines = Split(test::ReadText(path), '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], ',');
        if (fields.size() > column && !fields[column].empty())
            values.push_back(fields[column]);
    }
    return values;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The paths of the files in `dir`: no temporary may be among them.
std::vector<std::string> PathsIn(const test::TempDir& dir) {
    std::vector<std::string> paths;
    for (const std::string& name : test::DirectoryEntries(dir.Path())) {
        EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
        paths.push_back(In(dir.Path(), name));
    }
    return paths;
}

void ExpectWholeJpeg(const std::string& path) {
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 4u) << path;
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF) << path;
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9) << path << " ends before its end-of-image marker";
}

struct Pipe {
    int Read = -1;
    int Write = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        Read = ends[0];
        Write = ends[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (Read >= 0)
            close(Read);
        Read = -1;
    }
    void CloseWrite() {
        if (Write >= 0)
            close(Write);
        Write = -1;
    }
};

// --- a reader that goes away ---

struct ClosedPipeCase {
    const char* Name;
    int LinesRead; // lines read before the reader goes away
};

void PrintTo(const ClosedPipeCase& param, std::ostream* out) {
    *out << param.Name;
}

class ClosedPipeTest : public testing::TestWithParam<ClosedPipeCase> {};

// The reader leaves, as `| head -1` does: the run fails with the reason instead of dying of
// SIGPIPE, and leaves no temporary; every file it placed is in the manifest.
TEST_P(ClosedPipeTest, FailsWithTheReasonAndLeavesNoTemporary) {
    const test::TempDir dir, elsewhere;
    const std::string manifest = In(elsewhere.Path(), "m.csv");
    Pipe pipe;
    if (GetParam().LinesRead == 0)
        pipe.CloseRead();
    const Outcome outcome = RunBatchCommand({"--seed", "1", "--count", "20000", "--cells", "5x5", "--answers",
                                             "--manifest", manifest, "--jobs", "8", dir.Str()},
                                            [&](pid_t, const fs::path&) {
                                                pipe.CloseWrite();
                                                for (int lines = 0; lines < GetParam().LinesRead;) {
                                                    char c = 0;
                                                    ASSERT_EQ(read(pipe.Read, &c, 1), 1);
                                                    lines += c == '\n';
                                                }
                                                pipe.CloseRead();
                                            },
                                            false, {test::StdoutTarget::OnDescriptor, {}, pipe.Write});

    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_EQ(outcome.Err, "tessarin-batch: cannot write to standard output: Broken pipe\n");
    std::vector<std::string> inManifest = ManifestColumn(manifest, 0);
    const std::vector<std::string> answers = ManifestColumn(manifest, 1);
    inManifest.insert(inManifest.end(), answers.begin(), answers.end());
    EXPECT_EQ(Sorted(inManifest), PathsIn(dir));
    for (const std::string& path : inManifest)
        ExpectWholeJpeg(path);
}

INSTANTIATE_TEST_SUITE_P(Reader, ClosedPipeTest,
                         testing::Values(ClosedPipeCase{"GoneBeforeTheFirstPath", 0},
                                         ClosedPipeCase{"GoneAfterTheFirstPath", 1}),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- a stop signal while the reader takes nothing ---

struct StallCase {
    const char* Name;
    std::vector<std::string> Arguments; // before the directory; "BOOK" stands for the book's path
    bool Book;
};

void PrintTo(const StallCase& param, std::ostream* out) {
    *out << param.Name;
}

class StalledPipeTest : public testing::TestWithParam<StallCase> {};

// Standard output is a pipe that is full and never read. Once a maze is in place the run waits
// to list it; a SIGTERM then ends it with 143 all the same, the maze stays, and with a book of
// that one maze the book is finished and placed too.
TEST_P(StalledPipeTest, AStopSignalEndsTheRunAndKeepsWhatIsPlaced) {
    const test::TempDir dir, elsewhere;
    const std::string book = In(elsewhere.Path(), "b.pdf");
    Pipe pipe;
    ASSERT_GT(fcntl(pipe.Write, F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(fcntl(pipe.Write, F_SETFL, O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    while (write(pipe.Write, filler.data(), filler.size()) > 0) {
    }
    ASSERT_EQ(fcntl(pipe.Write, F_SETFL, 0), 0);

    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().Arguments)
        arguments.push_back(argument == "BOOK" ? book : argument);
    arguments.push_back(dir.Str());
    const Outcome outcome =
        RunBatchCommand(arguments,
                        [&](pid_t pid, const fs::path&) {
                            test::WaitUntil(pid, [&] {
                                for (const auto& entry : fs::directory_iterator(dir.Path()))
                                    if (!entry.path().filename().string().starts_with("."))
                                        return true;
                                return false;
                            });
                            kill(pid, SIGTERM);
                        },
                        false, {test::StdoutTarget::OnDescriptor, {}, pipe.Write});

    EXPECT_EQ(outcome.ExitCode, 128 + SIGTERM) << outcome.Err;
    EXPECT_EQ(outcome.Err, "tessarin-batch: interrupted; the files written so far stay, the last of them not "
                           "listed: standard output took no more\n");
    const std::vector<std::string> placed = PathsIn(dir);
    EXPECT_FALSE(placed.empty());
    for (const std::string& path : placed)
        ExpectWholeJpeg(path);
    if (GetParam().Book) {
        const std::string pdf = test::ReadText(book);
        EXPECT_TRUE(pdf.starts_with("%PDF-")) << "no book";
        EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos) << "the book is not finished";
    }
    EXPECT_EQ(test::DirectoryEntries(elsewhere.Path()),
              GetParam().Book ? std::vector<std::string>{"b.pdf"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StalledPipeTest,
    testing::Values(StallCase{"ALongRun", {"--count", "100000", "--cells", "5x5", "--jobs", "2"}, false},
                    StallCase{"TheLastMazeWithItsBook",
                              // A3: its passages wide enough that no warning comes first.
                              {"--count", "1", "--size", "1024", "--answers", "--book", "BOOK", "--paper",
                               "297x420mm"},
                              true}),
    [](const auto& param) { return std::string(param.param.Name); });

// --- a full disk ---

struct FullDiskCase {
    const char* Name;
    std::vector<std::string> Arguments; // --seed 1 and --count
    std::uint64_t Count;
    const char* Locale;
};

void PrintTo(const FullDiskCase& param, std::ostream* out) {
    *out << param.Name;
}

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {};

// The disk fills up while workers write mazes ahead of the ones listed: the message names the
// maze that failed by its number and seed, never by a file name (the name it was to have may be
// a maze's listed before), and nothing of it is left.
TEST_P(FullDiskTest, TheMessageNamesTheFileThatFailed) {
    const test::TempDir dir;
    const fs::path disk = dir.Path() / "disk";
    fs::create_directory(disk);
    if (mount("tessarin-test", disk.c_str(), "tmpfs", 0, "size=100k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        const fs::path& Disk;
        ~Unmount() { umount(Disk.c_str()); }
    } unmount{disk};

    std::vector<std::string> arguments = GetParam().Arguments;
    arguments.push_back(disk.string());
    const Outcome outcome = RunBatchCommand(arguments, {}, false, {}, {}, GetParam().Locale);

    EXPECT_EQ(outcome.ExitCode, 1);
    const std::vector<std::string> listed = outcome.OutLines();
    const std::size_t placed =
        static_cast<std::size_t>(std::count_if(listed.begin(), listed.end(), [](const std::string& path) {
            return !path.ends_with("-answer.jpg");
        }));
    const std::string number = std::to_string(placed + 1), count = std::to_string(GetParam().Count),
                      seed = std::to_string(1 + placed);
    const bool english = std::string(GetParam().Locale) == "C";
    const std::string maze = english ? "maze " + number + " of " + count + ", seed " + seed
                                     : count + " 個中 " + number + " 番目の迷路 (シード " + seed + ")";
    const std::vector<std::string> messages =
        english ? std::vector<std::string>{"cannot write " + maze, "cannot write the answer key of " + maze}
                : std::vector<std::string>{maze + " を書き込めません", maze + " の解答を書き込めません"};
    const std::string reason = english ? ": No space left on device\n" : ": ";
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
        return outcome.Err.starts_with("tessarin-batch: " + message + reason);
    })) << outcome.Err;
    std::vector<std::string> onDisk;
    for (const std::string& name : test::DirectoryEntries(disk)) {
        EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
        onDisk.push_back(In(disk, name));
    }
    EXPECT_EQ(Sorted(listed), onDisk);
    for (const std::string& path : listed)
        ExpectWholeJpeg(path);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FullDiskTest,
    testing::Values(
        FullDiskCase{"OneJob", {"--seed", "1", "--count", "5", "--jobs", "1"}, 5, "C"},
        FullDiskCase{
            "FourJobsWithKeys", {"--seed", "1", "--count", "20", "--jobs", "4", "--answers"}, 20, "C"},
        FullDiskCase{"InJapanese", {"--seed", "1", "--count", "5", "--jobs", "1"}, 5, "ja_JP.UTF-8"}),
    [](const auto& param) { return std::string(param.param.Name); });

// --- a manifest that must survive ---

struct FirstMazeCase {
    const char* Name;
    std::vector<std::string> Arguments;
    bool LongDirectory; // the output directory's path is over 1,000 characters
    const char* Failed; // what the message names; "MANIFEST" stands for its path
};

void PrintTo(const FirstMazeCase& param, std::ostream* out) {
    *out << param.Name;
}

class FirstMazeFailsTest : public testing::TestWithParam<FirstMazeCase> {};

// Under a file size limit of 1 KiB the first maze, or its row, cannot be written: no maze is
// kept, and the manifest of an earlier run stays exactly as it was.
TEST_P(FirstMazeFailsTest, AnEarlierManifestStays) {
    const test::TempDir dir, elsewhere;
    const std::string manifest = In(elsewhere.Path(), "m.csv");
    const std::string old = "maze_file,answer_file\nold,row\n";
    std::ofstream(manifest) << old;
    fs::path out = dir.Path();
    if (GetParam().LongDirectory)
        for (int i = 0; i < 10; ++i)
            out /= std::string(100, static_cast<char>('a' + i));
    fs::create_directories(out);

    std::vector<std::string> arguments = GetParam().Arguments;
    arguments.insert(arguments.end(), {"--manifest", manifest, out.string()});
    Outcome outcome;
    {
        const ScopedLimit limit(RLIMIT_FSIZE, 1024);
        ASSERT_TRUE(limit.Set());
        outcome = RunBatchCommand(arguments);
    }
    EXPECT_EQ(outcome.ExitCode, 1);
    // The run's own message last: fontconfig may have said before it that it could not write its
    // cache under the limit (when another program has just made its cache stale).
    const std::size_t lineStart =
        outcome.Err.size() < 2 ? std::string::npos : outcome.Err.rfind('\n', outcome.Err.size() - 2);
    const std::string last = outcome.Err.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    const std::string failed = GetParam().Failed;
    EXPECT_EQ(last, "tessarin-batch: cannot write " + (failed == "MANIFEST" ? "file " + manifest : failed) +
                        ": File too large\n")
        << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(test::ReadText(manifest), old);
    EXPECT_EQ(test::DirectoryEntries(elsewhere.Path()), std::vector<std::string>{"m.csv"});
    EXPECT_EQ(test::DirectoryEntries(out), std::vector<std::string>{}) << "the maze is taken back";
}

INSTANTIATE_TEST_SUITE_P(Runs, FirstMazeFailsTest,
                         testing::Values(FirstMazeCase{"TheRowDoesNotFit",
                                                       {"--seed", "1", "--cells", "5x5", "--format", "png"},
                                                       true,
                                                       "MANIFEST"},
                                         FirstMazeCase{"TheMazeDoesNotFit",
                                                       {"--seed", "1", "--count", "3", "--answers"},
                                                       false,
                                                       "maze 1 of 3, seed 1"}),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- a manifest beside its book only ---

struct UnplacedBookCase {
    const char* Name;
    bool WithDirectory;    // the mazes' own files too, or the book alone
    bool OnStandardOutput; // --manifest -
    bool Interrupted;      // a SIGINT part way; otherwise a file size limit the book outgrows
};

void PrintTo(const UnplacedBookCase& param, std::ostream* out) {
    *out << param.Name;
}

class UnplacedBookTest : public testing::TestWithParam<UnplacedBookCase> {};

// A book that is never placed (a stop, a file size limit it outgrows) gives no manifest of its
// pages: a book alone leaves the earlier manifest exactly as it was; with the mazes' own files,
// the manifest lists those written, without pages, and standard error says so.
TEST_P(UnplacedBookTest, TheManifestNeverGivesPagesOfABookThatIsNotThere) {
    const UnplacedBookCase& c = GetParam();
    const test::TempDir dir, elsewhere;
    const fs::path out = dir.Path() / "o";
    fs::create_directory(out);
    const std::string book = In(elsewhere.Path(), "b.pdf");
    const std::string manifest = c.OnStandardOutput ? "-" : In(elsewhere.Path(), "m.csv");
    const std::string oldBook = "an earlier book", oldManifest = "maze_file,answer_file\nold,row\n";
    std::ofstream(book) << oldBook;
    if (!c.OnStandardOutput)
        std::ofstream(manifest) << oldManifest;

    std::vector<std::string> arguments{"--seed", "1",         "--size",
                                       "1024",   "--answers", "--jobs",
                                       "2",      "--count",   c.Interrupted ? "100000" : "40",
                                       "--book", book,        "--manifest",
                                       manifest};
    if (c.WithDirectory)
        arguments.push_back(out.string());
    Outcome outcome;
    if (c.Interrupted) {
        outcome = RunBatchCommand(arguments, [&](pid_t pid, const fs::path&) {
            // Some mazes are on the book's pages (and in their own files) before the stop.
            test::WaitUntil(pid, [&] {
                std::uintmax_t bookBytes = 0;
                for (const auto& entry : fs::directory_iterator(elsewhere.Path()))
                    if (entry.path().filename().string().starts_with(".b.pdf."))
                        bookBytes = entry.file_size();
                return bookBytes > 300000 && (!c.WithDirectory || test::DirectoryEntries(out).size() >= 4);
            });
            kill(pid, SIGINT);
        });
        EXPECT_EQ(outcome.ExitCode, 128 + SIGINT) << outcome.Err;
    } else {
        const ScopedLimit limit(RLIMIT_FSIZE, 400 * 1024);
        ASSERT_TRUE(limit.Set());
        outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 1);
        EXPECT_NE(outcome.Err.find("cannot write file " + book + ": File too large\n"), std::string::npos)
            << outcome.Err;
    }
    EXPECT_EQ(test::ReadText(book), oldBook);
    const std::string note = "tessarin-batch: the manifest " +
                             (c.OnStandardOutput ? std::string("on standard output") : manifest) +
                             " lists the mazes written, without their pages in the book\n";
    if (!c.WithDirectory) {
        EXPECT_EQ(outcome.Out, "");
        if (!c.OnStandardOutput) {
            EXPECT_EQ(test::ReadText(manifest), oldManifest);
        }
        EXPECT_EQ(outcome.Err.find(note), std::string::npos) << outcome.Err;
        EXPECT_TRUE(test::DirectoryEntries(out).empty());
    } else {
        EXPECT_NE(outcome.Err.find(note), std::string::npos) << outcome.Err;
        const fs::path rows = c.OnStandardOutput ? dir.Path() / "printed.csv" : fs::path(manifest);
        if (c.OnStandardOutput)
            std::ofstream(rows) << outcome.Out;
        EXPECT_TRUE(test::ReadText(rows).starts_with(std::string(batch::ManifestHeader) + "\n"));
        std::vector<std::string> written;
        for (const std::string& name : test::DirectoryEntries(out))
            if (!name.ends_with("-answer.jpg"))
                written.push_back(In(out, name));
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(Sorted(ManifestColumn(rows, 0)), written);
        EXPECT_EQ(ManifestColumn(rows, 9), std::vector<std::string>{}) << "no page of the book";
        EXPECT_EQ(ManifestColumn(rows, 10), std::vector<std::string>{}) << "no answer page";
    }
    EXPECT_EQ(test::DirectoryEntries(elsewhere.Path()).size(), c.OnStandardOutput ? 1u : 2u)
        << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(Runs, UnplacedBookTest,
                         testing::Values(UnplacedBookCase{"BookAloneInterrupted", false, false, true},
                                         UnplacedBookCase{"BookAloneTooLarge", false, false, false},
                                         UnplacedBookCase{"WithFilesInterrupted", true, false, true},
                                         UnplacedBookCase{"WithFilesTooLarge", true, false, false},
                                         UnplacedBookCase{"OnStandardOutputBookAlone", false, true, false},
                                         UnplacedBookCase{"OnStandardOutputWithFiles", true, true, true}),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- unseeded runs at once ---

// Eight runs started together without --seed draw their seeds far apart: no run's mazes come
// near another's (a seed read from the clock would put them all within a second's nanoseconds).
TEST(UnseededRunsTest, RunsStartedTogetherNeverShareASeed) {
    constexpr int runs = 8;
    const test::TempDir dir;
    std::vector<std::thread> threads;
    std::vector<Outcome> outcomes(runs);
    for (int i = 0; i < runs; ++i) {
        const fs::path out = dir.Path() / std::to_string(i);
        fs::create_directory(out);
        threads.emplace_back([&, i, out] {
            outcomes[i] = RunBatchCommand({"--count", "50", "--cells", "5x5", "--manifest",
                                           In(dir.Path(), std::to_string(i) + ".csv"), out.string()});
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<std::uint64_t> seeds;
    std::vector<std::uint64_t> firsts;
    for (int i = 0; i < runs; ++i) {
        ASSERT_EQ(outcomes[i].ExitCode, 0) << outcomes[i].Err;
        const std::vector<std::string> column = ManifestColumn(In(dir.Path(), std::to_string(i) + ".csv"), 3);
        ASSERT_EQ(column.size(), 50u);
        for (const std::string& seed : column)
            EXPECT_TRUE(seeds.insert(std::stoull(seed)).second) << "seed " << seed << " twice";
        firsts.push_back(std::stoull(column.front()));
    }
    for (int a = 0; a < runs; ++a)
        for (int b = 0; b < runs; ++b)
            if (a != b) {
                EXPECT_GT(firsts[a] - firsts[b], std::uint64_t{1} << 32) << "runs " << a << " and " << b;
            }
}

// --- no threads ---

// A user allowed no more processes: the run says which thread could not start, leaves nothing
// behind and fails. As root, where the limit does not apply, the run goes as user nobody, from a
// copy of the program in the test's own directory: the build may lie where nobody cannot reach
// it (a checkout under /root or in a directory of mode 700). Where nobody cannot run even that
// copy (a temporary directory out of nobody's reach, or mounted noexec), the test is skipped and
// says so.
TEST(ThreadStartTest, AThreadThatCannotStartIsNamed) {
    const test::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string err = In(dir.Path(), "err");
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all);
    const bool asNobody = geteuid() == 0;
    std::string program = TESSARIN_BATCH_PATH;
    if (asNobody) {
        const fs::path copy = dir.Path() / "bin" / "tessarin-batch";
        fs::create_directories(copy.parent_path());
        fs::copy_file(program, copy);
        for (const fs::path& path : {copy.parent_path(), copy})
            fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        program = copy.string();
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (asNobody && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(20);
        if (access(program.c_str(), X_OK) != 0)
            _exit(23);
        const rlimit none{1, 1};
        const int errorFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (setrlimit(RLIMIT_NPROC, &none) != 0 || errorFile < 0 || dup2(errorFile, STDERR_FILENO) < 0)
            _exit(21);
        // The leak check at exit of a sanitizer build needs a thread of its own as well.
        const char* const sanitizer = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
        // The message compared is the English one, whatever the caller's locale.
        setenv("LC_ALL", "C", 1);
        execl(program.c_str(), program.c_str(), "--count", "4", "--jobs", "2", "--cells", "5x5", out.c_str(),
              static_cast<char*>(nullptr));
        const std::string why = std::string("exec ") + program + ": " + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, why.data(), why.size());
        _exit(22);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 23)
        GTEST_SKIP() << (asNobody ? "the user nobody" : "this user") << " cannot run " << program
                     << " (a directory on its way is closed to it, or it is mounted noexec)";
    if (WEXITSTATUS(status) == 0)
        GTEST_SKIP() << "threads start here despite the limit";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "20: no user nobody, 21: no limit, 22: no program\n"
                                      << test::ReadText(err);
    // The run's own message last; fontconfig may have said before it that nobody has no cache.
    const std::string message =
        "tessarin-batch: cannot start worker thread 1 of 2: Resource temporarily unavailable\n";
    const std::string said = test::ReadText(err);
    EXPECT_TRUE(said == message || said.ends_with("\n" + message)) << said;
    EXPECT_TRUE(fs::is_empty(out)) << "files left in " << out;
}

// --- few descriptors ---

struct FewDescriptorsCase {
    const char* Name;
    std::vector<std::string> Arguments;
};

void PrintTo(const FewDescriptorsCase& param, std::ostream* out) {
    *out << param.Name;
}

class FewDescriptorsTest : public testing::TestWithParam<FewDescriptorsCase> {};

// Runs the command in `dir` with `descriptors` descriptors at most: the limit is set in the child
// alone, as this process needs descriptors of its own (the sanitizers' checks among them).
Outcome RunWithDescriptors(const fs::path& dir, rlim_t descriptors,
                           const std::vector<std::string>& arguments) {
    const std::string err = In(dir, "err");
    std::vector<std::string> words{TESSARIN_BATCH_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int errorFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nothing = open("/dev/null", O_WRONLY);
        rlimit limit{};
        if (errorFile < 0 || nothing < 0 || dup2(errorFile, STDERR_FILENO) < 0 ||
            dup2(nothing, STDOUT_FILENO) < 0 || chdir(dir.c_str()) != 0 ||
            getrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(120);
        close(errorFile);
        close(nothing);
        limit.rlim_cur = descriptors;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(121);
        setenv("LC_ALL", "C", 1);
        execv(TESSARIN_BATCH_PATH, argv.data());
        _exit(122);
    }
    Outcome outcome;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the run did not end by itself (status " << status << ")";
        return outcome;
    }
    outcome.ExitCode = WEXITSTATUS(status);
    outcome.Err = test::ReadText(err);
    return outcome;
}

// Eight jobs under limits of 5 to 12 descriptors: a run that cannot have the descriptors it needs
// says so, whatever it was opening (fontconfig's files, a face file, a maze's file, the book),
// and never that memory ran out, which is what cairo answers when it cannot open a face file
// itself. Each limit three times: where a run fails depends on the workers' timing.
TEST_P(FewDescriptorsTest, TheReasonIsTheDescriptors) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors (UBSan opens a pipe to check a "
                    "vptr): under these limits they report failures of their own";
#endif
    for (rlim_t descriptors = 5; descriptors <= 12; ++descriptors)
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::to_string(descriptors) + " descriptors, round " + std::to_string(round));
            const test::TempDir dir;
            fs::create_directory(dir.Path() / "o");
            std::vector<std::string> arguments = GetParam().Arguments;
            for (const char* argument : {"--count", "10", "--jobs", "8", "--answers", "o"})
                arguments.emplace_back(argument);
            const Outcome outcome = RunWithDescriptors(dir.Path(), descriptors, arguments);
            ASSERT_LT(outcome.ExitCode, 120)
                << "120: no files for the output, 121: no limit, 122: no program";
            EXPECT_EQ(outcome.Err.find("out of memory"), std::string::npos) << outcome.Err;
            if (outcome.ExitCode != 0) {
                EXPECT_TRUE(outcome.Err.find("Too many open files") != std::string::npos ||
                            outcome.Err.find("descriptor") != std::string::npos)
                    << outcome.Err;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, FewDescriptorsTest,
                         testing::Values(FewDescriptorsCase{"Svg", {"--format", "svg"}},
                                         FewDescriptorsCase{"Pdf", {"--format", "pdf"}},
                                         FewDescriptorsCase{
                                             "Book",
                                             {"--format", "svg", "--book", "b.pdf", "--title", "迷路 Мир"}}),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- what a killed run left ---

// Temporaries of a run that ended long ago are removed from the manifest's and the book's
// directories as well as from the output directory; a name outside the pattern stays.
TEST(StaleTemporariesTest, GoFromEveryDirectoryTheRunWritesInto) {
    const test::TempDir out, manifests, books;
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string stale = ".m.csv.0badcafe." + std::to_string(ended) + ".tessarin-tmp";
    const std::string notes = ".thesis-notes.tessarin-tmp";
    const timespec longAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 7200, 0}};
    for (const test::TempDir* dir : {&out, &manifests, &books})
        for (const std::string& name : {stale, notes}) {
            std::ofstream(In(dir->Path(), name)) << "x";
            ASSERT_EQ(utimensat(AT_FDCWD, In(dir->Path(), name).c_str(), longAgo, 0), 0);
        }
    const Outcome outcome = RunBatchCommand({"--count", "1", "--manifest", In(manifests.Path(), "m.csv"),
                                             "--book", In(books.Path(), "b.pdf"), out.Str()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    for (const test::TempDir* dir : {&out, &manifests, &books}) {
        const std::vector<std::string> entries = test::DirectoryEntries(dir->Path());
        EXPECT_EQ(std::count(entries.begin(), entries.end(), stale), 0) << dir->Str();
        EXPECT_EQ(std::count(entries.begin(), entries.end(), notes), 1) << dir->Str();
    }
}

} // namespace
} // namespace tessarin
