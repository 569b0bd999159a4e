// SPDX-License-Identifier: MIT
// Windows: GetLocalTime for the local clock, GetSystemTime for the UTC one.
#include "system/Clock.h"

#include <windows.h>

namespace tessarin {

LocalTime ReadLocalClock() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {local.wYear,   local.wMonth,  local.wDay,         local.wHour,
            local.wMinute, local.wSecond, local.wMilliseconds};
}

std::uint64_t UtcMillisecondsOfDay() {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return ((static_cast<std::uint64_t>(utc.wHour) * 60 + utc.wMinute) * 60 + utc.wSecond) * 1000 +
           utc.wMilliseconds;
}

std::uint64_t UtcNanoseconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    // 100-nanosecond steps since 1601; 1970 is 11,644,473,600 seconds later.
    const std::uint64_t steps = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (steps - 116444736000000000u) * 100u;
}

} // namespace tessarin
