// SPDX-License-Identifier: MIT
// The safe writer on Windows: the window's replace, the command's claim, what each refuses, the
// names in UTF-8, the paths with "\", and what a held directory and a failure leave behind.
#include "Exceptions.h"
#include "TempDir.h"
#include "files/OutputFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace tessarin {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Utf8(const std::string& text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

struct OutputFileWin32Test : ::testing::Test {
    test::TempDir Dir;
    std::string DirText = Text(Dir.Path());
    std::string PathOf(const std::string& name) const { return DirText + "\\" + name; }
};

TEST(OutputPathWin32Test, TheSeparatorIsABackslash) {
    EXPECT_EQ(OutputPath("C:\\out", "maze.jpg"), "C:\\out\\maze.jpg");
    EXPECT_EQ(OutputPath("", "maze.jpg"), "maze.jpg");
    EXPECT_EQ(OutputPath("out/", "maze.jpg"), "out/\\maze.jpg"); // as typed, nothing removed
}

TEST(OutputPathWin32Test, BothSlashesSeparateAndADrivesRootKeepsItsBackslash) {
    EXPECT_EQ(DirectoryTextOf("C:\\maze.jpg"), "C:\\");
    EXPECT_EQ(DirectoryTextOf("out\\maze.jpg"), "out");
    EXPECT_EQ(DirectoryTextOf("out/sub\\maze.jpg"), "out/sub");
    EXPECT_EQ(DirectoryTextOf("a\\b/maze.jpg"), "a\\b");
    EXPECT_EQ(DirectoryTextOf("maze.jpg"), "");
    EXPECT_EQ(DirectoryTextOf("\\maze.jpg"), "\\");
}

TEST_F(OutputFileWin32Test, ReplaceWritesANewFileAndReplacesAnOldOneLeavingNoTemporary) {
    WriteOutputFile(PathOf("maze.jpg"), Bytes("first"));
    WriteOutputFile(PathOf("maze.jpg"), Bytes("second"));
    EXPECT_EQ(ReadAll(Dir.Path() / "maze.jpg"), "second");
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), std::vector<std::string>{"maze.jpg"});
    const DWORD attributes = GetFileAttributesW((Dir.Path() / "maze.jpg").wstring().c_str());
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << "the temporary's hidden mark stayed";
}

