// SPDX-License-Identifier: MIT
// The machine's memory (MemoryPosix.cpp, MemoryWin32.cpp).
#pragma once

#include <cstdint>

namespace tessarin {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemory();

// Lets the allocator keep what the threads free for their next file instead of handing it back
// to the system at once. glibc gives the free top of a thread's heap back after every file (a
// system call, and page faults when the next file takes the memory again), which with several
// jobs costs more processor time than the files themselves. Large blocks still go back when
// freed. Does nothing where the allocator has no such setting.
void KeepFreedMemory();

} // namespace tessarin
