// SPDX-License-Identifier: MIT
// The difficulty levels' goals, measured as a puzzle maker would: a few hundred mazes per level,
// kept by their score as the command keeps them, on grids from small to a corridor book's.
#include "maze/DifficultyScore.h"

#include "formats/MazeBook.h"
#include "maze/Random.h"
#include "maze/cells/CellGrids.h"
#include "maze/cells/CellRecipe.h"
#include "maze/cells/CellScore.h"
#include "maze/cells/CellShapes.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// Both tests wrap a grid in a Grid subclass and pass it to ExpectGoals. ExpectGoals works out a
// score band per level from that grid's own scorer, has Keep draw seeds until enough mazes fall
// inside each band, and compares the averages. BlockGrid and CellsGrid reduce a maze to the same
// Scored figures, so one set of goals covers square blocks, other cell kinds and a masked shape.
constexpr MethodChoice Easy{MazeMethod::Prim}, Medium{MazeMethod::Wilson}, Hard{MazeMethod::Backtracker};

struct Scored {
    std::int64_t Score = 0;
    std::int64_t Length = 0; // the solution's rooms
    // Solution rooms over all rooms, a fraction that compares across grid sizes: 240 of 960 rooms
    // gives 0.25.
    double Share = 0;
    std::int32_t Decisions = 0;
    std::int32_t Depth = 0;
};

// Makes and measures mazes of one grid: the square block grid, or a grid of cells.
class Grid {
public:
    virtual ~Grid() = default;
    virtual Scored Make(MethodChoice method, std::uint64_t seed) = 0;
    // The returned function captures this, so it must not outlive the grid; each call makes and
    // measures a whole maze.
    MazeScorer Scorer() {
        return [this](MethodChoice method, std::uint64_t seed) { return Make(method, seed).Score; };
    }
};

class BlockGrid final : public Grid {
public:
    explicit BlockGrid(MazeShape shape)
        : FShape(shape), FCells(static_cast<std::size_t>(shape.Width) * shape.Height) {}
    Scored Make(MethodChoice method, std::uint64_t seed) override {
        // A view over FCells, which every call reuses: the next maze overwrites this one, and only
        // the figures outlast it.
        const MazeGrid grid{FShape.Width, FShape.Height, FCells.data()};
        MazeRandom random(seed);
        MakeMazeByChoice(method, grid, random);
        const std::vector<MazeCell> solution = SolveMaze(grid);
        const MazeFigures figures = MeasureMaze(grid, solution);
        Scored scored;
        // Depth is filled in here through the last argument, not by an assignment like the other
        // fields.
        scored.Score = ScoreBlockMaze(grid, solution, figures, scored.Depth);
        scored.Length = figures.SolutionRooms;
        scored.Share = figures.SolutionRooms / static_cast<double>(figures.Rooms);
        scored.Decisions = figures.Decisions;
        return scored;
    }

private:
    MazeShape FShape;
    std::vector<std::uint8_t> FCells;
};

class CellsGrid final : public Grid {
public:
    explicit CellsGrid(const CellGrid& grid) : FGrid(grid) {}
    Scored Make(MethodChoice method, std::uint64_t seed) override {
        CellMaze maze(FGrid);
        MazeRandom random(seed);
        MakeRecipeMaze({method, 0, DefaultEnds(FGrid.Kind())}, maze, random);
        const std::vector<std::int32_t> solution = SolveCells(maze);
        const MazeFigures figures = MeasureCells(maze, solution);
        const MazeScore score = ScoreCells(maze, solution, figures);
        // The values follow the declaration order of Scored, so reordering its fields means
        // reordering these too.
        return {score.Hundredths, figures.SolutionRooms,
                figures.SolutionRooms / static_cast<double>(figures.Rooms), figures.Decisions,
                score.FalseBranchDepth};
    }

private:
    // Borrowed, so the grid must outlive this object.
    const CellGrid& FGrid;
};

struct Level {
    std::vector<Scored> Kept;
    double Share = 0;
    double Decisions = 0;
    double Depth = 0;
};

// `count` mazes of the method whose scores lie in the band, drawn from seed `first` on.
Level Keep(Grid& grid, MethodChoice method, ScoreBand band, int count, std::uint64_t first) {
    Level level;
    // Runs until count mazes are kept, however many seeds that takes, so the band must be one the
    // method can reach.
    for (std::uint64_t seed = first; static_cast<int>(level.Kept.size()) < count; ++seed) {
        const Scored scored = grid.Make(method, seed);
        if (band.Contains(scored.Score))
            level.Kept.push_back(scored);
    }
    for (const Scored& maze : level.Kept) {
        // Dividing each term by count, which equals the size of Kept, turns the sums into means:
        // decisions of 10, 12, 14 and 16 add 2.5 + 3 + 3.5 + 4 = 13.
        level.Share += maze.Share / count;
        level.Decisions += static_cast<double>(maze.Decisions) / count;
        level.Depth += static_cast<double>(maze.Depth) / count;
    }
    return level;
}

