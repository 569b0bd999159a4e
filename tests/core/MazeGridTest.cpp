// SPDX-License-Identifier: MIT
#include "maze/MazeGrid.h"

#include "PerfectMaze.h"

#include <functional>
#include <gtest/gtest.h>
#include <queue>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessarin {
namespace {

using test::ExpectPerfectMaze;

// A random source whose answers come from a script, recording every range it was asked for.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::function<std::int32_t(std::int32_t a, std::int32_t b)> answer)
        : FAnswer(std::move(answer)) {}
    std::int32_t RandomRange(std::int32_t a, std::int32_t b) override {
        // Recorded before the answer is given, so a draw that MakeMaze refuses and repeats is
        // counted too.
        Calls.emplace_back(a, b);
        // The answer isn't checked against the range; a script has to keep to it by itself.
        return FAnswer(a, b);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> Calls;

private:
    std::function<std::int32_t(std::int32_t, std::int32_t)> FAnswer;
};

// Posts stand at even coordinates inside the frame, from 2 to Width - 3 and 2 to Height - 3. For
// 63 x 61 that is 30 * 29 = 870.
int PostCount(const SizePreset& p) {
    return ((p.Width - 3) / 2) * ((p.Height - 3) / 2);
}

TEST(SizePresetTest, TableMatchesTheSides) {
    // Side, width and height. The sides follow from the picture: 512 / 8 - 1 = 63 and 512 / 8 - 3
    // = 61.
    const std::int32_t expected[][3] = {{512, 63, 61}, {768, 95, 93}, {1024, 127, 125}};
    for (int i = 0; i < 3; ++i) {
        const SizePreset& p = SizePresets[i];
        // The enum's value is the index into the table, so reordering either one alone breaks
        // this.
        EXPECT_EQ(static_cast<int>(p.Choice), i);
        EXPECT_EQ(p.Side, expected[i][0]);
        EXPECT_EQ(p.Width, expected[i][1]);
        EXPECT_EQ(p.Height, expected[i][2]);
        EXPECT_EQ(p.Width, p.Side / 8 - 1);
        EXPECT_EQ(p.Height, p.Side / 8 - 3);
        // Compares addresses: the lookups return the table's own entry, not a copy.
        EXPECT_EQ(&PresetFor(p.Choice), &p);
        EXPECT_EQ(PresetForSide(p.Side), &p);
    }
    EXPECT_EQ(PresetForSide(640), nullptr);
}

// A const grid, owning or not, hands out no cell to write.
static_assert(std::is_convertible_v<OwnedMazeGrid&, MazeGrid>);
static_assert(!std::is_convertible_v<const OwnedMazeGrid&, MazeGrid>);
static_assert(std::is_convertible_v<const OwnedMazeGrid&, ConstMazeGrid>);
static_assert(!std::is_convertible_v<ConstMazeGrid, MazeGrid>);
// decltype keeps the reference and const of what At returns, so the build stops if a const grid
// ever hands out a writable cell.
static_assert(!std::is_assignable_v<decltype(std::declval<const OwnedMazeGrid&>().At(0, 0)), std::uint8_t>);
static_assert(!std::is_assignable_v<decltype(std::declval<const MazeGrid&>().At(0, 0)), std::uint8_t>);
static_assert(!std::is_assignable_v<decltype(std::declval<ConstMazeGrid>().At(0, 0)), std::uint8_t>);

TEST(OwnedMazeGridTest, ViewsShowTheCellsACopyHasItsOwnAndAMoveKeepsThem) {
    OwnedMazeGrid grid({7, 5}, WallCell);
    EXPECT_EQ(grid.Cells().size(), 35u);
    const MazeGrid view = grid;
    EXPECT_EQ(view.Shape(), (MazeShape{7, 5}));
    EXPECT_EQ(view.At(6, 4), WallCell) << "a new grid holds its fill";
    grid.At(3, 2) = OpenCell;
    EXPECT_EQ(view.At(3, 2), OpenCell) << "the view shows the grid's own cells";
    // Cell (3, 2) of a grid 7 wide is at index 2 * 7 + 3 = 17.
    EXPECT_EQ(view.MazeCells + 2 * 7 + 3, &grid.Cells()[2 * 7 + 3]) << "row-major";

    // Taken before (1, 1) is opened, so the copy must still show a wall there if it has storage of
    // its own.
    const OwnedMazeGrid copy = grid;
    grid.At(1, 1) = OpenCell;
    EXPECT_EQ(copy.At(1, 1), WallCell);
    EXPECT_FALSE(copy == grid);

    const OwnedMazeGrid moved = std::move(grid);
    // The move hands over the buffer itself, so the view made from the old grid still points at
    // the cells.
    EXPECT_EQ(static_cast<ConstMazeGrid>(moved).MazeCells, view.MazeCells);
    EXPECT_EQ(moved.At(1, 1), OpenCell);
}

class MakeMazeTest : public testing::TestWithParam<SizeChoice> {};

TEST_P(MakeMazeTest, EverySeedGivesAPerfectMaze) {
    const SizePreset& preset = PresetFor(GetParam());
    // One grid serves all the seeds, so each maze is also made over the remains of the one before.
    OwnedMazeGrid owned(preset.Shape());
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        MazeRandom random(seed * 7919 + 13);
        MakeMaze(owned, random);
        ExpectPerfectMaze(owned);
        // Stops at the first bad seed and names it, rather than repeating the failure for the
        // rest.
        if (HasFailure())
            FAIL() << "seed " << seed;
    }
}

