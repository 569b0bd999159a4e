// SPDX-License-Identifier: MIT
// The vector writers' stand-ins: every SVG and PDF they write with the paths' text made here is
// the file cairo writes when it is given the paths itself, byte for byte, over mazes of several
// methods and shapes, answer keys, thin walls, paper, and grids made by hand whose walls close
// into rings, cross, stand alone or fill the grid; and every puzzle book, whose walls all go to
// cairo as stand-ins and whose pages are finished on several threads, is the book cairo writes
// from the real paths on one thread.
#include "PictureFixtures.h"
#include "files/ByteSink.h"
#include "formats/CellDrawing.h"
#include "formats/MazeBook.h"
#include "formats/Paper.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "maze/cells/CellGrid.h"
#include "maze/cells/CellMaze.h"
#include "maze/cells/CellMethods.h"
#include "maze/methods/MazeMethod.h"
#include "picture/LabelFont.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin {
namespace {

struct Case {
    std::string Name;
    MazeShape Shape;
    std::function<void(MazeGrid&)> Fill;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto method = [](MazeMethod m, std::uint64_t seed) {
        return [m, seed](MazeGrid& grid) {
            MazeRandom random(seed);
            MakeMazeBy(m, grid, random);
        };
    };
    cases.push_back({"toppling-posts 41x21", {41, 21}, method(MazeMethod::TopplingPosts, 9)});
    cases.push_back({"kruskal 63x61", {63, 61}, method(MazeMethod::Kruskal, 3)});
    cases.push_back({"wilson 7x201", {7, 201}, method(MazeMethod::Wilson, 4)});
    cases.push_back({"prim 301x9", {301, 9}, method(MazeMethod::Prim, 5)});
    cases.push_back({"hunt-and-kill 201x201", {201, 201}, method(MazeMethod::HuntAndKill, 6)});
    cases.push_back({"smallest 5x5", {5, 5}, method(MazeMethod::TopplingPosts, 1)});
    const auto drawn = [](std::function<bool(int, int)> wall) {
        return [wall](MazeGrid& grid) {
            for (int y = 0; y < grid.MazeHeight; ++y)
                for (int x = 0; x < grid.MazeWidth; ++x)
                    grid.At(x, y) = wall(x, y) ? WallCell : OpenCell;
        };
    };
    cases.push_back({"rings", {13, 9}, drawn([](int x, int y) {
                         return ((x >= 2 && x <= 6) || (x >= 8 && x <= 10)) &&
                                (y == 2 || y == 6 || x == 2 || x == 6 || x == 8 || x == 10) && y >= 2 &&
                                y <= 6;
                     })});
    cases.push_back({"lone blocks", {9, 7}, drawn([](int x, int y) { return x % 2 == 0 && y % 2 == 0; })});
    cases.push_back({"all walls", {5, 5}, drawn([](int, int) { return true; })});
    cases.push_back({"noise", {31, 21}, drawn([](int x, int y) {
                         std::mt19937 random(static_cast<unsigned>(y * 1000 + x));
                         return random() % 2 == 0;
                     })});
    return cases;
}

using test::Font96;

TEST(PathStandInsTest, TheFilesAreCairosOwn) {
    const VectorLabelFace face(Font96());
    for (const Case& c : Cases()) {
        OwnedMazeGrid cells(c.Shape);
        MazeGrid grid = cells;
        c.Fill(grid);
        // A maze's own solution; a grid made by hand gets a path across its top row and down.
        std::vector<MazeCell> path = SolveMaze(grid);
        if (path.empty()) {
            for (int x = 1; x < c.Shape.Width - 1; ++x)
                path.push_back({x, 1});
            for (int y = 2; y < c.Shape.Height - 1; ++y)
                path.push_back({c.Shape.Width - 2, y});
        }
        for (const WallStyle walls : {WallStyle::Block, WallStyle::Thin})
            for (const bool key : {false, true}) {
                const MazeDescription maze{
                    c.Shape, grid, key ? std::span<const MazeCell>(path) : std::span<const MazeCell>(),
                    walls};
                for (const PaperSize* paper : {static_cast<const PaperSize*>(nullptr), &A4Paper}) {
                    SCOPED_TRACE(c.Name + (walls == WallStyle::Thin ? ", thin" : ", block") +
                                 (key ? ", key" : "") + (paper != nullptr ? ", on A4" : ""));
                    MemorySink standIns, cairo;
                    WritePdf(maze, face, standIns, "2026-12-23T15:30:57", paper, StandInUse::EveryPath);
                    WritePdf(maze, face, cairo, "2026-12-23T15:30:57", paper, StandInUse::None);
                    EXPECT_TRUE(standIns.Bytes == cairo.Bytes) << "PDF";
                    if (paper != nullptr)
                        continue;
                    MemorySink svgStandIns, svgCairo;
                    WriteSvg(maze, face, svgStandIns, "A maze & <its> title", StandInUse::EveryPath);
                    WriteSvg(maze, face, svgCairo, "A maze & <its> title", StandInUse::None);
                    EXPECT_TRUE(svgStandIns.Bytes == svgCairo.Bytes) << "SVG";
                }
            }
    }
}

// A sink that takes `room` bytes and fails on the write beyond them, as a full disk does.
struct DiskFull : std::runtime_error {
    DiskFull() : std::runtime_error("the disk is full") {}
};
class FullSink final : public ByteSink {
public:
    explicit FullSink(std::size_t room) : FRoom(room) {}
    void Write(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() > FRoom)
            throw DiskFull();
        FRoom -= bytes.size();
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::uint8_t> Bytes;

private:
    std::size_t FRoom;
};

// A book of `count` mazes of the layout's grid (two methods in turn), with their keys after them
// when asked, its walls given to cairo as `paths`, its pages finished on `threads` threads,
// written into a sink of `room` bytes.
std::vector<std::uint8_t> Book(BookLayout layout, int count, bool answers, StandInUse paths, unsigned threads,
                               std::size_t room = std::size_t(-1)) {
    layout.Created = "2027-01-03T10:00:00";
    layout.Paths = paths;
    layout.Threads = threads;
    const VectorLabelFace face(Font96());
    FullSink sink(room);
    MazeBook book(layout, face, sink);
    const auto seed = [](int i) { return 40 + static_cast<std::uint64_t>(i); };
    const auto number = [](int i) { return static_cast<std::uint64_t>(i) + 1; };
    std::function<void(int, bool)> add;
    OwnedMazeGrid grid(layout.Shape);
    const std::unique_ptr<CellGrid> cells =
        layout.Grid == GridKind::Square ? nullptr : MakeCellGrid(layout.Grid, layout.Rooms);
    if (!cells)
        add = [&](int i, bool key) {
            MazeRandom random(seed(i));
            MakeMazeBy(i % 2 == 0 ? MazeMethod::TopplingPosts : MazeMethod::Kruskal, grid, random);
            const std::vector<MazeCell> solution = key ? SolveMaze(grid) : std::vector<MazeCell>{};
            book.Add({layout.Shape, grid, solution, layout.Walls}, number(i), seed(i), i % 3 + 1);
        };
    else
        add = [&](int i, bool key) {
            CellMaze maze(*cells);
            MazeRandom random(seed(i));
            MakeCellMaze(i % 2 == 0 ? MazeMethod::Backtracker : MazeMethod::Prim, maze, random);
            const std::vector<std::int32_t> solution = key ? SolveCells(maze) : std::vector<std::int32_t>{};
            book.Add(CellDescription{&maze, solution}, number(i), seed(i), i % 3 + 1);
        };
    for (int i = 0; i < count; ++i)
        add(i, false);
    if (answers) {
        book.StartAnswers();
        for (int i = 0; i < count; ++i)
            add(i, true);
    }
    book.Finish();
    return sink.Bytes;
}

TEST(PathStandInsTest, TheBooksAreCairosOwnOnAnyThreads) {
    struct BookCase {
        std::string Name;
        int Count = 1;
        bool Answers = true;
        std::function<void(BookLayout&)> Set;
    };
    const std::vector<BookCase> cases = {
        {"one a page", 3, true,
         [](BookLayout& l) {
             l.Shape = {41, 41};
         }},
        {"four a page, keys two a page", 7, true,
         [](BookLayout& l) {
             l.Shape = {63, 61};
             l.PerPage = 4;
             l.AnswersPerPage = 2;
         }},
        {"sixteen a page, thin walls", 20, true,
         [](BookLayout& l) {
             l.Shape = {21, 21};
             l.PerPage = 16;
             l.Walls = WallStyle::Thin;
         }},
        {"bleed, gutter, answers on the right", 5, true,
         [](BookLayout& l) {
             l.Shape = {31, 45};
             l.PerPage = 2;
             l.Bleed = 9;
             l.Gutter = 10;
             l.FirstPage = 2;
             l.AnswersOnRight = true;
             l.Title = "Mazes";
             l.Labels = BookLabels::Both;
             l.Levels = LevelMarks::Stars;
         }},
        {"hex grid", 5, true,
         [](BookLayout& l) {
             l.Grid = GridKind::Hex;
             l.Rooms = {12, 10};
             l.PerPage = 4;
         }},
        {"polar grid", 3, true,
         [](BookLayout& l) {
             l.Grid = GridKind::Polar;
             l.Rooms = {8, 1};
             l.PerPage = 2;
         }},
        {"no answers", 9, false, [](BookLayout& l) { l.PerPage = 4; }},
        // Grids whose walls the pages' threads leave to the page's own (2^18 cells and more).
        {"a large grid", 1, true,
         [](BookLayout& l) {
             l.Shape = {513, 513};
         }},
    };
    for (const BookCase& c : cases) {
        SCOPED_TRACE(c.Name);
        BookLayout layout;
        c.Set(layout);
        const std::vector<std::uint8_t> cairo = Book(layout, c.Count, c.Answers, StandInUse::None, 1);
        for (const unsigned threads : {1u, 4u, 15u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            EXPECT_TRUE(Book(layout, c.Count, c.Answers, StandInUse::EveryPath, threads) == cairo);
        }
        EXPECT_TRUE(Book(layout, c.Count, c.Answers, StandInUse::LargePaths, 4) == cairo)
            << "the large paths only";
    }
}

// A sink that fails while pages are on their way on the threads: the book raises the sink's own
// failure (from the page that met it, or from Finish), and nothing waits for ever.
TEST(PathStandInsTest, AFailingSinkStopsTheBookOnAnyThreads) {
    BookLayout layout;
    layout.Shape = {41, 41};
    layout.PerPage = 4;
    const std::size_t whole = Book(layout, 24, true, StandInUse::EveryPath, 1).size();
    for (const unsigned threads : {1u, 4u})
        for (const std::size_t room : {std::size_t{100}, whole / 3, whole - 100}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, room for " + std::to_string(room) + " of " +
                         std::to_string(whole) + " bytes");
            EXPECT_THROW(Book(layout, 24, true, StandInUse::EveryPath, threads, room), DiskFull);
        }
}

} // namespace
} // namespace tessarin
