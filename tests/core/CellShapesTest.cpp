// SPDX-License-Identifier: MIT
// Shapes, bridges, loops, ends and the growing tree's share on the grids of cells.
#include "maze/cells/CellShapes.h"

#include "maze/Random.h"
#include "maze/cells/CellEnds.h"
#include "maze/cells/CellLoops.h"
#include "maze/cells/CellMethods.h"
#include "maze/cells/CellRecipe.h"
#include "maze/cells/MaskedCells.h"
#include "maze/methods/MethodChoice.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin {
namespace {

constexpr GridKind ShapedKinds[] = {GridKind::Square, GridKind::Hex, GridKind::Triangle};

// Cells reached from `from` through open passages, and the passages (each counted once).
struct Reached {
    std::int32_t Cells = 0;
    std::int64_t Passages = 0;
};
Reached Reach(const CellMaze& maze, std::int32_t from) {
    Reached reached;
    // A negative step count marks a cell that cannot be reached, so counting the others gives the
    // cells connected to the start.
    const std::vector<std::int32_t> steps = PassageSteps(maze, from);
    reached.Cells = static_cast<std::int32_t>(
        std::count_if(steps.begin(), steps.end(), [](std::int32_t s) { return s >= 0; }));
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::int32_t cell = 0; cell < maze.Grid().Cells(); ++cell) {
        const int count = maze.Grid().Neighbours(cell, neighbours);
        // A passage counts from the cell with the lower number. The comparison also has to turn
        // away the outline's openings, which works as long as NoCell is below every cell number.
        for (int side = 0; side < count; ++side)
            reached.Passages += neighbours[static_cast<std::size_t>(side)] > cell && maze.IsOpen(cell, side);
    }
    return reached;
}

// The sides open in the outline (those with no cell beyond).
std::int32_t OutlineOpenings(const CellMaze& maze) {
    std::int32_t open = 0;
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::int32_t cell = 0; cell < maze.Grid().Cells(); ++cell) {
        const int count = maze.Grid().Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side)
            open += neighbours[static_cast<std::size_t>(side)] == NoCell && maze.IsOpen(cell, side);
    }
    return open;
}

std::int32_t DeadEnds(const CellMaze& maze) {
    std::int32_t dead = 0;
    // One set bit is one open side. An opened entrance or exit is a bit too, so a dead end that
    // receives an opening is no longer counted.
    for (std::int32_t cell = 0; cell < maze.Grid().Cells(); ++cell)
        dead += std::popcount(maze.OpenSides(cell)) == 1;
    return dead;
}

// Dead ends with a second neighbour, which a loop can open.
std::int32_t OpenableDeadEnds(const CellMaze& maze) {
    std::int32_t dead = 0;
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::int32_t cell = 0; cell < maze.Grid().Cells(); ++cell) {
        const int count = maze.Grid().Neighbours(cell, neighbours);
        // The one open side leads to a neighbour already, so a second real neighbour is needed for
        // a wall to open. A triangle with two sides on the outline has 3 - 2 = 1 and is left out.
        dead += std::popcount(maze.OpenSides(cell)) == 1 &&
                count - std::count(neighbours.begin(), neighbours.begin() + count, NoCell) >= 2;
    }
    return dead;
}

