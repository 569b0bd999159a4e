// SPDX-License-Identifier: MIT
#include "maze/cells/CellMaze.h"

#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "maze/cells/CellGrids.h"
#include "maze/cells/CellMethods.h"
#include "maze/cells/Turn.h"
#include "maze/methods/MazeMethod.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessarin {
namespace {

// The sizes each grid is tried at: the smallest, thin and tall, and large.
std::vector<GridRooms> SizesOf(GridKind kind) {
    if (kind == GridKind::Polar)
        return {{2, 1}, {3, 1}, {25, 1}};
    return {{2, 2}, {2, 37}, {41, 3}, {48, 45}};
}

std::string SizeText(GridRooms rooms) {
    return std::to_string(rooms.Across) + "x" + std::to_string(rooms.Down);
}

// A corner as a key: its coordinates to a millionth of a pixel.
std::pair<long long, long long> Key(PicturePoint p) {
    return {std::llround(p.X * 1e6), std::llround(p.Y * 1e6)};
}

// The slack is per axis, not a distance; it absorbs the last digits in which two calculations of
// one corner can differ.
bool Near(PicturePoint a, PicturePoint b) {
    return std::abs(a.X - b.X) < 1e-6 && std::abs(a.Y - b.Y) < 1e-6;
}

TEST(CellGridTest, NeighboursShareASideOfTheirOutlinesAndOutlinesClose) {
    for (const GridKindRow& kind : GridKinds)
        for (const GridRooms rooms : SizesOf(kind.Kind)) {
            SCOPED_TRACE(std::string(kind.Name) + " " + SizeText(rooms));
            const auto grid = MakeCellGrid(kind.Kind, rooms);
            std::map<std::pair<long long, long long>, int> outerFrom, outerTo;
            std::array<std::int32_t, MostSides> neighbours{};
            for (std::int32_t cell = 0; cell < grid->Cells(); ++cell) {
                const CellOutline outline = grid->Outline(cell);
                // The two calls have to agree on the number of sides and on their order, because a
                // side's index also names it to IsOpen and in CellOpening.
                ASSERT_EQ(outline.Count, grid->Neighbours(cell, neighbours));
                for (int i = 0; i < outline.Count; ++i) {
                    const CellSide& side = outline.Sides[static_cast<std::size_t>(i)];
                    ASSERT_EQ(side.Neighbour, neighbours[static_cast<std::size_t>(i)]);
                    // Closed: each side starts where the one before ends.
                    ASSERT_TRUE(
                        Near(side.To, outline.Sides[static_cast<std::size_t>((i + 1) % outline.Count)].From));
                    // Inside the picture, clear of the label bands above and below.
                    for (const PicturePoint p : {side.From, side.To}) {
                        ASSERT_GE(p.X, 0);
                        ASSERT_LE(p.X, grid->PictureWidth());
                        ASSERT_GE(p.Y, 16 - 1e-9);
                        ASSERT_LE(p.Y, grid->PictureHeight() - 16 + 1e-9);
                    }
                    if (side.Arc) {
                        const PicturePoint c = grid->Centre();
                        ASSERT_NEAR(std::hypot(side.From.X - c.X, side.From.Y - c.Y),
                                    std::hypot(side.To.X - c.X, side.To.Y - c.Y), 1e-9);
                    }
                    // An outer side has no partner to compare with, so it goes into the corner
                    // counts and skips the checks below.
                    if (side.Neighbour == NoCell) {
                        ++outerFrom[Key(side.From)];
                        ++outerTo[Key(side.To)];
                        continue;
                    }
                    // The neighbour has the same side, walked the other way.
                    const int back = grid->SideTowards(side.Neighbour, cell);
                    // A negative index would mean the neighbour does not know this cell, and it
                    // must not be used to look up a side.
                    ASSERT_GE(back, 0);
                    const CellSide other =
                        grid->Outline(side.Neighbour).Sides[static_cast<std::size_t>(back)];
                    // Both cells walk their outlines in the same sense, so a shared side runs in
                    // opposite directions: this one's end is the other's start.
                    ASSERT_TRUE(Near(other.From, side.To));
                    ASSERT_TRUE(Near(other.To, side.From));
                    ASSERT_EQ(other.Arc, side.Arc);
                }
            }
            // The sides with no cell beyond make one closed outline: every corner of it is left
            // once and reached once.
            EXPECT_EQ(outerFrom, outerTo);
            // The maps being equal, it is enough to count the starts. A corner where the outer
            // outline touches itself would be left twice.
            for (const auto& [corner, times] : outerFrom)
                EXPECT_EQ(times, 1);
            for (const CellOpening end : {grid->Entrance(), grid->Exit()}) {
                // A side of -1 marks an end inside the grid, which has no outer side to look up.
                if (end.Side >= 0) {
                    EXPECT_EQ(grid->Outline(end.Cell).Sides[static_cast<std::size_t>(end.Side)].Neighbour,
                              NoCell);
                }
            }
            EXPECT_EQ(grid->Exit().Side < 0, kind.Kind == GridKind::Polar);
        }
}

TEST(CellGridTest, PolarRingsSplitWhereCellsWouldGrowTooWide) {
    const PolarCells grid({40, 1});
    EXPECT_EQ(grid.RingCells(0), 1);
    EXPECT_EQ(grid.RingCells(1), 6);
    for (std::int32_t ring = 1; ring < grid.Rings(); ++ring) {
        // A whole multiple means that each cell borders a whole number of cells in the next ring
        // out.
        EXPECT_EQ(grid.RingCells(ring) % grid.RingCells(ring - 1), 0);
        // A cell's inner arc against the ring's depth of 16.
        const double width = 2 * std::numbers::pi * 16 * ring / grid.RingCells(ring);
        // In ring 1 the arc is 2 * pi * 16 / 6, about 16.8, between the limits of 9.6 and 24. Were
        // ring 2 to keep 6 cells, its arc would be 33.5 and fail.
        EXPECT_GT(width, 16 * 0.6) << ring;
        EXPECT_LT(width, 16 * 1.5) << ring;
    }
}

TEST(CellGridTest, RoomsAreParsedWithinTheirLimits) {
    struct Case {
        GridKind Kind;
        const char* Text;
        std::optional<GridRooms> Rooms;
    };
    // The limits are tried from both sides: 2000 across passes and 2001 does not, 1000 rings pass
    // and 1001 do not. A polar size is a single number, so 5x5 is refused there, and it comes back
    // with Down set to 1. A sign or a missing number is refused as well.
    const Case cases[] = {
        {GridKind::Hex, "2x2", GridRooms{2, 2}},  {GridKind::Hex, "2000x3", GridRooms{2000, 3}},
        {GridKind::Hex, "0x5", std::nullopt},     {GridKind::Triangle, "1x5", std::nullopt},
        {GridKind::Hex, "2001x5", std::nullopt},  {GridKind::Square, "5x", std::nullopt},
        {GridKind::Square, "+5x5", std::nullopt}, {GridKind::Polar, "1000", GridRooms{1000, 1}},
        {GridKind::Polar, "1001", std::nullopt},  {GridKind::Polar, "1", std::nullopt},
        {GridKind::Polar, "5x5", std::nullopt},   {GridKind::Triangle, "12x7", GridRooms{12, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGridRooms(c.Kind, c.Text), c.Rooms) << KindRow(c.Kind).Name << " " << c.Text;
}

TEST(CellGridTest, RoomsForASideFitItsPicture) {
    EXPECT_EQ(RoomsForSide(GridKind::Square, 512), (GridRooms{31, 30})); // the 512 preset's 63 x 61 cells
    for (const GridKindRow& kind : GridKinds)
        for (const std::int32_t side : {512, 768, 1024}) {
            const GridRooms rooms = RoomsForSide(kind.Kind, side);
            const auto grid = MakeCellGrid(kind.Kind, rooms);
            EXPECT_LE(grid->PictureWidth(), side) << kind.Name;
            EXPECT_LE(grid->PictureHeight(), side) << kind.Name;
            // One room more either way would not fit.
            const auto wider = MakeCellGrid(kind.Kind, {rooms.Across + 1, rooms.Down});
            // Polar grids have no second size to raise, so the taller grid is just the same one
            // again and its height is not checked below.
            const auto taller =
                MakeCellGrid(kind.Kind, {rooms.Across, kind.Kind == GridKind::Polar ? 1 : rooms.Down + 1});
            // For a polar grid one ring more widens the picture both ways, so going over the side
            // in either direction is enough.
            EXPECT_TRUE(wider->PictureWidth() > side || wider->PictureHeight() > side) << kind.Name;
            if (kind.Kind != GridKind::Polar) {
                EXPECT_GT(taller->PictureHeight(), side) << kind.Name;
            }
        }
}

// The cells reached from the entrance through open sides, and the passages (each counted once).
std::pair<std::int32_t, std::int64_t> Reach(const CellMaze& maze) {
    const CellGrid& grid = maze.Grid();
    std::vector<bool> seen(static_cast<std::size_t>(grid.Cells()), false);
    std::vector<std::int32_t> stack{grid.Entrance().Cell};
    seen[static_cast<std::size_t>(stack.back())] = true;
    std::int32_t reached = 1;
    std::int64_t passages = 0;
    std::array<std::int32_t, MostSides> neighbours{};
    // This pass counts passages over the whole grid, reached or not, so a passage cut off from the
    // entrance still shows in the total.
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const int count = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            if (beyond != NoCell && maze.IsOpen(cell, side)) {
                EXPECT_TRUE(maze.IsOpen(beyond, grid.SideTowards(beyond, cell)));
                // Both cells list the passage; it is counted from the lower number. Between cells
                // 3 and 8 it is added at 3 and not at 8.
                passages += beyond > cell;
            }
        }
    }
    while (!stack.empty()) {
        const std::int32_t cell = stack.back();
        stack.pop_back();
        const int count = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            if (beyond != NoCell && maze.IsOpen(cell, side) && !seen[static_cast<std::size_t>(beyond)]) {
                // The cell is marked when pushed, not when popped; otherwise two open neighbours
                // could push it twice and reached would be too high.
                seen[static_cast<std::size_t>(beyond)] = true;
                ++reached;
                stack.push_back(beyond);
            }
        }
    }
    return {reached, passages};
}

