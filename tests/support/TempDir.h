// SPDX-License-Identifier: MIT
// A directory of its own for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessarin::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string Str() const { return FPath.string(); }
    // The names of the regular files directly inside, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::filesystem::path FPath;
};

// Every name directly inside `directory`, hidden ones and directories included, sorted.
std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory);

// Makes `directory` the process's current directory until the end of the scope.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& directory);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::filesystem::path FPrevious;
};

} // namespace tessarin::test