TEST(CellShapeTest, EveryShapeOnEveryGridItFitsIsOneTreeOverExactlyTheCellsInside) {
    for (const GridKind kind : ShapedKinds)
        for (const GridRooms rooms : {GridRooms{12, 12}, GridRooms{40, 25}, GridRooms{9, 60}})
            for (const BuiltInShapeRow& shape : BuiltInShapes) {
                SCOPED_TRACE(std::string(KindRow(kind).Name) + " " + std::to_string(rooms.Across) + "x" +
                             std::to_string(rooms.Down) + " " + shape.Name);
                const auto base = MakeCellGrid(kind, rooms);
                CellMask mask = MaskInsideOutline(*base, ShapeOutline(shape.Shape));
                // JoinParts adds cells to the mask in place, so the shape as drawn is copied
                // first; the counts and the numbering check below need it.
                const CellMask inside = mask;
                // A shape's tips may stand apart on small grids, and triangles touch only along
                // their sides: a few cells of bridges join them.
                const std::int32_t bridged = JoinParts(*base, mask);
                // The allowance is a tenth of the cells plus 4: a shape of 80 cells may take 12
                // more.
                EXPECT_LE(bridged, MaskedCount(inside) / 10 + 4);
                ASSERT_GE(MaskedCount(mask), 2);
                const MaskedCells grid(*base, mask);
                ASSERT_EQ(grid.Cells(), MaskedCount(inside) + bridged);
                for (std::int32_t held = 0; held < grid.Base().Cells(); ++held) {
                    // Cells of the masked grid have numbers of their own. Going from a base cell
                    // to its masked number and back has to return the same cell.
                    if (inside[static_cast<std::size_t>(held)] != 0) {
                        ASSERT_EQ(grid.BaseCell(grid.CellOf(held)), held);
                    }
                }
                for (const MazeMethod method : {MazeMethod::Backtracker, MazeMethod::Wilson}) {
                    CellMaze maze(grid);
                    MazeRandom random(27);
                    MakeRecipeMaze({{method}, 0, EndsRule::Corners}, maze, random);
                    const Reached reached = Reach(maze, maze.Entrance().Cell);
                    EXPECT_EQ(reached.Cells, grid.Cells());
                    EXPECT_EQ(reached.Passages, grid.Cells() - 1);
                    EXPECT_EQ(OutlineOpenings(maze), 2);
                    for (const CellOpening end : {maze.Entrance(), maze.Exit()})
                        ASSERT_EQ(grid.Outline(end.Cell).Sides[static_cast<std::size_t>(end.Side)].Neighbour,
                                  NoCell);
                    const std::vector<std::int32_t> solution = SolveCells(maze);
                    ASSERT_FALSE(solution.empty());
                    EXPECT_EQ(solution.front(), maze.Entrance().Cell);
                    EXPECT_EQ(solution.back(), maze.Exit().Cell);
                }
            }
}

TEST(CellShapeTest, ShapesKeepTheirProportionsAndFillTheGridOneWay) {
    const auto base = MakeCellGrid(GridKind::Square, {60, 30});
    struct Case {
        BuiltInShape Shape;
        double Ratio; // width over height
    };
    for (const Case c : {Case{BuiltInShape::Circle, 1.0}, Case{BuiltInShape::Diamond, 0.75}}) {
        const CellMask mask = MaskInsideOutline(*base, ShapeOutline(c.Shape));
        // The limits start outside the grid and the wrong way round, so the first held cell sets
        // all four.
        std::int32_t left = 60, right = -1, top = 30, bottom = -1;
        for (std::int32_t cell = 0; cell < base->Cells(); ++cell)
            if (mask[static_cast<std::size_t>(cell)] != 0) {
                // Cells are numbered row by row, 60 to a row: cell 125 is column 5 of row 2.
                left = std::min(left, cell % 60);
                right = std::max(right, cell % 60);
                top = std::min(top, cell / 60);
                bottom = std::max(bottom, cell / 60);
            }
        EXPECT_LE(top, 1);
        EXPECT_GE(bottom, 28);
        // Both limits are held cells, hence the + 1. A circle over 30 rows comes out near 30
        // columns, ratio 1.0, and a diamond near 22 or 23 columns, ratio about 0.75.
        EXPECT_NEAR((right - left + 1) / static_cast<double>(bottom - top + 1), c.Ratio, 0.1);
        EXPECT_NEAR((left + right) / 2.0, 29.5, 1.0); // centred
    }
}