TEST(CellMethodTest, EveryMethodMakesOneTreeOverAllCellsOnEveryGrid) {
    for (const GridKindRow& kind : GridKinds)
        for (const GridRooms rooms : SizesOf(kind.Kind))
            for (const CellMethodRow& method : CellMethods) {
                SCOPED_TRACE(std::string(kind.Name) + " " + SizeText(rooms) + " " +
                             MethodRow(method.Method).Name);
                const auto grid = MakeCellGrid(kind.Kind, rooms);
                CellMaze maze(*grid);
                MazeRandom random(20270102);
                MakeCellMaze(method.Method, maze, random);
                const auto [reached, passages] = Reach(maze);
                EXPECT_EQ(reached, grid->Cells());
                // With every cell connected, one passage fewer than cells leaves no room for a
                // loop: four cells joined by three passages are a tree, and a fourth passage would
                // close a ring.
                EXPECT_EQ(passages, grid->Cells() - 1);
                // The openings are open, and no other side of the outline is.
                std::int32_t outerOpen = 0;
                std::array<std::int32_t, MostSides> neighbours{};
                for (std::int32_t cell = 0; cell < grid->Cells(); ++cell) {
                    const int count = grid->Neighbours(cell, neighbours);
                    for (int side = 0; side < count; ++side)
                        outerOpen +=
                            neighbours[static_cast<std::size_t>(side)] == NoCell && maze.IsOpen(cell, side);
                }
                // Polar mazes end in the centre, so just their entrance opens the outline; the
                // other kinds have an entrance and an exit there.
                EXPECT_EQ(outerOpen, kind.Kind == GridKind::Polar ? 1 : 2);
                EXPECT_TRUE(maze.IsOpen(grid->Entrance().Cell, grid->Entrance().Side));
                const std::vector<std::int32_t> solution = SolveCells(maze);
                ASSERT_FALSE(solution.empty());
                EXPECT_EQ(solution.front(), grid->Entrance().Cell);
                EXPECT_EQ(solution.back(), grid->Exit().Cell);
                // The same seed, the same maze.
                CellMaze again(*grid);
                // A second generator is needed because drawing numbers moves the first one on.
                MazeRandom same(20270102);
                MakeCellMaze(method.Method, again, same);
                for (std::int32_t cell = 0; cell < grid->Cells(); ++cell)
                    ASSERT_EQ(maze.OpenSides(cell), again.OpenSides(cell));
            }
}

