// SPDX-License-Identifier: MIT
#include "files/OutputFile.h"

#include "ClaimWay.h"
#include "Exceptions.h"
#include "JpegFile.h"
#include "TempDir.h"
#include "formats/JpegImage.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::ClaimWay;
using test::ReadFileBytes;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes SomeBytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Everything under `root`, files and directories, as relative paths.
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries.push_back(fs::relative(entry.path(), root).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string ReadText(const fs::path& path) {
    const Bytes bytes = ReadFileBytes(path.string());
    return {bytes.begin(), bytes.end()};
}

std::string CreateMessage(const std::string& path) {
    return "ファイル " + path + " を作成できません";
}
std::string WriteMessage(const std::string& path) {
    return "ファイル " + path + " に書き込めません";
}

TEST(OutputFileTest, CreatesTheFileWithExactlyTheBytes) {
    TempDir dir;
    const std::string path = dir.Str() + "/maze0101000000.jpg";
    const Bytes bytes = SomeBytes(100000);
    WriteOutputFile(path, bytes);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(Tree(dir.Path()), std::vector<std::string>{"maze0101000000.jpg"});
}

// A file of the same name is replaced without a question, also when it was longer.
TEST(OutputFileTest, ReplacesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.Str() + "/maze1231235959.jpg";
    WriteText(path, std::string(5000, 'x'));
    const Bytes bytes = SomeBytes(300);
    WriteOutputFile(path, bytes);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

// A relative path is taken against the current directory.
TEST(OutputFileTest, RelativePathLandsInTheCurrentDirectory) {
    TempDir dir;
    const test::ScopedCurrentDir current(dir.Path());
    WriteOutputFile("maze0307210503.jpg", SomeBytes(10));
    EXPECT_EQ(ReadFileBytes((dir.Path() / "maze0307210503.jpg").string()), SomeBytes(10));
}

// Each way a file cannot be created: EFCreateError naming the path exactly as given, and the
// directory tree exactly as before (no file, no directory made on the way).
struct CreateCase {
    const char* Name;
    std::function<void(const fs::path&)> Prepare; // sets the scene inside the test directory
    std::string RelativePath;                     // appended to the directory and "/"
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CreateCase& c, std::ostream* out) {
    *out << c.Name;
}

class CreateFailureTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateFailureTest, RaisesEFCreateErrorAndLeavesNoFile) {
    const CreateCase& c = GetParam();
    TempDir dir;
    if (c.Prepare)
        c.Prepare(dir.Path());
    const std::vector<std::string> before = Tree(dir.Path());
    const std::string path = dir.Str() + "/" + c.RelativePath;
    try {
        WriteOutputFile(path, SomeBytes(1000));
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), CreateMessage(path));
    }
    EXPECT_EQ(Tree(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CreateFailureTest,
    ::testing::Values(CreateCase{"MissingDirectory", nullptr, "missing/maze0101000000.jpg"},
                      CreateCase{"MissingDirectories", nullptr, "a/b/c/maze0101000000.jpg"},
                      CreateCase{"MissingDirectoryWithJapaneseName", nullptr, "出力/maze0101000000.jpg"},
                      CreateCase{"DoubledSeparatorKeptInMessage", nullptr, "missing//maze0101000000.jpg"},
                      CreateCase{"BlankDirectoryName", nullptr, "  /maze0101000000.jpg"},
                      CreateCase{"FileWhereADirectoryShouldBe",
                                 [](const fs::path& d) { WriteText(d / "out", "not a directory"); },
                                 "out/maze0101000000.jpg"},
                      CreateCase{"PathIsADirectory",
                                 [](const fs::path& d) { fs::create_directory(d / "maze0101000000.jpg"); },
                                 "maze0101000000.jpg"},
                      CreateCase{"NameTooLong", nullptr, std::string(300, 'n') + ".jpg"},
                      // Without the check "out" would be created in place of the whole name.
                      CreateCase{"NulByteInTheName", nullptr, std::string("out\0/maze0101000000.jpg", 23)},
                      CreateCase{"PathTooLong", nullptr,
                                 [] {
                                     std::string path;
                                     for (int i = 0; i < 40; ++i)
                                         path += std::string(200, 'd') + "/";
                                     return path + "maze0101000000.jpg";
                                 }()}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

// A file without write permission is refused, also when running as root.
TEST(OutputFileTest, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const fs::path file = dir.Path() / "maze0101000000.jpg";
    WriteText(file, "old");
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_THROW(WriteOutputFile(file.string(), SomeBytes(10)), EFCreateError);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFileBytes(file.string()), (Bytes{'o', 'l', 'd'}));
}

TEST(OutputFileTest, ProtectedDirectoryGetsNoFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores permission bits";
    TempDir dir;
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string path = (locked / "maze0101000000.jpg").string();
    try {
        WriteOutputFile(path, SomeBytes(10));
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), CreateMessage(path));
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(locked));
}