// A square grid's mask from rows of text: '#' held.
CellMask MaskOf(const std::vector<std::string>& rows) {
    // Rows are appended one after another, in the order a square grid numbers its cells, so they
    // need to be of equal length.
    CellMask mask;
    for (const std::string& row : rows)
        for (const char c : row)
            mask.push_back(c == '#');
    return mask;
}

TEST(CellShapeTest, PartsThatDoNotTouchAreJoinedByTheShortestBridges) {
    struct Case {
        std::vector<std::string> Rows;
        std::int32_t Bridged; // the fewest cells that join all parts
    };
    // In the first case the gap is six cells wide. In the second, five single cells need four
    // joins of one cell each, two along the top row and one down each side. The last is one piece
    // already and gets nothing.
    const Case cases[] = {
        {{"##......##", "##......##", ".........."}, 6},
        {{"#.#.#", ".....", "#...#"}, 4},
        // Touching only at a corner is not touching.
        {{"#...", ".#..", "...."}, 1},
        {{"###.", "###.", "...."}, 0},
    };
    for (const Case& c : cases) {
        const GridRooms rooms{static_cast<std::int32_t>(c.Rows.front().size()),
                              static_cast<std::int32_t>(c.Rows.size())};
        const auto base = MakeCellGrid(GridKind::Square, rooms);
        CellMask mask = MaskOf(c.Rows);
        const CellMask before = mask;
        EXPECT_EQ(JoinParts(*base, mask), c.Bridged) << c.Rows.front();
        for (std::size_t i = 0; i < mask.size(); ++i)
            ASSERT_TRUE(before[i] == 0 || mask[i] != 0); // nothing taken away
        const MaskedCells grid(*base, mask);
        CellMaze maze(grid);
        MazeRandom random(5);
        MakeRecipeMaze({{MazeMethod::Kruskal}, 0, EndsRule::Corners}, maze, random);
        EXPECT_EQ(Reach(maze, 0).Cells, grid.Cells()) << c.Rows.front();
    }
}

TEST(CellLoopsTest, TheShareOfDeadEndsIsRemovedAndTheSolutionStaysShortest) {
    for (const GridKind kind : {GridKind::Square, GridKind::Hex, GridKind::Triangle, GridKind::Polar})
        for (const int percent : {0, 1, 25, 50, 90, 100}) {
            SCOPED_TRACE(std::string(KindRow(kind).Name) + " " + std::to_string(percent));
            const auto grid =
                MakeCellGrid(kind, kind == GridKind::Polar ? GridRooms{14, 1} : GridRooms{30, 20});
            CellMaze maze(*grid);
            MazeRandom random(404);
            CarveBacktracker(maze, random);
            // The ends are still shut here and OpenEnds comes after the counting; opened first,
            // they would take dead ends on the outline out of the counts.
            const std::int32_t before = OpenableDeadEnds(maze);
            const std::int32_t opened = OpenLoops(maze, percent, random);
            const std::int32_t removed = before - OpenableDeadEnds(maze);
            // The + 50 rounds the share to the nearest whole: 37 dead ends at 25 percent give (925
            // + 50) / 100 = 9. One off is allowed, since a wall opened between two dead ends
            // removes both at once.
            EXPECT_NEAR(removed, (before * percent + 50) / 100, 1);
            const Reached reached = Reach(maze, 0);
            EXPECT_EQ(reached.Cells, grid->Cells());
            // The maze starts as a tree with one passage fewer than cells, so every wall opened
            // since adds exactly one.
            EXPECT_EQ(reached.Passages, grid->Cells() - 1 + opened);
            maze.OpenEnds();
            // The solution is a shortest way: as long as the breadth-first steps to the exit.
            const std::vector<std::int32_t> solution = SolveCells(maze);
            ASSERT_FALSE(solution.empty());
            EXPECT_EQ(static_cast<std::int32_t>(solution.size()) - 1,
                      PassageSteps(maze, maze.Entrance().Cell)[static_cast<std::size_t>(maze.Exit().Cell)]);
        }
}

