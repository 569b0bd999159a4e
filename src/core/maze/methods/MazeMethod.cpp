// SPDX-License-Identifier: MIT
#include "maze/methods/MazeMethod.h"

#include <algorithm>

namespace tessarin {

// Compares whole names, case-sensitively, row by row; the result points into the constant
// MazeMethods table, so callers must not free it.
const MazeMethodRow* MethodNamed(std::string_view name) {
    const auto* row = std::find_if(MazeMethods.begin(), MazeMethods.end(),
                                   [name](const MazeMethodRow& method) { return method.Name == name; });
    return row == MazeMethods.end() ? nullptr : row;
}

} // namespace tessarin