// In a directory the user may not write no temporary can be made: a file of the name that the
// user may write is written in place, keeping its inode, owner and mode, as the straight writer
// did; one with another name as well (a hard link) is refused and left as it was. As root the
// writer runs as nobody, whom the directory's bits do stop (skipped, saying so, where nobody
// cannot reach the test's directory at all: a TMPDIR under a directory closed to others).
TEST(OutputFileTest, AWritableFileInAProtectedDirectoryIsWrittenInPlace) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "with another name" : "a file of its own");
        TempDir dir;
        const bool root = geteuid() == 0;
        const uid_t owner = root ? 65534 : geteuid();
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        const fs::path locked = dir.Path() / "locked";
        fs::create_directory(locked);
        const fs::path file = locked / "maze0101000000.jpg";
        WriteText(file, "an earlier maze");
        if (hardLinked)
            fs::create_hard_link(file, locked / "other-name.jpg");
        ASSERT_EQ(chown(file.c_str(), owner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            if (root && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(10);
            if (access(locked.c_str(), X_OK) != 0)
                _exit(14);
            try {
                WriteOutputFile(file.string(), SomeBytes(3000));
                _exit(0);
            } catch (const EFCreateError& error) {
                _exit(error.Message() == CreateMessage(file.string()) ? 1 : 12);
            } catch (...) {
                _exit(13);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 14)
            GTEST_SKIP() << "the user nobody cannot reach " << locked
                         << " (a directory on its way, such as TMPDIR's, is closed to it)";
        EXPECT_EQ(WEXITSTATUS(status), hardLinked ? 1 : 0) << "0: written, 1: refused, 10: no user nobody, "
                                                              "12: wrong message, 13: wrong exception";
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        if (hardLinked)
            EXPECT_EQ(ReadText(file.string()), "an earlier maze");
        else
            EXPECT_EQ(ReadFileBytes(file.string()), SomeBytes(3000));
        ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
        EXPECT_EQ(Tree(locked).size(), hardLinked ? 2u : 1u) << "no temporary";
    }
}

// A full disk, for real: a tmpfs of 16 KiB, which only root may mount (and only where the
// container allows it). The partial file goes, a file it was to replace stays as it was, and the
// failure names the path.
TEST(OutputFileTest, FullDiskRemovesThePartialFile) {
    TempDir dir;
    const fs::path disk = dir.Path() / "disk";
    fs::create_directory(disk);
    if (mount("tessarin-test", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        const fs::path& Disk;
        ~Unmount() { umount(Disk.c_str()); }
    } unmount{disk};

    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "replacing a file" : "new file");
        const std::string path = (disk / "maze0101000000.jpg").string();
        if (existed)
            WriteText(path, "old");
        try {
            WriteOutputFile(path, SomeBytes(256 * 1024));
            ADD_FAILURE() << "no exception";
        } catch (const EWriteError& error) {
            EXPECT_EQ(error.Message(), WriteMessage(path));
        }
        if (existed) {
            EXPECT_EQ(Tree(disk), std::vector<std::string>{"maze0101000000.jpg"});
            EXPECT_EQ(ReadFileBytes(path), (Bytes{'o', 'l', 'd'}));
        } else {
            EXPECT_TRUE(fs::is_empty(disk));
        }
    }
}

