// The puzzle book's file on its way: written to a new temporary file beside its name and put in
// place by a rename only once it is complete, so a failed or interrupted run leaves no torn PDF
// and an earlier book of that name stays until the new one is whole.
#pragma once

#include "ByteSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin::batch {

class BookFile final : public ByteSink {
public:
    // Creates the temporary in the directory of `path`. Raises EFCreateError(path) when it cannot
    // be made (a missing or protected directory) or when `path` is a directory.
    explicit BookFile(std::string path);
    // Removes the temporary unless the book was put in place.
    ~BookFile() override;
    BookFile(const BookFile&) = delete;
    BookFile& operator=(const BookFile&) = delete;

    // Raises EWriteError(path) when the bytes cannot be written (a full disk, a file size limit).
    void Write(std::span<const std::uint8_t> bytes) override;

    // Writes what is buffered, closes the file and renames it to `path`, replacing a file of that
    // name. Raises EWriteError or EFCreateError(path); the old file then stays as it was.
    void Replace();

    const std::string& Path() const { return FPath; }

private:
    void Flush();

    std::string FPath;
    std::string FTemporary;
    int FDescriptor = -1;
    bool FPlaced = false;
    std::vector<std::uint8_t> FBuffer;
};

} // namespace tessarin::batch
