// SPDX-License-Identifier: MIT
#include "system/MazeFileName.h"

#include <cstdio>

namespace tessarin {

// Both functions print the clock fields into a local buffer, zero-padded to fixed widths, so text
// order follows time order; the file name leaves out the year, so there this holds within one
// year.
std::string MazeFileName(const LocalTime& time) {
    char name[32];
    std::snprintf(name, sizeof name, "maze%02d%02d%02d%02d%02d.jpg", time.Month, time.Day, time.Hour,
                  time.Minute, time.Second);
    return name;
}

std::string IsoDateTime(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.Year, time.Month, time.Day,
                  time.Hour, time.Minute, time.Second);
    return text;
}

} // namespace tessarin