// The same without root: a file size limit in a child process makes the writes fail with EFBIG
// (SIGXFSZ ignored), for a new file and for one that replaces an earlier file, which stays as it
// was. The child reports by its exit code what it saw.
TEST(OutputFileTest, FileSizeLimitRemovesThePartialFile) {
    for (const std::size_t size : {std::size_t{100}, std::size_t{100000}}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        TempDir dir;
        const std::string path = dir.Str() + "/maze0101000000.jpg";
        const std::string kept = dir.Str() + "/maze1231235959.jpg";
        WriteText(kept, "an earlier maze");
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{50, 50};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(10);
            int code = 0;
            for (const std::string& target : {path, kept}) {
                try {
                    WriteOutputFile(target, SomeBytes(size));
                    code = 11; // no exception
                } catch (const EWriteError& error) {
                    if (error.Message() != WriteMessage(target))
                        code = 12;
                } catch (...) {
                    code = 13;
                }
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setrlimit failed, 11: no exception, 12: wrong message, "
                                             "13: wrong exception";
        EXPECT_EQ(Tree(dir.Path()), std::vector<std::string>{"maze1231235959.jpg"});
        EXPECT_EQ(ReadText(kept), "an earlier maze") << "a failed replace keeps the old file";
    }
}

// What can stand at a file's name, and what each writing rule makes of it. The window replaces a
// file or a link (the link itself, never its target) and refuses the rest with EFCreateError; the
// command's claim takes no name where anything stands.
struct Standing {
    const char* Name;
    // Puts the thing at `path`; `outside` is another user's private directory.
    std::function<void(const fs::path& path, const fs::path& outside)> Plant;
    bool Replaced; // by the window's rule
};

void PrintTo(const Standing& standing, std::ostream* out) {
    *out << standing.Name;
}

const Standing ThingsAtTheName[] = {
    {"RegularFile", [](const fs::path& path, const fs::path&) { WriteText(path, "an earlier maze"); }, true},
    {"SymlinkToAPrivateFile",
     [](const fs::path& path, const fs::path& outside) { fs::create_symlink(outside / "private.txt", path); },
     true},
    {"DanglingSymlink",
     [](const fs::path& path, const fs::path& outside) { fs::create_symlink(outside / "new.jpg", path); },
     true},
    {"HardLinkToAnotherFile",
     [](const fs::path& path, const fs::path& outside) {
         fs::create_hard_link(outside / "private.txt", path);
     },
     true},
    {"Fifo", [](const fs::path& path, const fs::path&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
    {"SymlinkToAFifo",
     [](const fs::path& path, const fs::path& outside) {
         ASSERT_EQ(mkfifo((outside / "fifo").c_str(), 0600), 0);
         fs::create_symlink(outside / "fifo", path);
     },
     false},
    {"Directory", [](const fs::path& path, const fs::path&) { fs::create_directory(path); }, false},
    {"SymlinkToADirectory",
     [](const fs::path& path, const fs::path& outside) {
         fs::create_directory(outside / "folder");
         fs::create_directory_symlink(outside / "folder", path);
     },
     false},
    // Read-only for everyone: refused for root as well, whom the permission bits do not stop.
    {"ReadOnlyFile",
     [](const fs::path& path, const fs::path&) {
         WriteText(path, "an earlier maze");
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     false},
};

class StandingTest : public ::testing::TestWithParam<Standing> {
protected:
    void SetUp() override {
        fs::permissions(Outside.Path(), fs::perms::owner_all);
        WriteText(Outside.Path() / "private.txt", "private");
        GetParam().Plant(Dir.Path() / "maze0101000000.jpg", Outside.Path());
        Before = Tree(Dir.Path());
    }
    // Nothing outside the directory was written or made.
    void ExpectOutsideUntouched() {
        EXPECT_EQ(ReadText(Outside.Path() / "private.txt"), "private");
        EXPECT_FALSE(fs::exists(Outside.Path() / "new.jpg"));
    }

    TempDir Dir, Outside;
    std::vector<std::string> Before;
};

TEST_P(StandingTest, TheWindowReplacesAFileOrALinkAndRefusesTheRest) {
    const std::string path = Dir.Str() + "/maze0101000000.jpg";
    if (GetParam().Replaced) {
        WriteOutputFile(path, SomeBytes(1000));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(ReadFileBytes(path), SomeBytes(1000));
        EXPECT_EQ(Tree(Dir.Path()), std::vector<std::string>{"maze0101000000.jpg"});
    } else {
        try {
            WriteOutputFile(path, SomeBytes(1000));
            ADD_FAILURE() << "no exception";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Message(), CreateMessage(path));
        }
        EXPECT_EQ(Tree(Dir.Path()), Before);
    }
    ExpectOutsideUntouched();
}

// Both ways of a file for a claim: a link (unnamed) or a rename (named temporary) that finds
// anything at the name fails and leaves it exactly as it was.
TEST_P(StandingTest, AClaimPassesOverAnythingAtTheName) {
    for (const ClaimWay way : {ClaimWay::Unnamed, ClaimWay::NamedTemporary}) {
        SCOPED_TRACE(test::ClaimWayName(way));
        const test::ScopedClaimWay claimWay(way);
        const OutputDirectory directory = OutputDirectory::Open(Dir.Str());
        PendingFile file(directory, "maze0101000000.jpg", directory.PathOf("maze0101000000.jpg"),
                         PendingFile::Placement::Claim);
        file.Write(SomeBytes(1000));
        file.Close();
        EXPECT_FALSE(file.Claim("maze0101000000.jpg", directory.PathOf("maze0101000000.jpg")));
        EXPECT_TRUE(file.Claim("maze0101000000-2.jpg", directory.PathOf("maze0101000000-2.jpg")));
        EXPECT_EQ(file.DisplayPath(), Dir.Str() + "/maze0101000000-2.jpg");
        EXPECT_EQ(ReadFileBytes(Dir.Str() + "/maze0101000000-2.jpg"), SomeBytes(1000));
        std::vector<std::string> after = Before;
        after.push_back("maze0101000000-2.jpg");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Tree(Dir.Path()), after);
        ExpectOutsideUntouched();
        fs::remove(Dir.Path() / "maze0101000000-2.jpg");
    }
}

INSTANTIATE_TEST_SUITE_P(AtTheName, StandingTest, ::testing::ValuesIn(ThingsAtTheName),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- the two ways of a file for a claim ---

// Runs `body` in a child process and returns its exit code (-1 when it did not exit).
int ExitCodeInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child == -1 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class ClaimWayTest : public testing::TestWithParam<ClaimWay> {
protected:
    // Whether this test's files for a claim are unnamed: asked for, and the file system has them.
    bool Unnamed() const { return GetParam() == ClaimWay::Unnamed && test::HasUnnamedFiles(Dir.Path()); }
    // What the directory shows of one file on its way to maze0101000000.jpg: nothing when it is
    // unnamed, its named temporary otherwise.
    void ExpectPending(const std::vector<std::string>& entries) const {
        if (Unnamed()) {
            EXPECT_EQ(entries, std::vector<std::string>{});
        } else {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_TRUE(entries[0].starts_with(".maze0101000000.jpg.") &&
                        entries[0].ends_with(".tessarin-tmp"))
                << entries[0];
        }
    }

    const test::ScopedClaimWay Way{GetParam()};
    TempDir Dir;
};

// Until it is claimed the file shows in its directory only as a named temporary, and after the
// claim only under its name, with all its bytes; undone, the name is free again and the file
// takes another one.
TEST_P(ClaimWayTest, AFileShowsOnlyUnderTheNameItClaims) {
    const OutputDirectory directory = OutputDirectory::Open(Dir.Str());
    PendingFile file(directory, "maze0101000000.jpg", "new maze", PendingFile::Placement::Claim);
    EXPECT_EQ(file.Unnamed(), Unnamed());
    file.Write(SomeBytes(100000));
    file.Close();
    ExpectPending(Tree(Dir.Path()));
    ASSERT_TRUE(file.Claim("maze0101000000.jpg", directory.PathOf("maze0101000000.jpg")));
    EXPECT_FALSE(file.Unnamed());
    EXPECT_EQ(Tree(Dir.Path()), std::vector<std::string>{"maze0101000000.jpg"});
    EXPECT_EQ(ReadFileBytes(Dir.Str() + "/maze0101000000.jpg"), SomeBytes(100000));

    file.Unclaim();
    const std::vector<std::string> unclaimed = Tree(Dir.Path());
    ASSERT_EQ(unclaimed.size(), 1u);
    EXPECT_TRUE(unclaimed[0].ends_with(".tessarin-tmp")) << unclaimed[0];
    ASSERT_TRUE(file.Claim("maze0101000000-2.jpg", directory.PathOf("maze0101000000-2.jpg")));
    EXPECT_EQ(Tree(Dir.Path()), std::vector<std::string>{"maze0101000000-2.jpg"});
    EXPECT_EQ(ReadFileBytes(Dir.Str() + "/maze0101000000-2.jpg"), SomeBytes(100000));
}

// A file never claimed is gone when it is dropped, and when its process is killed an unnamed one
// is gone as well; only a named temporary stays (for the tidying of a later run).
TEST_P(ClaimWayTest, ADroppedOrKilledFileLeavesOnlyANamedTemporary) {
    const OutputDirectory directory = OutputDirectory::Open(Dir.Str());
    {
        PendingFile dropped(directory, "maze0101000000.jpg", "new maze", PendingFile::Placement::Claim);
        dropped.Write(SomeBytes(1000));
        dropped.Close();
    }
    EXPECT_EQ(Tree(Dir.Path()), std::vector<std::string>{});

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        PendingFile file(directory, "maze0101000000.jpg", "new maze", PendingFile::Placement::Claim);
        file.Write(SomeBytes(100000));
        file.Close();
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ExpectPending(Tree(Dir.Path()));
}

// Past a file size limit the write fails, naming the file as the caller said, and nothing of the
// file stays. The child reports by its exit code what it saw.
TEST_P(ClaimWayTest, AFailedWriteLeavesNothing) {
    const int code = ExitCodeInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{50, 50};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        try {
            const OutputDirectory directory = OutputDirectory::Open(Dir.Str());
            PendingFile file(directory, "maze0101000000.jpg", "new maze", PendingFile::Placement::Claim);
            file.Write(SomeBytes(100000));
            return 11;
        } catch (const EWriteError& error) {
            return error.Message() == WriteMessage("new maze") ? 0 : 12;
        } catch (...) {
            return 13;
        }
    });
    EXPECT_EQ(code, 0) << "10: setrlimit failed, 11: no exception, 12: wrong message, 13: wrong exception";
    EXPECT_EQ(Tree(Dir.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ways, ClaimWayTest, testing::Values(ClaimWay::Unnamed, ClaimWay::NamedTemporary),
                         [](const auto& param) { return test::ClaimWayName(param.param); });

// Unnamed files stay open until they are claimed: with few descriptors allowed, the files past
// half of them are named temporaries, and every file is still made and claimed. In a child with a
// limit of 64 descriptors, 100 files wait at once.
TEST(UnnamedFileTest, FilesPastHalfTheDescriptorsAreNamedTemporaries) {
    TempDir dir;
    if (!test::HasUnnamedFiles(dir.Path()))
        GTEST_SKIP() << "no unnamed files on this file system";
    const int code = ExitCodeInChild([&] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 10;
        try {
            const OutputDirectory directory = OutputDirectory::Open(dir.Str());
            std::vector<PendingFile> files;
            int unnamed = 0;
            for (int i = 0; i < 100; ++i) {
                files.emplace_back(directory, "maze.jpg", "new maze", PendingFile::Placement::Claim);
                files.back().Write(SomeBytes(100));
                files.back().Close();
                unnamed += files.back().Unnamed() ? 1 : 0;
            }
            for (std::size_t i = 0; i < files.size(); ++i)
                if (!files[i].Claim("maze" + std::to_string(i) + ".jpg", "maze"))
                    return 11;
            return unnamed > 0 && unnamed <= 32 ? 0 : 12;
        } catch (...) {
            return 13;
        }
    });
    EXPECT_EQ(code, 0) << "10: setrlimit failed, 11: a claim failed, 12: not half unnamed, "
                          "13: a file could not be made (out of descriptors)";
    EXPECT_EQ(Tree(dir.Path()).size(), 100u);
    EXPECT_EQ(ReadFileBytes(dir.Str() + "/maze99.jpg"), SomeBytes(100));
}

// A file that is never placed leaves nothing behind, and the directory held open is the one
// written into even after it has been moved.
TEST(PendingFileTest, AFileNeverPlacedLeavesNothingAndTheHeldDirectoryFollowsAMove) {
    TempDir dir;
    fs::create_directory(dir.Path() / "out");
    const OutputDirectory directory = OutputDirectory::Open(dir.Str() + "/out");
    {
        PendingFile dropped(directory, "maze0101000000.jpg", "out/maze0101000000.jpg");
        dropped.Write(SomeBytes(10));
    }
    EXPECT_TRUE(fs::is_empty(dir.Path() / "out"));

    fs::rename(dir.Path() / "out", dir.Path() / "moved");
    fs::create_directory(dir.Path() / "out");
    PendingFile file(directory, "maze0101000000.jpg", "out/maze0101000000.jpg");
    file.Write(SomeBytes(10));
    ASSERT_TRUE(file.Claim("maze0101000000.jpg", "out/maze0101000000.jpg"));
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"moved", "moved/maze0101000000.jpg", "out"}));
}

