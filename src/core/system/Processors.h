// SPDX-License-Identifier: MIT
// The processors this process may run on (ProcessorsPosix.cpp, ProcessorsWin32.cpp).
#pragma once

namespace tessarin {

// How many processors the calling thread may be scheduled on: its affinity mask (taskset, a
// container's cpuset, `start /affinity`), else the machine's count; at least 1.
unsigned UsableProcessors();

} // namespace tessarin
