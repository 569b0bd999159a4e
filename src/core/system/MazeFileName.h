// SPDX-License-Identifier: MIT
// A clock reading as the files carry it: the maze's file name and the ISO 8601 date and time.
#pragma once

#include "system/Clock.h"

#include <string>

namespace tessarin {

// "maze" + MMDDhhmmss + ".jpg", two digits each (maze0307210503.jpg).
std::string MazeFileName(const LocalTime& time);

// "2026-12-23T15:30:57": the reading as ISO 8601 local time, without its milliseconds.
std::string IsoDateTime(const LocalTime& time);

} // namespace tessarin
