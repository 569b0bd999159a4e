// SPDX-License-Identifier: MIT
// The solution range (its checks and messages) and --difficulty: a method and, on grids from the
// 512 preset's size up, a solution range for easy, medium and hard mazes (doc/design.md).
#pragma once

#include "BatchRun.h"
#include "EnumTable.h"

#include <array>
#include <limits>
#include <optional>
#include <string>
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
// The same on a grid of cells, in multiples of its shortest way from the entrance to the exit.
SolutionRange DifficultyRange(Difficulty level, const CellGrid& grid);

// Whether the options set a solution range, and whether a length lies in it.
bool RangeIsSet(const BatchOptions& options);
bool InRange(const BatchOptions& options, std::int64_t length);

// "121 to 401", "at least 121", "at most 401" (cells), for messages.
std::string RangeText(const BatchOptions& options);

// Raises an Exception when no maze of the options' shape and method can have a solution length in
// the range (an empty range included; on another grid than the square one, only that), so a run that could
// never finish is refused before it starts. Every method's lengths lie in the grid's series; the toppling
// posts make every length of it and the binary tree only the shortest; for the others a range inside the
// series may still find none.
void CheckSolutionRange(const BatchOptions& options);

// Sets options.Method and, unless given (minGiven, maxGiven), the bounds of the solution range.
// Precondition: options.Shape (or on another grid options.Grid and Rooms) is set.
void ApplyDifficulty(Difficulty level, bool minGiven, bool maxGiven, BatchOptions& options);

} // namespace tessarin::batch
