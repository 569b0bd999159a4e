// SPDX-License-Identifier: MIT
// What the label-face cache (FaceCache.h) needs from the system: where it lives, what steers
// fontconfig there, and the state of a file (FaceCachePosix.cpp, FaceCacheWin32.cpp).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessarin::face_cache::system {

// The cache's directory (UTF-8), or empty when there is none.
std::string Directory();

// Makes `directory` and the directories above it as needed; false when it is still not there.
bool MakeDirectories(const std::string& directory);

// The whole of the file at `path` (UTF-8), or nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path);

// The environment variables that steer fontconfig on this system besides those it reads
// everywhere (FaceCache.h names them).
std::span<const char* const> MoreSteeringVariables();

// Key lines of this system's own, each ending in a line end: on Windows the program's place,
// from which fontconfig finds its configuration.
std::string SystemKey();

// The state of what stands at `path` (as fontconfig gave it): one line without tabs, "missing"
// when nothing does.
std::string StateOf(const std::string& path);

// The configuration places fontconfig would read if they existed, kept with their state (missing
// or not): none of them shows in the list of files it loaded while it is missing.
std::vector<std::string> ConfigurationPlaces();

// The files the code of FreeType and fontconfig comes from, and what chooses them, as paths for
// StateOf: on Linux the shared libraries and the loader's cache; on Windows the program itself.
std::vector<std::string> LibraryFiles();

} // namespace tessarin::face_cache::system