// A process that has ended, and one that lives but is stopped (as a run suspended for hours).
struct Processes {
    pid_t Ended = 0;
    pid_t Stopped = 0;
    Processes() {
        Ended = fork();
        if (Ended == 0)
            _exit(0);
        waitpid(Ended, nullptr, 0);
        Stopped = fork();
        if (Stopped == 0) {
            raise(SIGSTOP);
            _exit(0);
        }
        int status = 0;
        waitpid(Stopped, &status, WUNTRACED);
    }
    ~Processes() {
        kill(Stopped, SIGKILL);
        waitpid(Stopped, nullptr, 0);
    }
};

struct StrayCase {
    const char* Name;
    // The entry's name; "ENDED" and "STOPPED" stand for the process ids.
    std::string Entry;
    bool Removed;
    bool Old = true;        // unchanged for two hours
    bool Directory = false; // a directory of that name instead of a file
};

void PrintTo(const StrayCase& param, std::ostream* out) {
    *out << param.Name;
}

const StrayCase StrayCases[] = {
    {"OfAnEndedRun", ".maze0101000001.jpg.0badcafe.ENDED.tessarin-tmp", true},
    {"OfAnEndedRunButFresh", ".maze0101000001.jpg.0badcafe.ENDED.tessarin-tmp", false, false},
    {"OfAStoppedRun", ".maze0101000001.jpg.0badcafe.STOPPED.tessarin-tmp", false},
    {"SomeonesNotes", ".thesis-chapter-3-notes.tessarin-tmp", false},
    {"NotHexDigits", ".maze0101000001.jpg.0badcafg.ENDED.tessarin-tmp", false},
    {"UpperCaseDigits", ".maze0101000001.jpg.0BADCAFE.ENDED.tessarin-tmp", false},
    {"SevenDigits", ".maze0101000001.jpg.0badcaf.ENDED.tessarin-tmp", false},
    {"NoProcess", ".maze0101000001.jpg.0badcafe.tessarin-tmp", false},
    {"NoName", "..0badcafe.ENDED.tessarin-tmp", false},
    {"ADirectory", ".maze0101000001.jpg.0badcafe.ENDED.tessarin-tmp", false, true, true},
    {"AMaze", "maze0101000002.jpg", false},
};

