// SPDX-License-Identifier: MIT
// A method as the command names it: a row of the method table, and for the growing tree the share
// of steps that take the newest room ("growing-tree:N"), from prim-like (0) to backtracker-like
// (100) textures.
#pragma once

#include "maze/methods/MazeMethod.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

inline constexpr int DefaultGrowingShare = 50;

struct MethodChoice {
    MazeMethod Method = MazeMethod::TopplingPosts;
    int GrowingShare = DefaultGrowingShare; // 0 to 100; read by the growing tree only
    friend bool operator==(MethodChoice, MethodChoice) = default;
};

// "prim", "growing-tree" or "growing-tree:N" with N from 0 to 100 in plain decimal digits.
std::optional<MethodChoice> ParseMethodChoice(std::string_view text);

// The name again: "growing-tree:30", the plain name where the share is the default.
std::string MethodChoiceName(MethodChoice choice);

// Fills the grid with a new maze by the method. Precondition: as MazeMaker's.
void MakeMazeByChoice(MethodChoice choice, MazeGrid grid, RandomSource& random);

} // namespace tessarin