// FNV-1a over the open sides of a maze: its fingerprint.
std::uint64_t Fingerprint(const CellMaze& maze) {
    // The hash runs over the cells in order, so the same open sides in other cells give another
    // value. The products overflow, which for unsigned 64-bit numbers is defined as wrapping, so
    // the result does not hang on the system.
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::int32_t cell = 0; cell < maze.Grid().Cells(); ++cell)
        hash = (hash ^ maze.OpenSides(cell)) * 1099511628211ULL;
    return hash;
}

TEST(CellMethodTest, OneSeedMakesTheSameMazeOnEverySystem) {
    // Taken once on Linux: the Windows build must make the very same mazes.
    const std::map<std::string, std::uint64_t> expected = {
        {"hex aldous-broder", 6576476390562549271ULL},
        {"hex backtracker", 9668765755672680580ULL},
        {"hex growing-tree", 4895755045330779347ULL},
        {"hex hunt-and-kill", 16202575810392132542ULL},
        {"hex kruskal", 10617910657736264145ULL},
        {"hex prim", 285281412877077943ULL},
        {"hex wilson", 1638894896503039159ULL},
        {"polar aldous-broder", 2572235391379130956ULL},
        {"polar backtracker", 4481906254813203916ULL},
        {"polar growing-tree", 93018491333937070ULL},
        {"polar hunt-and-kill", 16168885820993207719ULL},
        {"polar kruskal", 2331772974124194860ULL},
        {"polar prim", 17525389619546764020ULL},
        {"polar wilson", 5920221410044135296ULL},
        {"square aldous-broder", 17083597117567652845ULL},
        {"square backtracker", 8724724573964414296ULL},
        {"square growing-tree", 3771969195797425442ULL},
        {"square hunt-and-kill", 2053055312309241488ULL},
        {"square kruskal", 7608891682763179861ULL},
        {"square prim", 18324670691479523686ULL},
        {"square wilson", 8736748752071770869ULL},
        {"triangle aldous-broder", 12321608076008261784ULL},
        {"triangle backtracker", 6781178530051443991ULL},
        {"triangle growing-tree", 10275017426619952073ULL},
        {"triangle hunt-and-kill", 1187155138797727478ULL},
        {"triangle kruskal", 6625559131216616491ULL},
        {"triangle prim", 16038531396481581083ULL},
        {"triangle wilson", 11871864881602031695ULL},
    };
    // Comparing whole maps also fails on a name that stands in just one of them, so a new kind or
    // method needs an entry above.
    std::map<std::string, std::uint64_t> found;
    for (const GridKindRow& kind : GridKinds)
        for (const CellMethodRow& method : CellMethods) {
            // The sizes and the seed are part of the expected numbers; changing either changes the
            // mazes and with them the fingerprints.
            const auto grid =
                MakeCellGrid(kind.Kind, kind.Kind == GridKind::Polar ? GridRooms{12, 1} : GridRooms{14, 11});
            CellMaze maze(*grid);
            MazeRandom random(7);
            MakeCellMaze(method.Method, maze, random);
            found[std::string(kind.Name) + " " + MethodRow(method.Method).Name] = Fingerprint(maze);
        }
    EXPECT_EQ(found, expected);
}

