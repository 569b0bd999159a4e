// SPDX-License-Identifier: MIT
// The label face fontconfig chose, kept in the user's cache directory with everything the choice
// depended on (the query, fontconfig's version, the environment that steers it, the state of each
// file it read), so a later run takes the same face without loading fontconfig's configuration.
// An entry is used only while all of that is as recorded; without a cache nothing fails.
// doc/design.md ("The label face and its cache") has the whole key and the places.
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
