// SPDX-License-Identifier: MIT
#include "maze/methods/MazeMethod.h"

#include "PerfectMaze.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tessarin {
namespace {

// A grid of stale bytes (neither wall nor open) filled by `method` from `seed`.
OwnedMazeGrid MazeOf(MazeMethod method, MazeShape shape, std::uint64_t seed) {
    OwnedMazeGrid grid(shape, 7);
    MazeRandom random(seed);
    MakeMazeBy(method, grid, random);
    return grid;
}

// FNV-1a over the cells: a fingerprint of one maze.
std::uint64_t Fingerprint(const OwnedMazeGrid& grid) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t cell : grid.Cells())
        hash = (hash ^ cell) * 1099511628211ULL;
    return hash;
}

// "hunt-and-kill" -> "HuntAndKill", for test names.
std::string CamelName(const char* name) {
    std::string camel;
    bool upper = true;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '-') {
            upper = true;
            continue;
        }
        camel += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return camel;
}

TEST(MazeMethodTableTest, RowsAreInTheOrderOfTheEnumAndFoundByName) {
    for (std::size_t i = 0; i < MazeMethods.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(MazeMethods[i].Method), i);
        EXPECT_EQ(MethodNamed(MazeMethods[i].Name), MazeMethods[i].Method);
    }
    EXPECT_EQ(MethodRow(*MethodNamed("toppling-posts")).Make, &MakeMaze) << "the window's method, unchanged";
    EXPECT_EQ(MethodNamed("depth-first"), std::nullopt);
    EXPECT_EQ(MethodNamed(""), std::nullopt);
}

// The shapes every method must serve: the smallest, long thin ones both ways, the presets and a
// larger square.
const MazeShape Shapes[] = {{5, 5}, {7, 301}, {301, 7}, {63, 61}, {95, 93}, {127, 125}, {201, 201}};

using MethodAndShape = std::tuple<MazeMethod, MazeShape>;

class MethodShapeTest : public testing::TestWithParam<MethodAndShape> {};

TEST_P(MethodShapeTest, EverySeedMakesAPerfectMazeAndTheSameSeedTheSameMaze) {
    const auto [method, shape] = GetParam();
    for (const std::uint64_t seed : {0ULL, 1ULL, 2ULL, 977ULL, 4294967296ULL}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        OwnedMazeGrid owned(shape, 7);
        MazeRandom random(seed);
        MakeMazeBy(method, owned, random);
        test::ExpectPerfectMaze(owned);
        EXPECT_TRUE(owned == MazeOf(method, shape, seed));
    }
}

TEST_P(MethodShapeTest, EarlierBytesInTheStorageChangeNothing) {
    const auto [method, shape] = GetParam();
    OwnedMazeGrid stale(shape, 7);
    MazeRandom other(99);
    MakeMazeBy(MazeMethod::Backtracker, stale, other);
    MazeRandom random(5);
    MakeMazeBy(method, stale, random);
    EXPECT_TRUE(stale == MazeOf(method, shape, 5));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodShapeTest,
    testing::Combine(testing::Values(MazeMethod::TopplingPosts, MazeMethod::Backtracker, MazeMethod::Prim,
                                     MazeMethod::Kruskal, MazeMethod::Wilson, MazeMethod::AldousBroder,
                                     MazeMethod::HuntAndKill, MazeMethod::GrowingTree, MazeMethod::Eller,
                                     MazeMethod::Sidewinder, MazeMethod::BinaryTree,
                                     MazeMethod::RecursiveDivision),
                     testing::ValuesIn(Shapes)),
    [](const testing::TestParamInfo<MethodAndShape>& param) {
        const MazeShape shape = std::get<1>(param.param);
        return CamelName(MethodRow(std::get<0>(param.param)).Name) + "_Grid" + std::to_string(shape.Width) +
               "x" + std::to_string(shape.Height);
    });

