// SPDX-License-Identifier: MIT
// --difficulty: a method, and on grids large enough a solution range, for easy, medium and hard
// mazes. Ranges are set in multiples of the grid's shortest possible solution (in rooms): easy
// (prim, whose solutions stay within about 1.3 of it at every size) at most 1.5 of it, medium
// (wilson) more than that, hard (backtracker) at least 4.5, so every hard maze's solution passes
// at least three times the rooms of any easy one. A grid gets the ranges only where 4.5 of its
// shortest is at most a third of its rooms (the 512 preset and larger); smaller grids have no
// room for such a spread and get the method alone.
#pragma once

#include "BatchRun.h"
#include "EnumTable.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace tessarin::batch {

enum class Difficulty { Easy, Medium, Hard };

struct DifficultyRow {
    Difficulty Level;
    const char* Name; // "easy", as --difficulty takes it
    MazeMethod Method;
    const char* Note; // what --help says of its range, after the method's name
};

inline constexpr std::array<DifficultyRow, 3> Difficulties{{
    {Difficulty::Easy, "easy", MazeMethod::Prim, "solution at most 1.5 times the shortest possible"},
    {Difficulty::Medium, "medium", MazeMethod::Wilson, "longer than that"},
    {Difficulty::Hard, "hard", MazeMethod::Backtracker,
     "at least 4.5 times the shortest, so at least three times an easy one's"},
}};

static_assert(FollowsEnumOrder(Difficulties, &DifficultyRow::Level), "Difficulties in Difficulty's order");

// The level named `name` ("hard"), or nullopt.
std::optional<Difficulty> DifficultyNamed(std::string_view name);

// The solution range (in cells) of a difficulty on a grid: lowest and highest; 0 and the largest
// number where the grid has no range for it.
struct SolutionRange {
    std::int64_t Lowest = 0;
    std::int64_t Highest = std::numeric_limits<std::int64_t>::max();
};
SolutionRange DifficultyRange(Difficulty level, MazeShape shape);

// Sets options.Method and, unless given (minGiven, maxGiven), the bounds of the solution range.
// Precondition: options.Shape is set.
void ApplyDifficulty(Difficulty level, bool minGiven, bool maxGiven, BatchOptions& options);

} // namespace tessarin::batch