class StrayTemporaryTest : public testing::TestWithParam<StrayCase> {};

// Only a temporary exactly as this program names them, whose run has ended and which has not
// changed for an hour, is tidied away; the run's own, fresh temporary stays too.
TEST_P(StrayTemporaryTest, OnlyAnOldTemporaryOfAnEndedRunGoes) {
    const Processes processes;
    const StrayCase& stray = GetParam();
    std::string entry = stray.Entry;
    for (const auto& [word, id] :
         {std::pair{"ENDED", processes.Ended}, std::pair{"STOPPED", processes.Stopped}}) {
        if (const auto at = entry.find(word); at != std::string::npos) {
            entry.replace(at, std::string_view(word).size(), std::to_string(id));
        }
    }
    TempDir dir;
    const OutputDirectory directory = OutputDirectory::Open(dir.Str());
    PendingFile own(directory, "maze0101000000.jpg", "maze0101000000.jpg");
    const std::vector<std::string> ownName = Tree(dir.Path());
    ASSERT_EQ(ownName.size(), 1u);
    const fs::path path = dir.Path() / entry;
    if (stray.Directory)
        fs::create_directory(path);
    else
        WriteText(path, "x");
    const timespec longAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 7200, 0}};
    if (stray.Old) {
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), longAgo, 0), 0);
    }
    // The run's own temporary, old as well: its process lives.
    ASSERT_EQ(utimensat(AT_FDCWD, (dir.Path() / ownName[0]).c_str(), longAgo, 0), 0);

    directory.RemoveStaleTemporaries();

    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !stray.Removed) << entry;
    EXPECT_TRUE(fs::exists(dir.Path() / ownName[0]));
}

