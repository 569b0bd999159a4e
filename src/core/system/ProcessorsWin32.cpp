// SPDX-License-Identifier: MIT
#include "system/Processors.h"

#include <algorithm>
#include <bit>
#include <thread>
#include <windows.h>

namespace tessarin {

unsigned UsableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // The mask covers the process's processor group, which is all of a machine of up to 64.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace tessarin