TEST_P(MakeMazeTest, FrameOpeningsAreTheBytesOfTheTable) {
    const SizePreset& preset = PresetFor(GetParam());
    OwnedMazeGrid owned(preset.Shape());
    MazeRandom random(1);
    MakeMaze(owned, random);
    // The last cell is the bottom right corner: 63 * 61 - 1 = 3842. The exit is the cell before
    // it, as the entrance is the one after cell 0.
    const std::size_t last = owned.Cells().size() - 1;
    EXPECT_EQ(owned.Cells()[1], OpenCell);
    EXPECT_EQ(owned.Cells()[last - 1], OpenCell);
    EXPECT_EQ(owned.Cells()[0], WallCell);
    EXPECT_EQ(owned.Cells()[last], WallCell);
    EXPECT_EQ(owned.Cells()[preset.Width - 1], WallCell);
    // Going back Width - 1 cells from the last one gives the bottom left corner, 3842 - 62 = 3780,
    // which is 60 * 63.
    EXPECT_EQ(owned.Cells()[last - (preset.Width - 1)], WallCell);
}

TEST_P(MakeMazeTest, FirstColumnDrawsFromZeroToFourAndTheRestFromOneToFour) {
    const SizePreset& preset = PresetFor(GetParam());
    OwnedMazeGrid owned(preset.Shape());
    MazeRandom real(42);
    // Passes real draws through, so refusals happen as they do in use while the ranges are
    // recorded.
    ScriptedRandom random([&](std::int32_t a, std::int32_t b) { return real.RandomRange(a, b); });
    MakeMaze(owned, random);

    const std::size_t firstColumn = static_cast<std::size_t>(preset.Height - 3) / 2;
    // A lower bound only, because each refused draw adds a call.
    ASSERT_GE(random.Calls.size(), static_cast<std::size_t>(PostCount(preset)));
    // Redraws in the first column are draws from [0, 4) as well, so count the leading run.
    std::size_t leading = 0;
    while (leading < random.Calls.size() && random.Calls[leading] == std::pair{0, 4})
        ++leading;
    EXPECT_GE(leading, firstColumn);
    // Once a draw from [1, 4) has come, no draw from [0, 4) may follow: the first column is
    // finished before the others begin.
    for (std::size_t i = leading; i < random.Calls.size(); ++i)
        ASSERT_EQ(random.Calls[i], (std::pair{1, 4})) << "draw " << i;
}

