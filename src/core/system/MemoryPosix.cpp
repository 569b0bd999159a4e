// SPDX-License-Identifier: MIT
#include "system/Memory.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessarin {

std::uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // A heap's free top goes back only past 64 MiB. Setting it also fixes the size from which
    // blocks are mapped apart (and unmapped when freed) at glibc's 128 KiB, which glibc would
    // otherwise raise as large blocks come and go.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

} // namespace tessarin
