// SPDX-License-Identifier: MIT
#include "Difficulty.h"

#include "Messages.h"
#include "maze/MazeDescription.h"
#include "maze/MazeSolution.h"
#include "maze/cells/CellMaze.h"

#include <algorithm>
#include <string>

namespace tessarin::batch {

std::optional<Difficulty> DifficultyNamed(std::string_view name) {
    const auto* row = std::find_if(Difficulties.begin(), Difficulties.end(),
                                   [name](const DifficultyRow& level) { return level.Name == name; });
    return row == Difficulties.end() ? std::nullopt : std::optional(row->Level);
}

namespace {

// A level's range on a grid whose shortest way passes `shortest` rooms, of `rooms` in all;
// `length` turns k rooms into a solution's length in cells.
template <class Length>
SolutionRange RangeOf(Difficulty level, std::int64_t shortest, std::int64_t rooms, Length length) {
    // In halves of the shortest, so the bounds stay whole numbers: easy at most 3/2, hard at least 9/2.
    const std::int64_t easyMost = 3 * shortest / 2;
    const std::int64_t hardLeast = (9 * shortest + 1) / 2;
    if (3 * hardLeast > rooms)
        return {};
    switch (level) {
    case Difficulty::Easy:
        return {0, length(easyMost)};
    case Difficulty::Medium:
        return {length(easyMost + 1), std::numeric_limits<std::int64_t>::max()};
    case Difficulty::Hard:
        break;
    }
    return {length(hardLeast), std::numeric_limits<std::int64_t>::max()};
}

} // namespace

SolutionRange DifficultyRange(Difficulty level, MazeShape shape) {
    const std::int64_t across = (shape.Width - 1) / 2, down = (shape.Height - 1) / 2;
    // k rooms make a solution of 2k + 1 cells.
    return RangeOf(level, across + down - 1, across * down, [](std::int64_t rooms) { return 2 * rooms + 1; });
}

SolutionRange DifficultyRange(Difficulty level, const CellGrid& grid) {
    // Every cell is a room, and the solution's length its cells.
    return RangeOf(level, ShortestCellWay(grid), grid.Cells(), [](std::int64_t rooms) { return rooms; });
}

void ApplyDifficulty(Difficulty level, bool minGiven, bool maxGiven, BatchOptions& options) {
    options.Method = Difficulties[static_cast<int>(level)].Method;
    const SolutionRange range = options.Grid == GridKind::Square
                                    ? DifficultyRange(level, options.Shape)
                                    : DifficultyRange(level, *MakeCellGrid(options.Grid, options.Rooms));
    if (!minGiven)
        options.MinSolution = range.Lowest;
    if (!maxGiven)
        options.MaxSolution = range.Highest;
}

bool RangeIsSet(const BatchOptions& options) {
    return options.MinSolution > 0 || options.MaxSolution < std::numeric_limits<std::int64_t>::max();
}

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

std::string RangeText(const BatchOptions& options) {
    if (options.MaxSolution == std::numeric_limits<std::int64_t>::max())
        return Tr("at least {1}", {std::to_string(options.MinSolution)});
    if (options.MinSolution <= 0)
        return Tr("at most {1}", {std::to_string(options.MaxSolution)});
    return Tr("{1} to {2}", {std::to_string(options.MinSolution), std::to_string(options.MaxSolution)});
}

void CheckSolutionRange(const BatchOptions& options) {
    if (options.MinSolution > options.MaxSolution)
        throw Exception(Tr("the solution range {1} to {2} is empty",
                           {std::to_string(options.MinSolution), std::to_string(options.MaxSolution)}));
    if (options.Grid != GridKind::Square)
        return; // only the square grid's lengths are known
    const SolutionLengths lengths = PossibleSolutionLengths(options.Shape.Width, options.Shape.Height);
    const MazeMethodRow& method = MethodRow(options.Method);
    if (method.Lengths == KnownLengths::AlwaysShortest) {
        if (!InRange(options, lengths.Shortest))
            throw Exception(Tr("no {1} {2} maze has a solution of {3} cells: every solution has {4} cells",
                               {ShapeCaption(options.Shape), method.Name, RangeText(options),
                                std::to_string(lengths.Shortest)}));
        return;
    }
    if (lengths.AnyWithin(options.MinSolution, options.MaxSolution))
        return;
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