TEST_P(MakeMazeTest, AlwaysLowestTopplesFirstColumnLeftAndTheRestRight) {
    const SizePreset& preset = PresetFor(GetParam());
    OwnedMazeGrid owned(preset.Shape());
    // The lowest answer is 0 in the first column, which means left, and 1 elsewhere, which means
    // right.
    ScriptedRandom random([](std::int32_t a, std::int32_t) { return a; });
    MakeMaze(owned, random);

    EXPECT_EQ(random.Calls.size(), static_cast<std::size_t>(PostCount(preset))) << "a draw was refused";
    // On each row of posts the first falls on x = 1 and the others on x = 5, 7 and so on, so only
    // x = 3 stays open.
    for (std::int32_t y = 2; y < preset.Height - 2; y += 2)
        for (std::int32_t x = 0; x < preset.Width; ++x)
            EXPECT_EQ(owned.At(x, y), x == 3 ? OpenCell : WallCell) << "(" << x << ", " << y << ")";
    ExpectPerfectMaze(owned);
}

TEST_P(MakeMazeTest, AlwaysThreeTopplesEveryPostDown) {
    const SizePreset& preset = PresetFor(GetParam());
    OwnedMazeGrid owned(preset.Shape());
    ScriptedRandom random([](std::int32_t, std::int32_t) { return 3; });
    MakeMaze(owned, random);

    EXPECT_EQ(random.Calls.size(), static_cast<std::size_t>(PostCount(preset))) << "a draw was refused";
    // Each post at y covers y + 1, so a column of posts becomes one wall from y = 2 to the bottom
    // frame and leaves only y = 1 open.
    for (std::int32_t x = 2; x < preset.Width - 2; x += 2)
        for (std::int32_t y = 0; y < preset.Height; ++y)
            EXPECT_EQ(owned.At(x, y), y == 1 ? OpenCell : WallCell) << "(" << x << ", " << y << ")";
    ExpectPerfectMaze(owned);
}

TEST_P(MakeMazeTest, StaleStorageIsClearedFirst) {
    const SizePreset& preset = PresetFor(GetParam());
    // The same seed over two different fills can only give equal grids if MakeMaze writes every
    // cell.
    OwnedMazeGrid clean(preset.Shape(), 0), stale(preset.Shape(), 0xA5);
    MazeRandom first(99), second(99);
    MakeMaze(clean, first);
    MakeMaze(stale, second);
    EXPECT_TRUE(clean == stale);
}

INSTANTIATE_TEST_SUITE_P(AllPresets, MakeMazeTest,
                         testing::Values(SizeChoice::Size512, SizeChoice::Size768, SizeChoice::Size1024),
                         [](const auto& testInfo) {
                             return "Side" + std::to_string(PresetFor(testInfo.param).Side);
                         });

TEST(MakeMazeScriptTest, UpIntoAWallIsRefusedAndDrawnAgainFromTheSameRange) {
    const SizePreset& preset = PresetFor(SizeChoice::Size512);
    OwnedMazeGrid owned(preset.Shape());
    // Post (2, 2) topples down, then post (2, 4) asks for up (refused) and gets right; all the
    // remaining posts topple right.
    std::vector<std::int32_t> script{3, 2, 1};
    std::size_t next = 0;
    ScriptedRandom random(
        [&](std::int32_t, std::int32_t) { return next < script.size() ? script[next++] : 1; });
    MakeMaze(owned, random);

    ASSERT_GE(random.Calls.size(), 3u);
    EXPECT_EQ(random.Calls[0], (std::pair{0, 4}));
    EXPECT_EQ(random.Calls[1], (std::pair{0, 4}));
    EXPECT_EQ(random.Calls[2], (std::pair{0, 4})) << "the redraw keeps the first column's range";
    // One draw for each post and one for the refusal: 870 + 1 = 871.
    EXPECT_EQ(random.Calls.size(), static_cast<std::size_t>(PostCount(preset)) + 1);
    // The wall the first post left, still there after the refused draw; the next line checks the
    // post that went right instead.
    EXPECT_EQ(owned.At(2, 3), WallCell);
    EXPECT_EQ(owned.At(3, 4), WallCell);
    ExpectPerfectMaze(owned);
}

} // namespace
} // namespace tessarin
