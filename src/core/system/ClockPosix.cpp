// SPDX-License-Identifier: MIT
#include "system/Clock.h"

#include <ctime>

namespace tessarin {

namespace {

// Seconds and nanoseconds apart: a count of nanoseconds in 64 bits would run out in 2262.
std::timespec ReadUtc() {
    // The zeroed value stays if timespec_get fails, which then reads as the start of 1970.
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return now;
}

} // namespace

LocalTime ReadLocalClock() {
    // One reading gives both the seconds and the milliseconds, so they belong to the same instant.
    const std::timespec now = ReadUtc();
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

std::uint64_t UtcMillisecondsOfDay() {
    const std::timespec now = ReadUtc();
    // The remainder drops the whole days: 90,061 s and 250,000,000 ns leave 3,661 s and 250 ms, so
    // 3,661,250.
    return static_cast<std::uint64_t>(now.tv_sec % 86400) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

std::uint64_t UtcNanoseconds() {
    const std::timespec now = ReadUtc();
    // Both parts are made unsigned first, so a product past 64 bits wraps.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace tessarin