TEST_F(OutputFileWin32Test, ATemporaryIsHiddenWhileItIsWritten) {
    const OutputDirectory directory = OutputDirectory::Open(DirText);
    PendingFile file(directory, "maze.jpg", PathOf("maze.jpg"));
    file.Write(std::string_view("part"));
    const std::vector<std::string> entries = test::DirectoryEntries(Dir.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(GetFileAttributesW((Dir.Path() / entries[0]).wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(OutputFileWin32Test, NamesAreUtf8) {
    const std::string name = "迷路 ü.jpg";
    WriteOutputFile(DirText + "\\" + name, Bytes("maze"));
    EXPECT_EQ(ReadAll(Dir.Path() / Utf8(name)), "maze");
    const fs::path below = Dir.Path() / Utf8("出力");
    fs::create_directory(below);
    WriteOutputFile(Text(below) + "\\maze.jpg", Bytes("maze"));
    EXPECT_TRUE(fs::is_regular_file(below / "maze.jpg"));
}

// A read-only file and a directory at the name refuse the window's save; the old file is kept.
TEST_F(OutputFileWin32Test, ReplaceRefusesAReadOnlyFileAndADirectory) {
    const fs::path readOnly = Dir.Path() / "kept.jpg";
    std::ofstream(readOnly) << "old";
    ASSERT_TRUE(SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(WriteOutputFile(PathOf("kept.jpg"), Bytes("new")), EFCreateError);
    SetFileAttributesW(readOnly.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(readOnly), "old");

    fs::create_directory(Dir.Path() / "folder.jpg");
    EXPECT_THROW(WriteOutputFile(PathOf("folder.jpg"), Bytes("new")), EFCreateError);
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), (std::vector<std::string>{"folder.jpg", "kept.jpg"}));
}

// The names Windows keeps for devices are not files to write a picture to.
TEST_F(OutputFileWin32Test, DeviceNamesAreRefused) {
    for (const char* name : {"NUL", "con.jpg", "Com1.jpg", "LPT9", "aux .txt"})
        EXPECT_THROW(WriteOutputFile(PathOf(name), Bytes("x")), EFCreateError) << name;
    EXPECT_NO_THROW(WriteOutputFile(PathOf("COM10.jpg"), Bytes("x")));
    EXPECT_NO_THROW(WriteOutputFile(PathOf("console.jpg"), Bytes("x")));
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), (std::vector<std::string>{"COM10.jpg", "console.jpg"}));
}

TEST_F(OutputFileWin32Test, AMissingDirectoryRaisesEFCreateErrorWithThePath) {
    try {
        WriteOutputFile(PathOf("missing\\maze.jpg"), Bytes("x"));
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_NE(error.Message().find(PathOf("missing\\maze.jpg")), std::string::npos) << error.Message();
        EXPECT_FALSE(error.Reason().empty());
    }
}

// The command's rule: a name that is taken, by a file or a directory, is left as it is and the
// file may claim another.
TEST_F(OutputFileWin32Test, ClaimNeverReplaces) {
    std::ofstream(Dir.Path() / "a.jpg") << "old";
    fs::create_directory(Dir.Path() / "b.jpg");
    const OutputDirectory directory = OutputDirectory::Open(DirText);
    PendingFile file(directory, "a.jpg", PathOf("a.jpg"));
    file.Write(std::string_view("new"));
    EXPECT_FALSE(file.Claim("a.jpg", PathOf("a.jpg")));
    EXPECT_FALSE(file.Claim("b.jpg", PathOf("b.jpg")));
    EXPECT_TRUE(file.Claim("c.jpg", PathOf("c.jpg")));
    EXPECT_EQ(file.DisplayPath(), PathOf("c.jpg"));
    EXPECT_EQ(ReadAll(Dir.Path() / "a.jpg"), "old");
    EXPECT_EQ(ReadAll(Dir.Path() / "c.jpg"), "new");
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(OutputFileWin32Test, UnclaimGivesTheNameBackAndRemovePlacedTakesOnlyItsOwnFile) {
    const OutputDirectory directory = OutputDirectory::Open(DirText);
    PendingFile file(directory, "a.jpg", PathOf("a.jpg"));
    file.Write(std::string_view("mine"));
    ASSERT_TRUE(file.Claim("a.jpg", PathOf("a.jpg")));
    file.Unclaim();
    EXPECT_FALSE(fs::exists(Dir.Path() / "a.jpg"));
    ASSERT_TRUE(file.Claim("b.jpg", PathOf("b.jpg")));
    EXPECT_EQ(ReadAll(Dir.Path() / "b.jpg"), "mine");

    // Someone else's file at the name now (ours moved away, so its identity stays taken): not ours
    // to remove.
    fs::rename(Dir.Path() / "b.jpg", Dir.Path() / "moved.jpg");
    std::ofstream(Dir.Path() / "b.jpg") << "theirs";
    directory.RemovePlaced("b.jpg", file);
    EXPECT_EQ(ReadAll(Dir.Path() / "b.jpg"), "theirs");
    fs::remove(Dir.Path() / "moved.jpg");

    PendingFile other(directory, "c.jpg", PathOf("c.jpg"));
    ASSERT_TRUE(other.Claim("c.jpg", PathOf("c.jpg")));
    directory.RemovePlaced("c.jpg", other);
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), std::vector<std::string>{"b.jpg"});
}

TEST_F(OutputFileWin32Test, AFileThatIsNeverPlacedLeavesNothing) {
    const OutputDirectory directory = OutputDirectory::Open(DirText);
    {
        PendingFile file(directory, "maze.jpg", PathOf("maze.jpg"));
        file.Write(std::string_view("part"));
    }
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), std::vector<std::string>{});
}

// The manifest's way: placed while open, written on, cut back, closed.
TEST_F(OutputFileWin32Test, AFileReplacedWhileOpenTakesMoreWritesAndATruncate) {
    std::ofstream(Dir.Path() / "figures.csv") << "old";
    const OutputDirectory directory = OutputDirectory::Open(DirText);
    PendingFile file(directory, "figures.csv", PathOf("figures.csv"));
    file.Write(std::string_view("head\n"));
    file.ReplaceKeepOpen();
    file.Write(std::string_view("row 1\nrow"));
    file.Truncate(11);
    file.Write(std::string_view("\n"));
    file.Close();
    EXPECT_EQ(ReadAll(Dir.Path() / "figures.csv"), "head\nrow 1\n\n");
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), std::vector<std::string>{"figures.csv"});
}

