// SPDX-License-Identifier: MIT
// The figures' tables print each figure as its median with the 10th to the 90th percentile.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tessarin::bench {

// The value at fraction `p` of the sorted values (nearest rank).
inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[rank];
}

// "10.1 (9.5–11.0)": the median and the 10th to 90th percentile, each in `format`.
inline std::string Figure(const std::vector<double>& values, const char* format) {
    char text[96];
    const std::string f = std::string(format) + " (" + format + "–" + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), Percentile(values, 0.5), Percentile(values, 0.1),
                  Percentile(values, 0.9));
    return text;
}

} // namespace tessarin::bench
