// SPDX-License-Identifier: MIT
// Difficulty by score: bands of ScoreMaze's score that a grid's mazes are kept in, set for each
// grid from a fixed sample of its own mazes, so a level means the same on every grid, shape and
// size, whatever the seed of the run.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/methods/MethodChoice.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace tessarin {

// Scores from `Lowest` to `Highest`, both included.
struct ScoreBand {
    std::int64_t Lowest = 0;
    std::int64_t Highest = std::numeric_limits<std::int64_t>::max();
    bool Contains(std::int64_t score) const { return Lowest <= score && score <= Highest; }
};

// The score (ScoreMaze's, in hundredths) of the maze of `seed` made by the method on the grid in
// hand.
using MazeScorer = std::function<std::int64_t(MethodChoice method, std::uint64_t seed)>;

// The sample a band is set from: CalibrationMazes mazes of seeds CalibrationSeed + i.
inline constexpr int CalibrationMazes = 100;
inline constexpr std::uint64_t CalibrationSeed = 0x7e55a21d1ff1c017ULL;

// The score that `permille` of the sample's mazes by the method reach at most (the sample's
// quantile, taken at the lower of two neighbours).
std::int64_t CalibratedScore(const MazeScorer& scorer, MethodChoice method, int permille);

// The levels' bands, each level with its own method (the texture it is drawn with):
// - easy: the easiest tenth of the easy method's sample, at most its 10th percentile;
// - hard: the hardest twentieth of the hard method's sample, at least its 95th percentile;
// - medium: between the two, exclusive.
// Measured over a few hundred mazes per level (tests/core/DifficultyScoreTest.cpp, the README),
// a hard maze's solution share is over 3 x an easy one's, its decisions at least an easy one's
// and its deepest false branch over 2 x, and from 25 x 25 rooms up no hard solution is as short
// as an easy one.
inline constexpr int EasyPermille = 100;
inline constexpr int HardPermille = 950;
ScoreBand EasyBand(const MazeScorer& scorer, MethodChoice easy);
ScoreBand MediumBand(const MazeScorer& scorer, MethodChoice easy, MethodChoice hard);
ScoreBand HardBand(const MazeScorer& scorer, MethodChoice hard);

// The score of a maze of the square block grid whose solution is `solution` and figures
// `figures`; the false branches measured on the grid as cells. Sets `depth` to the deepest.
std::int64_t ScoreBlockMaze(MazeGrid grid, const std::vector<MazeCell>& solution, const MazeFigures& figures,
                            std::int32_t& depth);

} // namespace tessarin
