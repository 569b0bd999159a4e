// SPDX-License-Identifier: MIT
// The two ways a file for a claim is made (POSIX only): unnamed (O_TMPFILE, linked under its name
// when claimed) and as a named temporary renamed to its name, the way taken where the file system
// has no unnamed files, which a test can force.
#pragma once

#include "files/OutputFile.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tessarin::test {

enum class ClaimWay { Unnamed, NamedTemporary };

inline std::string ClaimWayName(ClaimWay way) {
    return way == ClaimWay::Unnamed ? "Unnamed" : "NamedTemporary";
}

// Files for a claim are made `way` until the end of the scope.
class ScopedClaimWay {
public:
    explicit ScopedClaimWay(ClaimWay way) { AllowUnnamedFiles(way == ClaimWay::Unnamed); }
    ~ScopedClaimWay() { AllowUnnamedFiles(true); }
    ScopedClaimWay(const ScopedClaimWay&) = delete;
    ScopedClaimWay& operator=(const ScopedClaimWay&) = delete;
};

// Whether the file system of `directory` has unnamed files; where it has none, every file for a
// claim is a named temporary there.
inline bool HasUnnamedFiles(const std::filesystem::path& directory) {
    const int descriptor = ::open(directory.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

} // namespace tessarin::test
