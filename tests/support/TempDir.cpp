// SPDX-License-Identifier: MIT
#include "TempDir.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace tessarin::test {

// Gives a test a directory of its own, lists what it left there, and undoes changes to the
// process's surroundings when a scope ends. The constructor draws random names until it creates a
// directory that did not exist, so the destructor deletes only what grew inside its own. When
// ScopedCurrentDir enters a TempDir, declare it after the TempDir, so the process leaves the
// directory before it is removed.
TempDir::TempDir() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        FPath = base / ("tessarin-test-" + std::to_string(device()));
        if (std::filesystem::create_directory(FPath))
            break;
    }
}

TempDir::~TempDir() {
    std::error_code error;
    // A test may have taken write permission away; give it back so everything can go.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    // The iterator enters a directory only when it advances, so the permissions given here arrive
    // in time for it to be read.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FPath, error))
        if (entry.is_directory(error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(FPath, error);
}

std::vector<std::string> TempDir::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The old directory is saved before the change; if the change throws, the process is still where
// it was.
ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& directory)
    : FPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
}

// Nested scopes must end in reverse order, since each restores the directory it found.
ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code error;
    std::filesystem::current_path(FPrevious, error);
}

} // namespace tessarin::test