TEST(CellLoopsTest, TheRecipeCountsTheWallsItOpens) {
    const auto grid = MakeCellGrid(GridKind::Hex, {20, 20});
    CellMaze perfect(*grid), braided(*grid);
    MazeRandom one(8), two(8);
    EXPECT_EQ(MakeRecipeMaze({{MazeMethod::Prim}, 0, EndsRule::Corners}, perfect, one).LoopsOpened, 0);
    const std::int32_t opened =
        MakeRecipeMaze({{MazeMethod::Prim}, 50, EndsRule::Corners}, braided, two).LoopsOpened;
    EXPECT_GT(opened, 0);
    EXPECT_EQ(Reach(braided, 0).Passages, Reach(perfect, 0).Passages + opened);
}

// The greatest distance along the passages between two cells of the outline, by trying them all.
std::int32_t LongestByEveryPair(const CellMaze& maze) {
    std::int32_t longest = 0;
    const std::vector<std::int32_t> outline = OutlineCells(maze.Grid());
    for (const std::int32_t a : outline) {
        const std::vector<std::int32_t> steps = PassageSteps(maze, a);
        for (const std::int32_t b : outline)
            longest = std::max(longest, steps[static_cast<std::size_t>(b)]);
    }
    return longest;
}

TEST(CellEndsTest, LongestIsTheFurthestPairOfTheOutline) {
    for (const GridKind kind : {GridKind::Square, GridKind::Hex, GridKind::Triangle, GridKind::Polar})
        for (const CellMethodRow& method : CellMethods)
            for (std::uint64_t seed = 0; seed < 6; ++seed) {
                SCOPED_TRACE(std::string(KindRow(kind).Name) + " " + MethodRow(method.Method).Name + " " +
                             std::to_string(seed));
                // Outside the polar grid the width follows the seed, 7 to 12 rooms, so the six
                // rounds differ in size as well as in draws.
                const auto base = MakeCellGrid(kind, kind == GridKind::Polar
                                                         ? GridRooms{5, 1}
                                                         : GridRooms{7 + static_cast<std::int32_t>(seed), 6});
                // The masked grid has to live as long as the maze built on it, so its owner is
                // declared out here and not inside the branch.
                std::unique_ptr<CellGrid> shaped;
                // Odd seeds cut a heart from the grid, so the rule is also tried on a ragged
                // outline.
                if (kind != GridKind::Polar && seed % 2 == 1) {
                    CellMask mask = MaskInsideOutline(*base, ShapeOutline(BuiltInShape::Heart));
                    JoinParts(*base, mask);
                    shaped = std::make_unique<MaskedCells>(*base, mask);
                }
                const CellGrid& grid = shaped ? *shaped : *base;
                CellMaze maze(grid);
                MazeRandom random(seed);
                MakeRecipeMaze({{method.Method}, 0, EndsRule::Longest}, maze, random);
                const std::int32_t between =
                    PassageSteps(maze, maze.Entrance().Cell)[static_cast<std::size_t>(maze.Exit().Cell)];
                // The distance is compared, not the cells, because several pairs can be equally
                // far apart.
                EXPECT_EQ(between, LongestByEveryPair(maze));
                EXPECT_EQ(static_cast<std::int32_t>(SolveCells(maze).size()), between + 1);
                EXPECT_EQ(OutlineOpenings(maze), 2);
            }
}

