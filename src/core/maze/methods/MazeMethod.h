// SPDX-License-Identifier: MIT
// The ways of filling a grid with a maze: one row each, with the name the command line uses and
// the unit that makes it. Every method makes a perfect maze on the same grid as MakeMaze (rooms
// at odd coordinates, the frame, the entrance (1, 0) and the exit (W - 2, H - 1)) and draws only
// from the random source it is given, so one seed and method make one maze everywhere.
#pragma once

#include "EnumTable.h"
#include "maze/MazeGrid.h"
#include "maze/Random.h"

#include <array>
#include <optional>
#include <string_view>

namespace tessarin {

enum class MazeMethod {
    TopplingPosts,
    Backtracker,
    Prim,
    Kruskal,
    Wilson,
    AldousBroder,
    HuntAndKill,
    GrowingTree,
    Eller,
    Sidewinder,
    BinaryTree,
    RecursiveDivision,
};

// Fills the grid with a new maze. Precondition: W and H odd and at least 5, MazeCells holds
// W x H bytes (any content).
using MazeMaker = void (*)(MazeGrid grid, RandomSource& random);

void MakeBacktrackerMaze(MazeGrid grid, RandomSource& random);
void MakePrimMaze(MazeGrid grid, RandomSource& random);
void MakeKruskalMaze(MazeGrid grid, RandomSource& random);
void MakeWilsonMaze(MazeGrid grid, RandomSource& random);
void MakeAldousBroderMaze(MazeGrid grid, RandomSource& random);
void MakeHuntAndKillMaze(MazeGrid grid, RandomSource& random);
void MakeGrowingTreeMaze(MazeGrid grid, RandomSource& random);
// The growing tree taking the newest room `share` per cent of the time (0 to 100; 50 is
// MakeGrowingTreeMaze).
void MakeGrowingTreeShareMaze(MazeGrid grid, RandomSource& random, int share);
void MakeEllerMaze(MazeGrid grid, RandomSource& random);
void MakeSidewinderMaze(MazeGrid grid, RandomSource& random);
void MakeBinaryTreeMaze(MazeGrid grid, RandomSource& random);
void MakeRecursiveDivisionMaze(MazeGrid grid, RandomSource& random);

// What is known of a method's solution lengths: every perfect maze of a grid has one of the
// grid's lengths (PossibleSolutionLengths); for some methods that series is also exactly the
// lengths the method makes, for one the length is always the shortest.
enum class KnownLengths { GridBound, Exact, AlwaysShortest };

struct MazeMethodRow {
    MazeMethod Method;
    const char* Name; // "toppling-posts", as --method takes it
    MazeMaker Make;
    KnownLengths Lengths;
};

inline constexpr std::array<MazeMethodRow, 12> MazeMethods{{
    {MazeMethod::TopplingPosts, "toppling-posts", MakeMaze, KnownLengths::Exact},
    {MazeMethod::Backtracker, "backtracker", MakeBacktrackerMaze, KnownLengths::GridBound},
    {MazeMethod::Prim, "prim", MakePrimMaze, KnownLengths::GridBound},
    {MazeMethod::Kruskal, "kruskal", MakeKruskalMaze, KnownLengths::GridBound},
    {MazeMethod::Wilson, "wilson", MakeWilsonMaze, KnownLengths::GridBound},
    {MazeMethod::AldousBroder, "aldous-broder", MakeAldousBroderMaze, KnownLengths::GridBound},
    {MazeMethod::HuntAndKill, "hunt-and-kill", MakeHuntAndKillMaze, KnownLengths::GridBound},
    {MazeMethod::GrowingTree, "growing-tree", MakeGrowingTreeMaze, KnownLengths::GridBound},
    {MazeMethod::Eller, "eller", MakeEllerMaze, KnownLengths::GridBound},
    {MazeMethod::Sidewinder, "sidewinder", MakeSidewinderMaze, KnownLengths::GridBound},
    {MazeMethod::BinaryTree, "binary-tree", MakeBinaryTreeMaze, KnownLengths::AlwaysShortest},
    {MazeMethod::RecursiveDivision, "recursive-division", MakeRecursiveDivisionMaze, KnownLengths::GridBound},
}};

static_assert(FollowsEnumOrder(MazeMethods, &MazeMethodRow::Method), "MazeMethods in MazeMethod's order");

constexpr const MazeMethodRow& MethodRow(MazeMethod method) {
    return MazeMethods[static_cast<int>(method)];
}

// The method named `name` ("prim"), or nullopt.
std::optional<MazeMethod> MethodNamed(std::string_view name);

// Fills the grid with a new maze by `method`. Precondition: as MazeMaker's.
inline void MakeMazeBy(MazeMethod method, MazeGrid grid, RandomSource& random) {
    MethodRow(method).Make(grid, random);
}

} // namespace tessarin
