// SPDX-License-Identifier: MIT
#include "system/Memory.h"

#include <windows.h>

namespace tessarin {

std::uint64_t PhysicalMemory() {
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless dwLength holds the structure's size before the call.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return status.ullTotalPhys;
}

void KeepFreedMemory() {
    // The process heap keeps freed blocks for reuse as it is.
}

} // namespace tessarin
