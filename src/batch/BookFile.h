// SPDX-License-Identifier: MIT
// The puzzle book's file on its way: streamed into a temporary file beside its name (a
// PendingFile) and put in place by a rename only once it is complete, so a failed or interrupted
// run leaves no torn PDF and an earlier book of that name stays until the new one is whole.
#pragma once

#include "files/ByteSink.h"
#include "files/OutputFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin::batch {

class BookFile final : public ByteSink {
public:
    // Creates the temporary in the directory of `path` and checks that the name may be replaced
    // at the end; removes the stale temporaries of that directory. Raises EFCreateError(path) when the
    // temporary cannot be made (a missing or protected directory) or when `path` is a directory, a device or
    // a link.
    explicit BookFile(const std::string& path);
    BookFile(const BookFile&) = delete;
    BookFile& operator=(const BookFile&) = delete;

    // Raises EWriteError(path) when the bytes cannot be written (a full disk, a file size limit).
    void Write(std::span<const std::uint8_t> bytes) override;

    // Writes what is buffered and renames the file to its name, replacing a file of that name.
    // Raises EWriteError or EFCreateError(path); the old file then stays as it was. Without this
    // call the destructor removes the temporary.
    void Replace();

    // The book's name and the directory it goes into.
    const std::string& Name() const { return FName; }
    const OutputDirectory& Directory() const { return FDirectory; }

private:
    void Flush();

    std::string FName;
    OutputDirectory FDirectory;
    PendingFile FFile;
    std::vector<std::uint8_t> FBuffer;
};

} // namespace tessarin::batch
