// SPDX-License-Identifier: MIT
// Where a writer's bytes go: memory for a single file, a file on its way for a book. A writer
// hands its bytes on in pieces, in order; a sink that fails raises the failure family's exception.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tessarin {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

// Gathers the bytes in memory.
class MemorySink final : public ByteSink {
public:
    void Write(std::span<const std::uint8_t> bytes) override {
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> Bytes;
};

} // namespace tessarin
