// SPDX-License-Identifier: MIT
// The label face fontconfig chose, kept in the user's cache directory with everything the choice
// depended on, so a later run takes the same face without loading fontconfig's configuration
// (most of a short run's start-up).
//
// An entry holds the query (family, pixel height), fontconfig's version, the environment that
// steers fontconfig (FONTCONFIG_FILE, FONTCONFIG_PATH, FONTCONFIG_SYSROOT, HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, FC_LANG, LANGUAGE, LC_ALL, LC_CTYPE, LANG; on Windows USERPROFILE and
// LOCALAPPDATA too), and the state (device, inode, size, modification and change times, or being
// missing) of every file and directory the choice read:
// the configuration files fontconfig loaded and the directories holding them, the user's
// configuration places (present or not), every font directory fontconfig scanned, and the face's
// own file. It is used only when all of these are as recorded; anything else (a changed or new
// configuration file, a font installed or removed, another locale) looks the face up again and
// keeps the new answer. The cache is $XDG_CACHE_HOME/tessarin/label-faces/, else
// $HOME/.cache/tessarin/label-faces/; on Windows %LOCALAPPDATA%\tessarin\label-faces\, where a
// state is the volume serial number, file index, size, and last write and change times, the
// program's own path is part of the key (fontconfig reads the configuration beside it) and the
// configuration file there is kept present or not (FaceCacheSystem.h has the system's part).
// Without a place, or where it cannot be read or written, the face is looked up every time and
// nothing fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessarin::face_cache {

struct Face {
    std::string File;
    int Index = 0;
};

// The face kept for the query, when every dependency is as it was when it was kept.
std::optional<Face> Read(const std::string& family, int pixelHeight);

// Keeps `face` for the query with the state of `dependencies` (the paths the lookup read) now,
// and of the face's file and the user's configuration places. Never raises: a cache that cannot be
// written is left alone. The entry is written to a temporary and renamed, so a run reading at the
// same time sees the old entry or the new one (the safe writer's temporary and rename).
void Write(const std::string& family, int pixelHeight, const Face& face,
           std::vector<std::string> dependencies);

} // namespace tessarin::face_cache