TEST(CellEndsTest, RandomEndsAreAtLeastHalfTheLongestApartAndCentreEndsInside) {
    const auto grid = MakeCellGrid(GridKind::Square, {15, 15});
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        CellMaze maze(*grid);
        MazeRandom random(seed);
        MakeRecipeMaze({{MazeMethod::Wilson}, 0, EndsRule::Random}, maze, random);
        const std::int32_t between =
            PassageSteps(maze, maze.Entrance().Cell)[static_cast<std::size_t>(maze.Exit().Cell)];
        // Doubling avoids integer halving: with a longest way of 41 steps, 20 fails since 40 < 41,
        // though 41 / 2 would be rounded down to 20 and let it pass.
        EXPECT_GE(2 * between, LongestByEveryPair(maze)) << seed;
        EXPECT_NE(maze.Entrance().Cell, maze.Exit().Cell);
        EXPECT_EQ(OutlineOpenings(maze), 2);
    }
    CellMaze maze(*grid);
    MazeRandom random(1);
    MakeRecipeMaze({{MazeMethod::Prim}, 0, EndsRule::Centre}, maze, random);
    // The middle of 15 by 15 rooms is row 7, column 7, so cell 7 * 15 + 7 = 112. No side leads out
    // of it, hence the -1 and the single opening in the outline.
    EXPECT_EQ(maze.Exit().Cell, 7 * 15 + 7);
    EXPECT_EQ(maze.Exit().Side, -1);
    EXPECT_EQ(OutlineOpenings(maze), 1);
    EXPECT_EQ(SolveCells(maze).back(), 7 * 15 + 7);
    // DeadEnds counts by open sides alone, while the figures leave the maze's two ends out. So
    // cell 112 and cell 0 are taken off, each just when it has a single open side and was
    // therefore counted in the first place.
    EXPECT_EQ(MeasureCells(maze, SolveCells(maze)).DeadEnds,
              DeadEnds(maze) - (std::popcount(maze.OpenSides(7 * 15 + 7)) == 1) -
                  (std::popcount(maze.OpenSides(0)) == 1));
}

TEST(CellEndsTest, TheDefaultRulesKeepTheGridsOwnOpenings) {
    for (const GridKindRow& kind : GridKinds) {
        const auto grid =
            MakeCellGrid(kind.Kind, kind.Kind == GridKind::Polar ? GridRooms{9, 1} : GridRooms{9, 7});
        for (const CellMethodRow& method : CellMethods) {
            CellMaze made(*grid), recipe(*grid);
            // Equal seeds make the comparison cell by cell possible: the default rule must not use
            // up a draw before or during carving, or the two mazes would part ways.
            MazeRandom one(3), two(3);
            MakeCellMaze(method.Method, made, one);
            MakeRecipeMaze({{method.Method}, 0, DefaultEnds(kind.Kind)}, recipe, two);
            for (std::int32_t cell = 0; cell < grid->Cells(); ++cell)
                ASSERT_EQ(made.OpenSides(cell), recipe.OpenSides(cell)) << kind.Name;
            // The exit is compared by itself because a polar maze ends in the centre with no outer
            // side open, which the open sides cannot show.
            EXPECT_EQ(recipe.Exit().Cell, grid->Exit().Cell);
            EXPECT_EQ(recipe.Exit().Side, grid->Exit().Side);
        }
    }
}

TEST(CellEndsTest, ThePolarGridsCornersAreOnItsOutline) {
    const auto grid = MakeCellGrid(GridKind::Polar, {6, 1});
    CellMaze maze(*grid);
    MazeRandom random(4);
    MakeRecipeMaze({{MazeMethod::Kruskal}, 0, EndsRule::Corners}, maze, random);
    // The polar grid's own exit is in the centre with side -1; the corners rule has to put it on
    // the outline instead, which makes two openings.
    EXPECT_GE(maze.Exit().Side, 0);
    EXPECT_EQ(OutlineOpenings(maze), 2);
    // The ends go to opposite halves, with the entrance left of the centre and the exit right of
    // it.
    EXPECT_LT(grid->Middle(maze.Entrance().Cell).X, grid->Centre().X);
    EXPECT_GT(grid->Middle(maze.Exit().Cell).X, grid->Centre().X);
}

