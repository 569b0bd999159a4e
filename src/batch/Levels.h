// SPDX-License-Identifier: MIT
// --levels: one book from easy to hard, or in any order, each maze made at its level by the
// rules of --difficulty.
#pragma once

#include "Difficulty.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessarin::batch {

struct LevelCount {
    Difficulty Level = Difficulty::Easy;
    std::uint64_t Count = 0;
};

// "easy:4,medium:3,hard:2": the levels in that order with their counts (1 or more; a level may
// come more than once), their total at most `most`; nullopt for any other text.
std::optional<std::vector<LevelCount>> ParseLevels(std::string_view text, std::uint64_t most);

} // namespace tessarin::batch
