// SPDX-License-Identifier: MIT
#include "maze/MazeSolution.h"

#include "maze/MazeGrid.h"
#include "maze/Random.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// A grid drawn as text: '#' a wall, anything else open; all rows of one length.
OwnedMazeGrid TextGrid(const std::vector<std::string>& rows) {
    OwnedMazeGrid grid({static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size())});
    for (std::int32_t y = 0; y < grid.Shape().Height; ++y)
        for (std::int32_t x = 0; x < grid.Shape().Width; ++x)
            grid.At(x, y) = rows[y][x] == '#' ? WallCell : OpenCell;
    return grid;
}

// Answers every draw with answer(draw number).
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::function<std::int32_t(int)> answer) : FAnswer(std::move(answer)) {}
    std::int32_t RandomRange(std::int32_t, std::int32_t) override { return FAnswer(FDraws++); }

private:
    std::function<std::int32_t(int)> FAnswer;
    int FDraws = 0;
};

// Answers from a list of choices, and throws when MakeMaze asks for more (a refused draw).
class ChoiceRandom final : public RandomSource {
public:
    explicit ChoiceRandom(const std::vector<std::int32_t>& choices) : FChoices(choices) {}
    std::int32_t RandomRange(std::int32_t a, std::int32_t) override {
        if (FNext == FChoices.size())
            throw std::out_of_range("refused");
        return a + FChoices[FNext++];
    }

private:
    const std::vector<std::int32_t>& FChoices;
    std::size_t FNext = 0;
};

// Whether each cell follows the one before by one step, and all lie open in the grid.
void ExpectOpenWalk(ConstMazeGrid grid, const std::vector<MazeCell>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(grid.At(path[i].X, path[i].Y), OpenCell) << "cell " << i;
        if (i > 0) {
            EXPECT_EQ(std::abs(path[i].X - path[i - 1].X) + std::abs(path[i].Y - path[i - 1].Y), 1)
                << "step " << i;
        }
    }
}

TEST(SolveMazeTest, BacksOutOfADeadEndThatLeadsTowardsTheExit) {
    // Down from (1,3) looks nearer the exit, but ends at (3,5); the way goes up round the wall.
    const OwnedMazeGrid maze = TextGrid({
        "#.#####",
        "#.#...#",
        "#.#.#.#",
        "#...#.#",
        "#.###.#",
        "#...#.#",
        "#####.#",
    });
    const std::vector<MazeCell> expected{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1},
                                         {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}};
    EXPECT_EQ(SolveMaze(maze), expected);
}

TEST(SolveMazeTest, NoWayThroughGivesNoPath) {
    const std::vector<std::vector<std::string>> cases{
        {"#.###", "#.#.#", "###.#"}, // a wall between
        {"#####", "#...#", "###.#"}, // entrance walled up
        {"#.###", "#...#", "#####"}, // exit walled up
    };
    for (const auto& rows : cases) {
        const OwnedMazeGrid maze = TextGrid(rows);
        EXPECT_TRUE(SolveMaze(maze).empty()) << rows[0] << "/" << rows[1] << "/" << rows[2];
    }
}

TEST(MeasureMazeTest, CountsDeadEndsJunctionsAndDecisionsButNotTheOpenings) {
    // (1,1) joins three ways: the entrance, right and down. (1,3) is a dead end; the entrance
    // (1,0) and the exit (3,4), each with one open neighbour too, are not.
    const OwnedMazeGrid maze = TextGrid({
        "#.###",
        "#...#",
        "#.#.#",
        "#.#.#",
        "###.#",
    });
    const MazeFigures figures = MeasureMaze(maze, SolveMaze(maze));
    EXPECT_EQ(figures.SolutionLength, 7);
    EXPECT_EQ(figures.DeadEnds, 1) << "(1,3); the entrance and exit are left out";
    EXPECT_EQ(figures.Junctions, 1) << "(1,1)";
    EXPECT_EQ(figures.Rooms, 4);
    EXPECT_EQ(figures.SolutionRooms, 3) << "(1,1), (3,1), (3,3)";
    EXPECT_EQ(figures.Decisions, 1) << "only at (1,1) is there a choice; the way in does not count";
}

TEST(PercentTextTest, TwoDecimalsRoundedHalfUp) {
    EXPECT_EQ(PercentText(1, 4), "25.00");
    EXPECT_EQ(PercentText(1, 3), "33.33");
    EXPECT_EQ(PercentText(2, 3), "66.67");
    EXPECT_EQ(PercentText(1, 20000), "0.01") << "half a hundredth rounds up";
    EXPECT_EQ(PercentText(7, 7), "100.00");
    EXPECT_EQ(PercentText(0, 0), "0.00");
}

