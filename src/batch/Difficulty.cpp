// SPDX-License-Identifier: MIT
#include "Difficulty.h"

#include "Messages.h"
#include "maze/MazeDescription.h"
#include "maze/MazeSolution.h"
#include "maze/cells/CellMaze.h"

#include <algorithm>
#include <string>

namespace tessarin::batch {

// The match is exact, so case and spacing count, and a name that is in no row gives nullopt.
std::optional<Difficulty> DifficultyNamed(std::string_view name) {
    const auto* row = std::find_if(Difficulties.begin(), Difficulties.end(),
                                   [name](const DifficultyRow& level) { return level.Name == name; });
    return row == Difficulties.end() ? std::nullopt : std::optional(row->Level);
}

ScoreBand DifficultyBand(Difficulty level, const RunMazes& mazes) {
    // The scorer holds `mazes` by reference and so must not outlive this call.
    const MazeScorer scorer = [&mazes](MethodChoice method, std::uint64_t seed) {
        return mazes.ScoreOf(method, seed);
    };
    // The enum value is the row's index, here and in ApplyDifficulty, so the table's rows must
    // stay in the enum's order.
    const MethodChoice easy{Difficulties[static_cast<int>(Difficulty::Easy)].Method};
    const MethodChoice hard{Difficulties[static_cast<int>(Difficulty::Hard)].Method};
    switch (level) {
    case Difficulty::Easy:
        return EasyBand(scorer, easy);
    case Difficulty::Medium:
        return MediumBand(scorer, easy, hard);
    // Hard leaves the switch for the return below it, which gives every path a value.
    case Difficulty::Hard:
        break;
    }
    return HardBand(scorer, hard);
}

// Integer arithmetic keeps the two decimals exact for values of zero or more: 1234 gives "12.34",
// and 1205 leaves the remainder 5, which gets a leading zero for "12.05".
std::string ScoreText(std::int64_t hundredths) {
    const std::string decimals = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + (decimals.size() == 1 ? ".0" : ".") + decimals;
}

std::string BandText(const ScoreBand& band) {
    // The largest int64 stands for no upper limit. It is tested first, so a band open at both ends
    // reads as "at least" its lowest score.
    if (band.Highest == std::numeric_limits<std::int64_t>::max())
        return Tr("at least {1}", {ScoreText(band.Lowest)});
    if (band.Lowest <= 0)
        return Tr("at most {1}", {ScoreText(band.Highest)});
    return Tr("{1} to {2}", {ScoreText(band.Lowest), ScoreText(band.Highest)});
}

// Overwrites the method and growing share already in `options`. Level is stored as the enum value
// plus one, not as the table's index.
void ApplyDifficulty(Difficulty level, BatchOptions& options) {
    options.Method = Difficulties[static_cast<int>(level)].Method;
    options.GrowingShare = DefaultGrowingShare;
    options.Level = static_cast<int>(level) + 1;
}

// A minimum of zero or less and a maximum of the largest int64 both count as no limit.
bool RangeIsSet(const BatchOptions& options) {
    return options.MinSolution > 0 || options.MaxSolution < std::numeric_limits<std::int64_t>::max();
}

// Both ends belong to the range, so 50 to 50 accepts exactly 50.
bool InRange(const BatchOptions& options, std::int64_t length) {
    return options.MinSolution <= length && length <= options.MaxSolution;
}

namespace {

// "512x512" for a preset's grid, "41x31 cells" for any other.
std::string ShapeCaption(MazeShape shape) {
    if (PresetForShape(shape) != nullptr)
        return MazeShapeCaption(shape);
    return Tr("{1}x{2} cells", {std::to_string(shape.Width), std::to_string(shape.Height)});
}

} // namespace

// Words the limits as BandText does, but as whole cell counts instead of hundredths.
std::string RangeText(const BatchOptions& options) {
    if (options.MaxSolution == std::numeric_limits<std::int64_t>::max())
        return Tr("at least {1}", {std::to_string(options.MinSolution)});
    if (options.MinSolution <= 0)
        return Tr("at most {1}", {std::to_string(options.MaxSolution)});
    return Tr("{1} to {2}", {std::to_string(options.MinSolution), std::to_string(options.MaxSolution)});
}

void CheckSolutionRange(const BatchOptions& options) {
    // Comes before the return for mazes on cells, so a reversed range such as 20 to 10 is refused
    // for them too.
    if (options.MinSolution > options.MaxSolution)
        throw Exception(Tr("the solution range {1} to {2} is empty",
                           {std::to_string(options.MinSolution), std::to_string(options.MaxSolution)}));
    if (MadeOnCells(options))
        return; // only the square block grid's lengths are known
    const SolutionLengths lengths = PossibleSolutionLengths(options.Shape.Width, options.Shape.Height);
    const MazeMethodRow& method = MethodRow(options.Method);
    // With a single possible length, the range has to contain that very number; reaching other
    // lengths of the grid does not help.
    if (method.Lengths == KnownLengths::AlwaysShortest) {
        if (!InRange(options, lengths.Shortest))
            throw Exception(Tr("no {1} {2} maze has a solution of {3} cells: every solution has {4} cells",
                               {ShapeCaption(options.Shape), method.Name, RangeText(options),
                                std::to_string(lengths.Shortest)}));
        return;
    }
    // Lengths advance in steps, so a range can lie between the shortest and longest and still hold
    // none: with lengths 10, 14 and 18, the range 11 to 13 fails.
    if (lengths.AnyWithin(options.MinSolution, options.MaxSolution))
        return;
    // Only the method and the extent of what is known differ from the last message. For methods
    // that are not Exact the grid's lengths can rule a range out, but passing the check does not
    // prove that the method reaches it.
    if (method.Lengths == KnownLengths::Exact)
        throw Exception(
            Tr("no {1} maze has a solution of {2} cells: every solution has {3} + {4}n cells, up to {5}",
               {ShapeCaption(options.Shape), RangeText(options), std::to_string(lengths.Shortest),
                std::to_string(SolutionLengths::Step), std::to_string(lengths.Longest)}));
    throw Exception(
        Tr("no {1} {2} maze has a solution of {3} cells: on this grid every solution has {4} + {5}n "
           "cells, up to {6} (only the toppling posts' range is known exactly)",
           {ShapeCaption(options.Shape), method.Name, RangeText(options), std::to_string(lengths.Shortest),
            std::to_string(SolutionLengths::Step), std::to_string(lengths.Longest)}));
}

} // namespace tessarin::batch
