// SPDX-License-Identifier: MIT
// A ByteSink into a PendingFile: small pieces gathered into one write, large ones written as they
// come. Flush before the file is closed or placed; the destructor drops what is still gathered.
#pragma once

#include "files/ByteSink.h"
#include "files/OutputFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessarin {

class FileSink final : public ByteSink {
public:
    // Bytes gathered before one write.
    static constexpr std::size_t BufferSize = 1 << 16;

    // `file` must outlive the sink.
    explicit FileSink(PendingFile& file) : FFile(file) {}

    // Raises what PendingFile::Write raises (EWriteError).
    void Write(std::span<const std::uint8_t> bytes) override {
        if (FBuffer.size() + bytes.size() > BufferSize)
            Flush();
        if (bytes.size() >= BufferSize)
            FFile.Write(bytes);
        else
            FBuffer.insert(FBuffer.end(), bytes.begin(), bytes.end());
    }

    void Flush() {
        if (FBuffer.empty())
            return;
        FFile.Write(FBuffer);
        FBuffer.clear();
    }

private:
    PendingFile& FFile;
    std::vector<std::uint8_t> FBuffer;
};

} // namespace tessarin