TEST(MazeMethodTest, DifferentSeedsMakeDifferentMazes) {
    for (const MazeMethodRow& row : MazeMethods) {
        SCOPED_TRACE(row.Name);
        EXPECT_FALSE(MazeOf(row.Method, {201, 201}, 1) == MazeOf(row.Method, {201, 201}, 2));
    }
}

// The mazes of seed 2026 at the 512 preset, as every build on every machine must make them: the
// methods draw only from MazeRandom, with integer arithmetic, so a change here is a change of
// every maze made from a seed. The toppling posts' is the window's maze of that seed.
TEST(MazeMethodTest, OneSeedMakesTheSameMazeEverywhere) {
    const std::map<std::string, std::uint64_t> expected{
        {"toppling-posts", 1851133219341719051ULL},
        {"backtracker", 4375653304329525923ULL},
        {"prim", 16075732571528345707ULL},
        {"kruskal", 13148655289564054063ULL},
        {"wilson", 1741290533911263803ULL},
        {"aldous-broder", 16340413390232762227ULL},
        {"hunt-and-kill", 16499215985599650947ULL},
        {"growing-tree", 7363380556079742079ULL},
        {"eller", 43987086343187483ULL},
        {"sidewinder", 12681611437979317263ULL},
        {"binary-tree", 4889365150672045779ULL},
        {"recursive-division", 6431381489481999059ULL},
    };
    for (const MazeMethodRow& row : MazeMethods) {
        SCOPED_TRACE(row.Name);
        const auto found = expected.find(row.Name);
        ASSERT_NE(found, expected.end());
        EXPECT_EQ(Fingerprint(MazeOf(row.Method, {63, 61}, 2026)), found->second);
    }
}