// Temporaries of ended processes an hour old go; a running process's, a fresh one and other
// files stay.
TEST_F(OutputFileWin32Test, OnlyOldTemporariesOfEndedProcessesAreTidiedAway) {
    const OutputDirectory directory = OutputDirectory::Open(DirText);
    const std::string running = std::to_string(GetCurrentProcessId());
    // Windows' process ids are multiples of four: 2147483645 is no process's.
    const std::vector<std::string> names{
        ".maze.jpg.0123abcd.2147483645.tessarin-tmp", ".maze.jpg.89abcdef.2147483645.tessarin-tmp",
        ".maze.jpg.0123abcd." + running + ".tessarin-tmp", "maze.jpg", ".other"};
    for (const std::string& name : names)
        std::ofstream(Dir.Path() / name) << "x";
    // All but the second are two hours old.
    for (const std::size_t old : {0u, 2u, 3u, 4u}) {
        const HANDLE file = CreateFileW((Dir.Path() / names[old]).wstring().c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER ticks{};
        ticks.LowPart = now.dwLowDateTime;
        ticks.HighPart = now.dwHighDateTime;
        ticks.QuadPart -= 2ull * 3600 * 10000000;
        const FILETIME earlier{ticks.LowPart, ticks.HighPart};
        ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &earlier));
        CloseHandle(file);
    }

    directory.RemoveStaleTemporaries();
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()),
              (std::vector<std::string>{".maze.jpg.0123abcd." + running + ".tessarin-tmp",
                                        ".maze.jpg.89abcdef.2147483645.tessarin-tmp", ".other", "maze.jpg"}));
}

TEST_F(OutputFileWin32Test, ADirectoryIsTheSameThroughAnyTextForIt) {
    const OutputDirectory one = OutputDirectory::Open(DirText);
    const OutputDirectory other = OutputDirectory::Open(DirText + "\\.");
    fs::create_directory(Dir.Path() / "sub");
    const OutputDirectory sub = OutputDirectory::Open(DirText + "/sub");
    EXPECT_TRUE(one.SameAs(other));
    EXPECT_FALSE(one.SameAs(sub));
    EXPECT_EQ(sub.PathOf("maze.jpg"), DirText + "/sub\\maze.jpg");
}

// The window's save in a folder where this user may not add a file: a plain file of the name that
// the user may write is written in place; anything else is refused and left as it was, and no
// file is made. The folder is made by tests/windows/InPlace.sh, which runs this test as a user the
// folder refuses (TESSARIN_PROTECTED_FOLDER names it) and checks the file's owner and mode after.
TEST(OutputFileWin32InPlaceTest, AWritableFileInAProtectedFolderIsWrittenInPlaceAndNothingElse) {
    const char* folder = std::getenv("TESSARIN_PROTECTED_FOLDER");
    if (folder == nullptr)
        GTEST_SKIP() << "runs from tests/windows/InPlace.sh, as a user the folder refuses";
    const fs::path place = Utf8(folder);
    WriteOutputFile(std::string(folder) + "\\mine.jpg", Bytes("new maze"));
    EXPECT_EQ(ReadAll(place / "mine.jpg"), "new maze");
    WriteOutputFile(std::string(folder) + "\\mine.jpg", Bytes("short"));
    EXPECT_EQ(ReadAll(place / "mine.jpg"), "short") << "a shorter save leaves nothing of the longer one";

    struct Refused {
        const char* Name;
        const char* Why;
    };
    for (const Refused& refused :
         {Refused{"theirs.jpg", "a file this user may not write"},
          Refused{"read-only.jpg", "a read-only file"}, Refused{"linked.jpg", "a file with a second name"},
          Refused{"folder.jpg", "a folder"}, Refused{"new.jpg", "no file at all"}}) {
        const bool existed = fs::exists(place / refused.Name);
        const std::string before =
            existed && !fs::is_directory(place / refused.Name) ? ReadAll(place / refused.Name) : "";
        EXPECT_THROW(WriteOutputFile(std::string(folder) + "\\" + refused.Name, Bytes("new maze")),
                     EFCreateError)
            << refused.Why;
        EXPECT_EQ(fs::exists(place / refused.Name), existed) << refused.Why;
        if (existed && !fs::is_directory(place / refused.Name)) {
            EXPECT_EQ(ReadAll(place / refused.Name), before) << refused.Why;
        }
    }
}

} // namespace
} // namespace tessarin
