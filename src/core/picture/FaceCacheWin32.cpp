// SPDX-License-Identifier: MIT
// Windows keeps no label faces: the face is looked up every time, as FaceCache.h allows where
// the cache cannot be used. (The entries' states are POSIX's device, inode and times, and the
// places it reads are the XDG directories.)
#include "picture/FaceCache.h"

namespace tessarin::face_cache {

std::optional<Face> Read(const std::string&, int) {
    return std::nullopt;
}

void Write(const std::string&, int, const Face&, std::vector<std::string>) {}

} // namespace tessarin::face_cache
