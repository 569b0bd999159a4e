// SPDX-License-Identifier: MIT
// The machine's memory (MemoryPosix.cpp, MemoryWin32.cpp).
#pragma once

#include <cstdint>

namespace tessarin {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemory();

} // namespace tessarin
