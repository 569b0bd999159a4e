// SPDX-License-Identifier: MIT
#include "system/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

namespace {

// A thread allowed one processor counts one, whatever the machine has: the default number of
// jobs follows taskset and cpusets instead of starting a worker for every core of the machine.
TEST(ProcessorsTest, FollowTheAffinityMask) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(tessarin::UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&all)));

    unsigned counted = 0;
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            counted = tessarin::UsableProcessors();
    });
    pinned.join();
    EXPECT_EQ(counted, 1u);
}

} // namespace
