#include "OutputFile.h"

#include "Exceptions.h"
#include "JpegFile.h"
#include "JpegImage.h"
#include "TempDir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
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
void PrintTo(const CreateCase& c, std::ostream* out) { *out << c.Name; }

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

// Permission bits stop nobody when running as root.
TEST(OutputFileTest, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores permission bits";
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

// A full disk, for real: a tmpfs of 16 KiB, which only root may mount (and only where the
// container allows it). The partial file goes, and the failure names the path.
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
        EXPECT_TRUE(fs::is_empty(disk));
    }
}

// The same without root: a file size limit in a child process makes the writes fail with EFBIG
// (SIGXFSZ ignored). A large write fails at once; a small one stays in the stream's buffer and
// fails when the close flushes it. The child reports by its exit code what it saw.
TEST(OutputFileTest, FileSizeLimitRemovesThePartialFile) {
    for (const std::size_t size : {std::size_t{100}, std::size_t{100000}}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        TempDir dir;
        const std::string path = dir.Str() + "/maze0101000000.jpg";
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{50, 50};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(10);
            int code = 11; // no exception
            try {
                WriteOutputFile(path, SomeBytes(size));
            } catch (const EWriteError& error) {
                code = error.Message() == WriteMessage(path) ? 0 : 12;
            } catch (...) {
                code = 13;
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setrlimit failed, 11: no exception, 12: wrong message, "
                                             "13: wrong exception";
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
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
