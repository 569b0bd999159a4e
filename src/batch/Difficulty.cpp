// SPDX-License-Identifier: MIT
#include "Difficulty.h"

#include <algorithm>

namespace tessarin::batch {

std::optional<Difficulty> DifficultyNamed(std::string_view name) {
    const auto* row = std::find_if(Difficulties.begin(), Difficulties.end(),
                                   [name](const DifficultyRow& level) { return level.Name == name; });
    return row == Difficulties.end() ? std::nullopt : std::optional(row->Level);
}

SolutionRange DifficultyRange(Difficulty level, MazeShape shape) {
    const std::int64_t across = (shape.Width - 1) / 2, down = (shape.Height - 1) / 2;
    const std::int64_t shortest = across + down - 1; // rooms
    // In halves of the shortest, so the bounds stay whole numbers: easy at most 3/2, hard at least 9/2.
    const std::int64_t easyMost = 3 * shortest / 2;
    const std::int64_t hardLeast = (9 * shortest + 1) / 2;
    if (3 * hardLeast > across * down)
        return {};
    // k rooms make a solution of 2k + 1 cells.
    switch (level) {
    case Difficulty::Easy:
        return {0, 2 * easyMost + 1};
    case Difficulty::Medium:
        return {2 * (easyMost + 1) + 1, std::numeric_limits<std::int64_t>::max()};
    case Difficulty::Hard:
        break;
    }
    return {2 * hardLeast + 1, std::numeric_limits<std::int64_t>::max()};
}

void ApplyDifficulty(Difficulty level, bool minGiven, bool maxGiven, BatchOptions& options) {
    options.Method = Difficulties[static_cast<int>(level)].Method;
    const SolutionRange range = DifficultyRange(level, options.Shape);
    if (!minGiven)
        options.MinSolution = range.Lowest;
    if (!maxGiven)
        options.MaxSolution = range.Highest;
}

} // namespace tessarin::batch
