// SPDX-License-Identifier: MIT
#include "system/Processors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace tessarin {

unsigned UsableProcessors() {
#ifdef CPU_COUNT
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // Pid 0 means the calling thread. A failed call or an empty mask falls through to the
    // machine's count.
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return static_cast<unsigned>(CPU_COUNT(&mask));
#endif
    // hardware_concurrency returns 0 when the count is unknown.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace tessarin
