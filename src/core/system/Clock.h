// SPDX-License-Identifier: MIT
// The machine's clocks, read through the system's own calls (ClockPosix.cpp, ClockWin32.cpp).
#pragma once

#include <cstdint>
#include <functional>

namespace tessarin {

// One reading of the local clock.
struct LocalTime {
    int Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// The machine's local date and time (its time zone and daylight-saving rules), to the millisecond.
LocalTime ReadLocalClock();

// A source of local clock readings: ReadLocalClock, or a fixed one in a test.
using LocalClock = std::function<LocalTime()>;

// Milliseconds since midnight UTC, 0 to 86,399,999.
std::uint64_t UtcMillisecondsOfDay();

// Nanoseconds since 1970 UTC, wrapping round (the command's seed when none is given).
std::uint64_t UtcNanoseconds();

} // namespace tessarin