INSTANTIATE_TEST_SUITE_P(Entries, StrayTemporaryTest, testing::ValuesIn(StrayCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A temporary's name holds the process that made it, so the tidying can tell a live run's.
TEST(PendingFileTest, ATemporaryNamesItsProcess) {
    TempDir dir;
    const OutputDirectory directory = OutputDirectory::Open(dir.Str());
    PendingFile file(directory, "maze0101000000.jpg", "maze0101000000.jpg");
    const std::vector<std::string> names = Tree(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    const std::string ending = "." + std::to_string(getpid()) + ".tessarin-tmp";
    EXPECT_TRUE(names[0].starts_with(".maze0101000000.jpg.")) << names[0];
    EXPECT_TRUE(names[0].ends_with(ending)) << names[0];
    EXPECT_EQ(names[0].size(), std::string(".maze0101000000.jpg.").size() + 8 + ending.size()) << names[0];
}

// An encoder failure comes before the file is touched: no new file, and a file of that name keeps
// its contents. An empty picture makes libjpeg fail.
TEST(SaveFailureTest, EncoderFailureLeavesTheFileSystemUntouched) {
    TempDir dir;
    const Raster empty;
    JpegImage jpeg;
    jpeg.Assign(empty);
    jpeg.SetCompressionQuality(50);

    const std::string fresh = dir.Str() + "/maze0101000000.jpg";
    EXPECT_THROW(jpeg.SaveToFile(fresh), EJPEG);
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    const std::string existing = dir.Str() + "/maze1231235959.jpg";
    WriteText(existing, "an earlier maze");
    EXPECT_THROW(jpeg.SaveToFile(existing), EJPEG);
    EXPECT_EQ(Tree(dir.Path()), std::vector<std::string>{"maze1231235959.jpg"});
    const std::string earlier = "an earlier maze";
    EXPECT_EQ(ReadFileBytes(existing), Bytes(earlier.begin(), earlier.end()));
}

// Saving into a directory that does not exist reports the create failure, not an encoder one.
TEST(SaveFailureTest, MissingDirectoryRaisesEFCreateError) {
    TempDir dir;
    const Raster picture(64, 64);
    JpegImage jpeg;
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(50);
    const std::string path = dir.Str() + "/missing/maze0101000000.jpg";
    try {
        jpeg.SaveToFile(path);
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), CreateMessage(path));
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

} // namespace
} // namespace tessarin
