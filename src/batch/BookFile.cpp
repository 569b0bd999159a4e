#include "BookFile.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::batch {

namespace {

// Bytes gathered before one write: cairo hands on many small pieces.
constexpr std::size_t BufferSize = 1 << 16;

} // namespace

BookFile::BookFile(std::string path) : FPath(std::move(path)) {
    std::error_code error;
    if (FPath.empty() || std::filesystem::is_directory(FPath, error))
        throw EFCreateError(FPath);
    const std::filesystem::path target(FPath);
    const std::string directory = target.has_parent_path() ? target.parent_path().string() + "/" : std::string();
    std::string pattern = directory + "." + target.filename().string() + ".XXXXXX";
    FDescriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (FDescriptor < 0)
        throw EFCreateError(FPath);
    FTemporary = pattern;
    // mkostemp makes the file for its owner alone; a book is made like any other file, as the
    // umask allows. Read before any worker starts.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(FDescriptor, 0666 & ~mask);
    FBuffer.reserve(BufferSize);
}

BookFile::~BookFile() {
    if (FDescriptor >= 0)
        close(FDescriptor);
    if (!FPlaced && !FTemporary.empty())
        unlink(FTemporary.c_str());
}

void BookFile::Write(std::span<const std::uint8_t> bytes) {
    if (FDescriptor < 0)
        throw EWriteError(FPath);
    FBuffer.insert(FBuffer.end(), bytes.begin(), bytes.end());
    if (FBuffer.size() >= BufferSize)
        Flush();
}

void BookFile::Flush() {
    const std::uint8_t* data = FBuffer.data();
    std::size_t left = FBuffer.size();
    while (left > 0) {
        const ssize_t written = ::write(FDescriptor, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(FDescriptor);
            FDescriptor = -1;
            throw EWriteError(FPath);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    FBuffer.clear();
}

void BookFile::Replace() {
    if (FDescriptor < 0)
        throw EWriteError(FPath);
    Flush();
    const int descriptor = FDescriptor;
    FDescriptor = -1;
    if (close(descriptor) != 0)
        throw EWriteError(FPath);
    std::error_code error;
    if (std::filesystem::is_directory(FPath, error) || std::rename(FTemporary.c_str(), FPath.c_str()) != 0)
        throw EFCreateError(FPath);
    FPlaced = true;
}

} // namespace tessarin::batch
