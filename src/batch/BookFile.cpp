// SPDX-License-Identifier: MIT
#include "BookFile.h"

namespace tessarin::batch {

namespace {

// Bytes gathered before one write: cairo hands on many small pieces.
constexpr std::size_t BufferSize = 1 << 16;

} // namespace

BookFile::BookFile(const std::string& path)
    : FDirectory(OutputDirectory::OpenParentOf(path, FName)), FFile(FDirectory, FName, path) {
    // A name the user gave: a link there is refused, not replaced.
    FFile.CheckReplaceable(PendingFile::Links::Refuse);
    // Its directory may be another than the mazes': temporaries of runs that died there go too.
    FDirectory.RemoveStaleTemporaries();
    FBuffer.reserve(BufferSize);
}

void BookFile::Write(std::span<const std::uint8_t> bytes) {
    FBuffer.insert(FBuffer.end(), bytes.begin(), bytes.end());
    if (FBuffer.size() >= BufferSize)
        Flush();
}

void BookFile::Flush() {
    FFile.Write(FBuffer);
    FBuffer.clear();
}

void BookFile::Replace() {
    Flush();
    FFile.Replace(PendingFile::Links::Refuse);
}

} // namespace tessarin::batch
