// SPDX-License-Identifier: MIT
// Tables indexed by an enum: row i must be the row of the enum's value i.
#pragma once

#include <array>
#include <cstddef>

namespace tessarin {

// Whether every row's `key` is its own index, so table[static_cast<int>(value)] is value's row.
template <class Row, std::size_t Count, class Enum>
constexpr bool FollowsEnumOrder(const std::array<Row, Count>& table, Enum Row::*key) {
    for (std::size_t i = 0; i < Count; ++i)
        if (static_cast<std::size_t>(table[i].*key) != i)
            return false;
    return true;
}

} // namespace tessarin
