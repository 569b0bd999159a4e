// SPDX-License-Identifier: MIT
// The solution range (its checks and messages) and --difficulty: for easy, medium and hard mazes
// a method (the texture) and a band of the difficulty score (maze/DifficultyScore.h), set from a
// fixed sample of the run's own grid, shape and recipe (README, "Maze methods and difficulty").
#pragma once

#include "BatchRun.h"
#include "EnumTable.h"
#include "RunMazes.h"
#include "maze/DifficultyScore.h"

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
    {Difficulty::Easy, "easy", MazeMethod::Prim, "the easiest tenth of its mazes by score"},
    {Difficulty::Medium, "medium", MazeMethod::Wilson, "scores between easy and hard"},
    {Difficulty::Hard, "hard", MazeMethod::Backtracker, "the hardest twentieth of its mazes by score"},
}};

static_assert(FollowsEnumOrder(Difficulties, &DifficultyRow::Level), "Difficulties in Difficulty's order");

// The level named `name` ("hard"), or nullopt.
std::optional<Difficulty> DifficultyNamed(std::string_view name);

// The band of scores a level keeps on the run's grid: easy the lowest tenth of the easy method's
// sample, hard the highest twentieth of the hard method's, medium between (EasyBand, HardBand).
ScoreBand DifficultyBand(Difficulty level, const RunMazes& mazes);

// A score in hundredths as it is written: "12.34"; a band as messages give it: "at least 12.34".
std::string ScoreText(std::int64_t hundredths);
std::string BandText(const ScoreBand& band);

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

// Sets options.Method (the growing tree's share back to its default) and options.Level (1 to 3).
void ApplyDifficulty(Difficulty level, BatchOptions& options);

} // namespace tessarin::batch