// How often a hard maze's solution is no longer than an easy one's, over all pairs.
double NoLonger(const Level& hard, const Level& easy) {
    std::int64_t pairs = 0, shorter = 0;
    for (const Scored& h : hard.Kept)
        for (const Scored& e : easy.Kept) {
            ++pairs;
            // A tie counts against the hard maze. Hard lengths 50 and 80 against easy 30 and 50
            // give one hit in four pairs, 0.25. Both levels must hold mazes, or the division has
            // no pairs.
            shorter += h.Length <= e.Length;
        }
    return static_cast<double>(shorter) / static_cast<double>(pairs);
}

void ExpectGoals(Grid& grid, double mostNoLonger) {
    constexpr int Count = 300;
    const MazeScorer scorer = grid.Scorer();
    // Bands come from this grid's scores, so they fit its size; the medium band is derived from
    // the easy and hard methods, not from Medium itself.
    const Level easy = Keep(grid, Easy, EasyBand(scorer, Easy), Count, 1);
    const Level medium = Keep(grid, Medium, MediumBand(scorer, Easy, Hard), Count, 1);
    const Level hard = Keep(grid, Hard, HardBand(scorer, Hard), Count, 1);
    EXPECT_GE(hard.Share, 3 * easy.Share);
    EXPECT_GE(hard.Decisions, easy.Decisions);
    EXPECT_GE(hard.Depth, 2 * easy.Depth);
    // With 300 mazes a level there are 90,000 pairs: a limit of 0.05 allows 4,500 of them, and 0
    // requires every hard solution to be longer than every easy one.
    EXPECT_LE(NoLonger(hard, easy), mostNoLonger);
    EXPECT_GT(medium.Share, easy.Share);
    EXPECT_LT(medium.Share, hard.Share);
    EXPECT_GT(medium.Depth, easy.Depth);
    std::printf("  share %.3f %.3f %.3f  decisions %.1f %.1f %.1f  depth %.1f %.1f %.1f  no longer %.4f\n",
                easy.Share, medium.Share, hard.Share, easy.Decisions, medium.Decisions, hard.Decisions,
                easy.Depth, medium.Depth, hard.Depth, NoLonger(hard, easy));
}

TEST(DifficultyScoreTest, LevelsMeetTheirGoalsOnTheSquareGrid) {
    struct Case {
        MazeShape Shape;
        double MostNoLonger;
    };
    // A corridor book's grid: two mazes a page of A4 with passages of 7 mm.
    BookLayout book;
    book.PerPage = 2;
    const std::optional<MazeShape> corridor = MazeBook::ShapeForCorridor(book, WallStyle::Thin, 7);
    // Stops the test before the case list below dereferences an empty optional.
    ASSERT_TRUE(corridor);
    for (const Case c : {Case{{31, 31}, 0.05}, Case{{51, 51}, 0}, Case{{63, 61}, 0}, Case{*corridor, 0}}) {
        SCOPED_TRACE(std::to_string(c.Shape.Width) + "x" + std::to_string(c.Shape.Height));
        BlockGrid grid(c.Shape);
        ExpectGoals(grid, c.MostNoLonger);
    }
}

TEST(DifficultyScoreTest, LevelsMeetTheirGoalsOnOtherGridsAndShapes) {
    const auto hex = MakeCellGrid(GridKind::Hex, {25, 25});
    const auto triangle = MakeCellGrid(GridKind::Triangle, {36, 25});
    const auto polar = MakeCellGrid(GridKind::Polar, {15, 1});
    const auto square = MakeCellGrid(GridKind::Square, {40, 40});
    CellMask mask = MaskInsideOutline(*square, ShapeOutline(BuiltInShape::Heart));
    JoinParts(*square, mask);
    const MaskedCells heart(*square, mask);
    // Plain pointers into the locals above, which stay alive until the loop ends.
    const std::vector<const CellGrid*> grids{hex.get(), triangle.get(), polar.get(), &heart};
    for (const CellGrid* cells : grids) {
        SCOPED_TRACE(std::string(KindRow(cells->Kind()).Name) + " " + std::to_string(cells->Cells()));
        CellsGrid grid(*cells);
        ExpectGoals(grid, 0);
    }
}

} // namespace
} // namespace tessarin