TEST(GrowingShareTest, MethodNamesTakeTheGrowingTreesShare) {
    struct Case {
        const char* Text;
        std::optional<MethodChoice> Choice;
    };
    // The share after the colon is a whole percentage from 0 to 100 in digits alone: 007 reads as
    // 7, while 101, a sign, a trailing letter or nothing at all is refused. Prim takes no share,
    // and a name given without one holds 50.
    const Case cases[] = {
        {"prim", MethodChoice{MazeMethod::Prim, 50}},
        {"growing-tree", MethodChoice{MazeMethod::GrowingTree, 50}},
        {"growing-tree:0", MethodChoice{MazeMethod::GrowingTree, 0}},
        {"growing-tree:100", MethodChoice{MazeMethod::GrowingTree, 100}},
        {"growing-tree:007", MethodChoice{MazeMethod::GrowingTree, 7}},
        {"growing-tree:101", std::nullopt},
        {"growing-tree:", std::nullopt},
        {"growing-tree:-1", std::nullopt},
        {"growing-tree:+5", std::nullopt},
        {"growing-tree:5x", std::nullopt},
        {"prim:50", std::nullopt},
        {"tree", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMethodChoice(c.Text), c.Choice) << c.Text;
    // The usual share of 50 is left off the name, so parsing the name gives back the same choice
    // either way.
    EXPECT_EQ(MethodChoiceName({MazeMethod::GrowingTree, 30}), "growing-tree:30");
    EXPECT_EQ(MethodChoiceName({MazeMethod::GrowingTree, 50}), "growing-tree");
}

TEST(GrowingShareTest, TheShareSpansPrimLikeToBacktrackerLikeTextures) {
    // Dead ends per cell: about a third for Prim's, a tenth for the backtracker.
    const auto grid = MakeCellGrid(GridKind::Square, {80, 80});
    const auto deadShare = [&](int share) {
        CellMaze maze(*grid);
        MazeRandom random(11);
        CarveGrowingTreeShare(maze, random, share);
        EXPECT_EQ(Reach(maze, 0).Passages, grid->Cells() - 1);
        return DeadEnds(maze) / static_cast<double>(grid->Cells());
    };
    EXPECT_GT(deadShare(0), 0.25);
    EXPECT_LT(deadShare(100), 0.13);
    const double half = deadShare(50);
    EXPECT_LT(deadShare(25), deadShare(0) + 1e-9);
    EXPECT_GT(half, deadShare(100));
    EXPECT_LT(half, deadShare(0));
    // Share 50 is the growing tree as it always was.
    CellMaze made(*grid), shared(*grid);
    // Share 50 has to use its draws exactly as the plain growing tree does; one draw more or less
    // would shift the rest of the maze.
    MazeRandom one(2), two(2);
    CarveGrowingTree(made, one);
    CarveGrowingTreeShare(shared, two, 50);
    for (std::int32_t cell = 0; cell < grid->Cells(); ++cell)
        ASSERT_EQ(made.OpenSides(cell), shared.OpenSides(cell));
}

TEST(GrowingShareTest, TheSquareBlockGridTakesTheShareToo) {
    for (const int share : {0, 100}) {
        // The grid is a view over the vector's bytes, one for each block, so the vector has to
        // outlive it. 61 blocks a side make 30 rooms, 2 * 30 + 1.
        std::vector<std::uint8_t> cells(61 * 61);
        const MazeGrid grid{61, 61, cells.data()};
        MazeRandom random(6);
        MakeMazeByChoice({MazeMethod::GrowingTree, share}, grid, random);
        const MazeFigures figures = MeasureMaze(grid, SolveMaze(grid));
        const double dead = figures.DeadEnds / static_cast<double>(figures.Rooms);
        // The limits are those of the cell grids above, so both carvers have to give the share the
        // same meaning.
        if (share == 0) {
            EXPECT_GT(dead, 0.25);
        } else {
            EXPECT_LT(dead, 0.13);
        }
    }
}

} // namespace
} // namespace tessarin