TEST(CellMethodTest, FiguresOfTheSquareGridAreTheBlockGridsFigures) {
    for (const MazeMethodRow& method : MazeMethods) {
        SCOPED_TRACE(method.Name);
        // A block grid gives rooms and the walls between them a block each: 2 * 20 + 1 = 41 and 2
        // * 15 + 1 = 31, which matches the 20 by 15 cells below.
        const MazeShape shape{41, 31};
        OwnedMazeGrid blocks(shape);
        MazeRandom random(99);
        MakeMazeBy(method.Method, blocks, random);
        const MazeFigures expected = MeasureMaze(blocks, SolveMaze(blocks));

        const SquareCells grid({20, 15});
        CellMaze maze(grid);
        // This carries the carved blocks over into cells, so both sides measure one and the same
        // maze and no second random run is involved.
        ReadBlockGrid(blocks, maze);
        const std::vector<std::int32_t> solution = SolveCells(maze);
        const MazeFigures found = MeasureCells(maze, solution);
        // In blocks, a way through n rooms also crosses the n - 1 gaps between them and the two
        // openings: 5 rooms make 5 + 4 + 2 = 11 blocks, which is 2 * 5 + 1.
        EXPECT_EQ(2 * found.SolutionRooms + 1, expected.SolutionLength);
        EXPECT_EQ(found.SolutionRooms, expected.SolutionRooms);
        EXPECT_EQ(found.Rooms, expected.Rooms);
        EXPECT_EQ(found.DeadEnds, expected.DeadEnds);
        EXPECT_EQ(found.Junctions, expected.Junctions);
        EXPECT_EQ(found.Decisions, expected.Decisions);
    }
}

