// SPDX-License-Identifier: MIT
#include "maze/methods/MazeMethod.h"

#include <algorithm>

namespace tessarin {

// Compares whole names by content and case, row by row, so "Prim" or an empty name matches no row
// and gives nullopt.
std::optional<MazeMethod> MethodNamed(std::string_view name) {
    const auto* row = std::find_if(MazeMethods.begin(), MazeMethods.end(),
                                   [name](const MazeMethodRow& method) { return method.Name == name; });
    return row == MazeMethods.end() ? std::nullopt : std::optional(row->Method);
}

} // namespace tessarin