// The methods whose large grids are made a faster way (their marks a bit a room, the grid written
// at the end; Prim's places by wall, Kruskal's reads asked for ahead, hunt-and-kill's rooms to
// hunt kept as they come) make the mazes they made before and leave the random source where they
// left it: on the smallest grid, thin ones both ways, one whose rows of rooms pass a word of marks
// (64 rooms) and one past a million cells.
TEST(MazeMethodTest, TheFasterWaysMakeTheMazesOfBefore) {
    struct Case {
        const char* Method;
        MazeShape Shape;
        std::uint64_t Fingerprint;
        std::uint64_t NextNumber; // the source's next number after the maze
    };
    const Case cases[] = {
        {"backtracker", {5, 5}, 1851570748511748077ULL, 18098058644649177664ULL},
        {"backtracker", {7, 201}, 17639572696439563523ULL, 9981065640147880574ULL},
        {"backtracker", {301, 9}, 5882507230764693505ULL, 15103507965901501983ULL},
        {"backtracker", {129, 131}, 6820488887039790179ULL, 13450651703599506726ULL},
        {"backtracker", {1001, 999}, 122429536047199179ULL, 6279379996660320936ULL},
        {"prim", {5, 5}, 1851570748511748077ULL, 16099837482234907721ULL},
        {"prim", {7, 201}, 12719873912771809235ULL, 5849539457306489543ULL},
        {"prim", {301, 9}, 15781841704740069557ULL, 3780446795915471564ULL},
        {"prim", {129, 131}, 13869959802965385123ULL, 7990344546387209411ULL},
        {"prim", {1001, 999}, 1585978572648032871ULL, 4300044865890262476ULL},
        {"kruskal", {5, 5}, 4818792560701237609ULL, 18098058644649177664ULL},
        {"kruskal", {7, 201}, 12247474267145829863ULL, 16912426198361022964ULL},
        {"kruskal", {301, 9}, 13690567080586245597ULL, 9302552809097501684ULL},
        {"kruskal", {129, 131}, 11733396520659821519ULL, 6668769520768962043ULL},
        {"kruskal", {1001, 999}, 6732562915088865111ULL, 10801653860888595123ULL},
        {"wilson", {5, 5}, 10236070506327786993ULL, 16099837482234907721ULL},
        {"wilson", {7, 201}, 580367222676593947ULL, 9925377470756091379ULL},
        {"wilson", {301, 9}, 11006737761968596653ULL, 17687665737417793960ULL},
        {"wilson", {129, 131}, 1570220003000053947ULL, 14373868079516721175ULL},
        {"wilson", {1001, 999}, 13914591293722745659ULL, 2388686986410112496ULL},
        {"hunt-and-kill", {5, 5}, 1851570748511748077ULL, 18098058644649177664ULL},
        {"hunt-and-kill", {7, 201}, 16452231957732881035ULL, 14831369846682123363ULL},
        {"hunt-and-kill", {301, 9}, 9591031257146954217ULL, 59049089151599775ULL},
        {"hunt-and-kill", {129, 131}, 12410490751475442163ULL, 16781584057088735339ULL},
        {"hunt-and-kill", {1001, 999}, 11878082085900769335ULL, 14578924994650372264ULL},
        {"growing-tree", {5, 5}, 1851570748511748077ULL, 1926500276298015196ULL},
        {"growing-tree", {7, 201}, 12780062070429026019ULL, 6046461303339409509ULL},
        {"growing-tree", {301, 9}, 3703203835297967713ULL, 4320030464607165272ULL},
        {"growing-tree", {129, 131}, 16201297714402734499ULL, 944043047411261073ULL},
        {"growing-tree", {1001, 999}, 10469654598787464815ULL, 16161907792740067358ULL},
        {"aldous-broder", {5, 5}, 4818792560701237609ULL, 7447070967899653408ULL},
        {"aldous-broder", {7, 201}, 1042312500763486887ULL, 8471369539547375303ULL},
        {"aldous-broder", {301, 9}, 16925075415585290389ULL, 4274943442048078997ULL},
        {"aldous-broder", {129, 131}, 991833018856931863ULL, 4073020782170273029ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Method) + " " + std::to_string(c.Shape.Width) + "x" +
                     std::to_string(c.Shape.Height));
        const std::optional<MazeMethod> method = MethodNamed(c.Method);
        ASSERT_TRUE(method);
        OwnedMazeGrid grid(c.Shape, 7);
        MazeRandom random(7);
        MakeMazeBy(*method, grid, random);
        EXPECT_EQ(Fingerprint(grid), c.Fingerprint);
        EXPECT_EQ(random.Next(), c.NextNumber);
    }
}

// The grids that must not take the call stack: 16 million cells, the largest --cells allows.
TEST(MazeMethodTest, TheLargestGridNeedsNoDeepStack) {
    for (const MazeMethod method : {MazeMethod::Backtracker, MazeMethod::RecursiveDivision}) {
        SCOPED_TRACE(MethodRow(method).Name);
        OwnedMazeGrid owned({4001, 4001});
        MazeRandom random(3);
        MakeMazeBy(method, owned, random);
        const MazeFigures figures = MeasureMaze(owned, SolveMaze(owned));
        EXPECT_GT(figures.SolutionLength, 0);
        // One tree over all rooms: each room but one joined by one open wall.
        std::int64_t open = 0;
        for (const std::uint8_t cell : owned.Cells())
            open += cell == OpenCell;
        EXPECT_EQ(open, 2 * std::int64_t{figures.Rooms} - 1 + 2)
            << "rooms, the walls joining them, the openings";
    }
}

