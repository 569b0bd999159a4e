#include "OutputFile.h"

#include "Exceptions.h"

#include <cstdio>

namespace tessarin {

void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw EFCreateError(path);

    // Nothing below throws until the file is closed. A short write, a failed flush (the stream's
    // buffer reaching a full disk) and a failed close all count: the partial file goes.
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        throw EWriteError(path);
    }
}

} // namespace tessarin
