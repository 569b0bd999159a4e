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

    // Nothing below throws until the file is closed. A short write and a failed close (the
    // stream's buffered remainder meeting a full disk) both count: the partial file goes.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        throw EWriteError(path);
    }
}

} // namespace tessarin