// Over 200 mazes of the 512 preset (930 rooms), the mean share of rooms that are dead ends,
// against the figure that sets the method apart:
// - wilson and aldous-broder make a uniform spanning tree, whose share of leaves on the infinite
//   grid is 8/pi^2 (1 - 2/pi) = 29.45 %; rooms at the frame have fewer ways and pull a finite grid
//   a little lower (29.0 to 29.3 % at the presets): 28.5 to 29.9. Kruskal's 30.2 and Eller's 29.1
//   differ by more than the mean's error (about 0.07 points) but not by the band's width, so the
//   uniform ones also get the check over all trees of a small grid below.
// - the backtracker and hunt-and-kill wander as far as they can before a dead end: about 10 %
//   (the known figure for depth-first mazes): 9 to 11.
// - the binary tree's room is a dead end exactly when neither neighbour (right, below) opens into
//   it, each by a coin: 1/4, 25 %, a little less at the frame: 24 to 26.
// - prim about 32, kruskal about 30.4, eller about 29.2, sidewinder about 27.4, recursive
//   division about 26.9, growing tree (half newest) about 21.5, the toppling posts about 27.7: the
//   figures measured for these methods at the presets and known for them, each in a band of
//   about a point.
TEST(MazeMethodStatisticsTest, DeadEndSharesLieInTheirMethodsBands) {
    struct Band {
        MazeMethod Method;
        double Lowest, Highest;
    };
    const Band bands[] = {
        {MazeMethod::Wilson, 28.5, 29.9},      {MazeMethod::AldousBroder, 28.5, 29.9},
        {MazeMethod::Backtracker, 9, 11},      {MazeMethod::HuntAndKill, 9, 11},
        {MazeMethod::BinaryTree, 24, 26},      {MazeMethod::Prim, 31, 33},
        {MazeMethod::Kruskal, 29.6, 31.2},     {MazeMethod::Eller, 28.4, 30},
        {MazeMethod::Sidewinder, 26.6, 28.2},  {MazeMethod::RecursiveDivision, 26, 27.8},
        {MazeMethod::GrowingTree, 20.5, 22.5}, {MazeMethod::TopplingPosts, 27, 28.5},
    };
    const MazeShape shape{63, 61};
    OwnedMazeGrid owned(shape, 7);
    for (const Band& band : bands) {
        SCOPED_TRACE(MethodRow(band.Method).Name);
        double sum = 0;
        constexpr int Count = 200;
        for (int seed = 0; seed < Count; ++seed) {
            MazeRandom random(static_cast<std::uint64_t>(seed));
            MakeMazeBy(band.Method, owned, random);
            const MazeFigures figures = MeasureMaze(owned, {});
            sum += 100.0 * figures.DeadEnds / figures.Rooms;
        }
        const double mean = sum / Count;
        EXPECT_GE(mean, band.Lowest);
        EXPECT_LE(mean, band.Highest);
    }
}

// The mazes of 3 x 3 rooms (7 x 7 cells) that `method` makes from the seeds 0 to 19,199, each
// counted by its fingerprint. Every one must be perfect: one of the grid's 192 spanning trees.
std::map<std::uint64_t, int> SmallGridMazes(MazeMethod method) {
    constexpr int Mazes = 19200;
    std::map<std::uint64_t, int> counts;
    OwnedMazeGrid grid({7, 7});
    for (int seed = 0; seed < Mazes; ++seed) {
        MazeRandom random(static_cast<std::uint64_t>(seed));
        MakeMazeBy(method, grid, random);
        if (++counts[Fingerprint(grid)] == 1)
            test::ExpectPerfectMaze(grid);
    }
    return counts;
}