TEST(SolutionLengthsTest, TheSeriesAtThePresets) {
    const std::vector<std::tuple<SizeChoice, std::int32_t, std::int32_t>> cases{
        {SizeChoice::Size512, 121, 1861},
        {SizeChoice::Size768, 185, 4325},
        {SizeChoice::Size1024, 249, 7813},
    };
    for (const auto& [choice, shortest, longest] : cases) {
        const SizePreset& preset = PresetFor(choice);
        const SolutionLengths lengths = PossibleSolutionLengths(preset.Width, preset.Height);
        EXPECT_EQ(lengths.Shortest, shortest) << preset.Caption;
        EXPECT_EQ(lengths.Longest, longest) << preset.Caption;
    }
}

TEST(SolutionLengthsTest, AnyWithinFindsALengthOfTheSeries) {
    const SolutionLengths lengths{121, 1861};
    const std::vector<std::tuple<std::int64_t, std::int64_t, bool>> cases{
        {0, 120, false},      {0, 121, true},     {122, 124, false},   {122, 125, true},
        {125, 125, true},     {1861, 1861, true}, {1858, 1860, false}, {1862, 1000000, false},
        {0, INT64_MAX, true}, {200, 100, false},
    };
    for (const auto& [lowest, highest, expected] : cases)
        EXPECT_EQ(lengths.AnyWithin(lowest, highest), expected) << lowest << " to " << highest;
}

// Every maze MakeMaze can make on a small grid, one per sequence of toppling directions: the
// lengths they have are exactly the series, both ends included.
TEST(SolutionLengthsTest, EveryMazeOfASmallGridHasALengthOfTheSeriesAndEveryLengthOccurs) {
    for (const auto& [w, h] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 5}, {7, 7}, {9, 7}, {11, 7}, {9, 9}}) {
        OwnedMazeGrid owned({w, h});
        const std::int32_t columns = (w - 3) / 2, rows = (h - 3) / 2;
        std::vector<std::int32_t> choices(static_cast<std::size_t>(columns * rows), 0);
        std::set<std::int32_t> seen;
        // Counts through every sequence: the first column's posts have four directions, the others three.
        for (bool more = true; more;) {
            ChoiceRandom random(choices);
            bool refused = false;
            try {
                MakeMaze(owned, random);
            } catch (const std::out_of_range&) {
                refused = true;
            }
            if (!refused) {
                const std::vector<MazeCell> path = SolveMaze(owned);
                ASSERT_FALSE(path.empty());
                seen.insert(static_cast<std::int32_t>(path.size()));
            }
            more = false;
            for (std::size_t i = 0; i < choices.size(); ++i) {
                const std::int32_t directions = static_cast<std::int32_t>(i) < rows ? 4 : 3;
                if (++choices[i] < directions) {
                    more = true;
                    break;
                }
                choices[i] = 0;
            }
        }
        const SolutionLengths lengths = PossibleSolutionLengths(w, h);
        std::set<std::int32_t> series;
        for (std::int32_t length = lengths.Shortest; length <= lengths.Longest;
             length += SolutionLengths::Step)
            series.insert(length);
        EXPECT_EQ(seen, series) << w << " x " << h;
    }
}

// The two ends of the series at full size, made by scripting the toppling directions.
TEST(SolutionLengthsTest, BothEndsAreReachedAtEveryPreset) {
    for (const SizePreset& preset : SizePresets) {
        const SolutionLengths lengths = PossibleSolutionLengths(preset.Width, preset.Height);
        const int postsPerColumn = (preset.Height - 3) / 2;
        OwnedMazeGrid owned(preset.Shape());

        // Every post up (2): a comb joined along the bottom row.
        ScriptedRandom allUp([](int) { return 2; });
        MakeMaze(owned, allUp);
        EXPECT_EQ(SolveMaze(owned).size(), static_cast<std::size_t>(lengths.Shortest)) << preset.Caption;

        // Up in the first column, down in the next, and so on: one corridor through every room.
        ScriptedRandom snake([&](int draw) { return (draw / postsPerColumn) % 2 == 0 ? 2 : 3; });
        MakeMaze(owned, snake);
        const std::vector<MazeCell> path = SolveMaze(owned);
        EXPECT_EQ(path.size(), static_cast<std::size_t>(lengths.Longest)) << preset.Caption;
        ExpectOpenWalk(owned, path);
    }
}

TEST(SolutionLengthsTest, RandomMazesAtThePresetsStayInTheSeries) {
    for (const SizePreset& preset : SizePresets) {
        const SolutionLengths lengths = PossibleSolutionLengths(preset.Width, preset.Height);
        OwnedMazeGrid owned(preset.Shape());
        for (std::uint64_t seed = 0; seed < 50; ++seed) {
            MazeRandom random(seed);
            MakeMaze(owned, random);
            const std::vector<MazeCell> path = SolveMaze(owned);
            const auto length = static_cast<std::int32_t>(path.size());
            EXPECT_GE(length, lengths.Shortest);
            EXPECT_LE(length, lengths.Longest);
            EXPECT_EQ((length - lengths.Shortest) % SolutionLengths::Step, 0)
                << preset.Caption << " seed " << seed;
            EXPECT_EQ(path.front(), MazeEntrance(owned));
            EXPECT_EQ(path.back(), MazeExit(owned));
        }
    }
}

} // namespace
} // namespace tessarin
