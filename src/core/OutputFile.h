// Writing a finished file: created or replaced, every write and the close checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessarin {

// Creates `path` (an existing file is truncated and replaced; a missing directory is never
// created) and writes `bytes`. Raises EFCreateError when the file cannot be created, and
// EWriteError after removing the partial file when a write or the close fails.
void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace tessarin