// Of 19,200 mazes, a method that makes each of the 192 trees equally likely makes each about 100
// times, and the chi-square of the counts then follows its law with 191 degrees of freedom: mean
// 191, spread (sqrt(2 x 191)) about 19.5. Below 290, five spreads above the mean, for wilson and
// aldous-broder (about 190 and 220 for these seeds); kruskal, whose trees are not all equally
// likely, lies far above (about 680), which shows the check can tell.
double ChiSquareOverTrees(MazeMethod method) {
    constexpr int Trees = 192, Mazes = 19200;
    const std::map<std::uint64_t, int> counts = SmallGridMazes(method);
    const double expected = static_cast<double>(Mazes) / Trees;
    double chiSquare =
        static_cast<double>(Trees - static_cast<int>(counts.size())) * expected; // trees never made
    for (const auto& [tree, count] : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LE(counts.size(), static_cast<std::size_t>(Trees))
        << "more trees than the grid has: not perfect mazes";
    return chiSquare;
}

// How many of the 192 trees each method can make at all, which its way of building them decides:
// the binary tree chooses between two ways in four rooms only (2^4); the toppling posts topple
// each of the four posts into one of four (first column) or three cells, never two into one
// (15 x 8); the other methods' ways of growing leave out trees of their own. A method swapped for
// another or broken in its choices makes another number, where the dead-end bands above overlap.
// The rarest tree of any method comes about once in 1,100 mazes (eller, prim, hunt-and-kill), and
// every count is complete by seed 2,800: 19,200 seeds reach each with room to spare.
TEST(MazeMethodStatisticsTest, EachMethodMakesItsOwnNumberOfTheSmallGridsTrees) {
    const std::map<MazeMethod, std::size_t> trees{
        {MazeMethod::BinaryTree, 16},     {MazeMethod::Sidewinder, 64},
        {MazeMethod::Backtracker, 88},    {MazeMethod::HuntAndKill, 111},
        {MazeMethod::TopplingPosts, 120}, {MazeMethod::RecursiveDivision, 144},
        {MazeMethod::Eller, 176},         {MazeMethod::Prim, 192},
        {MazeMethod::Kruskal, 192},       {MazeMethod::Wilson, 192},
        {MazeMethod::AldousBroder, 192},  {MazeMethod::GrowingTree, 192},
    };
    ASSERT_EQ(trees.size(), MazeMethods.size());
    for (const auto& [method, count] : trees) {
        SCOPED_TRACE(MethodRow(method).Name);
        EXPECT_EQ(SmallGridMazes(method).size(), count);
    }
}

TEST(MazeMethodStatisticsTest, WilsonAndAldousBroderMakeEverySpanningTreeEquallyOften) {
    EXPECT_LT(ChiSquareOverTrees(MazeMethod::Wilson), 290);
    EXPECT_LT(ChiSquareOverTrees(MazeMethod::AldousBroder), 290);
    EXPECT_GT(ChiSquareOverTrees(MazeMethod::Kruskal), 290);
}

// The backtracker's long ways, against the uniform trees', over 200 mazes of the 512 preset: the
// median share of rooms on the solution is about twice Wilson's (24 against 10 %).
TEST(MazeMethodStatisticsTest, TheBacktrackersSolutionsAreLongerThanUniformOnes) {
    const auto medianShare = [](MazeMethod method) {
        OwnedMazeGrid owned({63, 61});
        std::vector<double> shares;
        for (int seed = 0; seed < 200; ++seed) {
            MazeRandom random(static_cast<std::uint64_t>(seed));
            MakeMazeBy(method, owned, random);
            const MazeFigures figures = MeasureMaze(owned, SolveMaze(owned));
            shares.push_back(100.0 * figures.SolutionRooms / figures.Rooms);
        }
        std::nth_element(shares.begin(), shares.begin() + 100, shares.end());
        return shares[100];
    };
    const double backtracker = medianShare(MazeMethod::Backtracker);
    const double wilson = medianShare(MazeMethod::Wilson);
    EXPECT_GT(backtracker, 1.8 * wilson) << backtracker << " against " << wilson;
}

TEST(MazeMethodTest, TheBinaryTreesSolutionIsAlwaysTheShortest) {
    const SolutionLengths lengths = PossibleSolutionLengths(63, 61);
    OwnedMazeGrid owned({63, 61});
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        MazeRandom random(seed);
        MakeMazeBy(MazeMethod::BinaryTree, owned, random);
        EXPECT_EQ(static_cast<std::int32_t>(SolveMaze(owned).size()), lengths.Shortest);
    }
}

} // namespace
} // namespace tessarin
