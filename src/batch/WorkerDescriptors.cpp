// SPDX-License-Identifier: MIT
#include "WorkerDescriptors.h"

#include <algorithm>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#endif

namespace tessarin::batch {

// Compares the descriptors already open with the process's soft limit and divides what is left
// among workers. No value comes back when the limit is unreadable, infinite or above 1048576,
// which also bounds the loop that probes descriptors one by one.
std::optional<DescriptorUse> DescriptorsNow() {
#ifdef _WIN32
    return std::nullopt;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > (1u << 20))
        return std::nullopt;
    DescriptorUse use;
    use.Limit = static_cast<long>(limit.rlim_cur);
    // Linux lists them; elsewhere each possible descriptor is asked.
    if (DIR* const listing = opendir("/proc/self/fd")) {
        while (const dirent* const entry = readdir(listing))
            if (entry->d_name[0] != '.')
                ++use.Open;
        closedir(listing);
        --use.Open; // the listing's own
        return use;
    }
    for (long descriptor = 0; descriptor < use.Limit; ++descriptor)
        if (fcntl(static_cast<int>(descriptor), F_GETFD) != -1)
            ++use.Open;
    return use;
#endif
}

std::size_t WorkersThatFit(std::size_t jobs, int perWorker, const DescriptorUse& use) {
    // With a limit of 20 and 11 open, 7 are left, enough for 2 workers of 3 each. The result may
    // be negative, so it is tested before the unsigned cast.
    const long free = use.Limit - use.Open - PassingDescriptors;
    if (free < perWorker)
        return 0;
    return std::min(jobs, static_cast<std::size_t>(free / perWorker));
}

} // namespace tessarin::batch
