#include "OutputFile.h"

#include "Exceptions.h"

#include <cstdio>

namespace tessarin {

void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The file system would see only the text before a NUL byte, another file than the one named.
    if (path.find('\0') != std::string::npos)
        throw EFCreateError(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw EFCreateError(path);

    // Nothing below throws until the file is closed. Unbuffered, the bytes go to the file in one
    // write rather than as whole blocks and a buffered remainder. A short write and a failed
    // close both count: the partial file goes.
    const bool written = std::setvbuf(file, nullptr, _IONBF, 0) == 0 &&
                         (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        throw EWriteError(path);
    }
}

} // namespace tessarin