TEST(CellMethodTest, FiguresTellTheMethodsApart) {
    // On a large hex grid, the backtracker leaves far fewer dead ends than a uniform tree (Wilson).
    const auto grid = MakeCellGrid(GridKind::Hex, {60, 60});
    const auto deadShare = [&](MazeMethod method) {
        CellMaze maze(*grid);
        MazeRandom random(3);
        MakeCellMaze(method, maze, random);
        const MazeFigures figures = MeasureCells(maze, SolveCells(maze));
        return static_cast<double>(figures.DeadEnds) / figures.Rooms;
    };
    // Of 1000 rooms, fewer than 150 may be dead ends for one method and more than 200 have to be
    // for the other, so the two ranges cannot meet.
    EXPECT_LT(deadShare(MazeMethod::Backtracker), 0.15);
    EXPECT_GT(deadShare(MazeMethod::Wilson), 0.2);
}

TEST(TurnTest, PointsOnCirclesAreExactAtQuartersAndCloseElsewhere) {
    // These compare exactly. Passing pi rounded to a double to std::sin gives about 1.2e-16 rather
    // than 0, so the quarter turns cannot come from that.
    EXPECT_EQ(SinCosOfTurn(0, 4).Sin, 0.0);
    EXPECT_EQ(SinCosOfTurn(0, 4).Cos, 1.0);
    EXPECT_EQ(SinCosOfTurn(1, 4).Sin, 1.0);
    EXPECT_EQ(SinCosOfTurn(1, 4).Cos, 0.0);
    EXPECT_EQ(SinCosOfTurn(2, 4).Cos, -1.0);
    EXPECT_EQ(SinCosOfTurn(3, 4).Sin, -1.0);
    // Both ends of the circle are included, part 0 and part equal to whole. With 6 or 7 parts a
    // quarter turn falls between two points, while 48, 1000 and 9216 parts hit it.
    for (std::int64_t whole : {6, 7, 48, 1000, 9216})
        for (std::int64_t part = 0; part <= whole; ++part) {
            const long double angle = 2 * std::numbers::pi_v<long double> * static_cast<long double>(part) /
                                      static_cast<long double>(whole);
            const TurnSinCos found = SinCosOfTurn(part, whole);
            // The limit of 5e-16 is a little over twice the step between doubles just above 1.
            ASSERT_NEAR(found.Sin, static_cast<double>(std::sin(angle)), 5e-16) << part << "/" << whole;
            ASSERT_NEAR(found.Cos, static_cast<double>(std::cos(angle)), 5e-16) << part << "/" << whole;
        }
}

} // namespace
} // namespace tessarin
