// SPDX-License-Identifier: MIT
#include "PuzzleBook.h"

#include "formats/TaskThreads.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "maze/cells/CellMaze.h"
#include "maze/cells/CellMethods.h"
#include "system/Processors.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>

namespace tessarin::batch {

PuzzleBook::PuzzleBook(const std::string& path, const BookLayout& layout, const VectorLabelFace& face,
                       const RunMazes& mazes, WallStyle walls, bool answers, bool methodsByMaze)
    : FFile(path), FBook(layout, face, FFile), FShape(layout.Shape), FRun(mazes), FWalls(walls),
      FAnswers(answers), FMethodsByMaze(methodsByMaze),
      FThreads(layout.Threads > 0 ? layout.Threads : UsableProcessors()) {}

void PuzzleBook::Placed(const WrittenMaze& maze) {
    const std::string method =
        FMethodsByMaze ? MethodChoiceName({maze.Method, maze.GrowingShare}) : std::string();
    if (maze.Cells != nullptr)
        FBook.Add(CellDescription{maze.Cells, {}}, FMazes.size() + 1, maze.Seed, maze.Level, method);
    else
        FBook.Add({FShape, maze.Grid, {}, FWalls}, FMazes.size() + 1, maze.Seed, maze.Level, method);
    FMazes.push_back({maze.Seed, {maze.Method, maze.GrowingShare}, maze.Level});
}

namespace {

// Gives `use` the items 0 to count - 1 in order, each made by `make` on one of `threads` threads
// of its own while the ones before it are used, at most `ahead` made and waiting at a time.
template <class Made, class MakeItem, class UseItem>
void MadeInOrder(std::size_t count, unsigned threads, std::size_t ahead, const MakeItem& make,
                 const UseItem& use) {
    if (threads <= 1 || ahead <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Made made = make(i);
            use(made, i);
        }
        return;
    }
    TaskThreads workers(threads);
    std::deque<std::future<Made>> waiting;
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (; next < count && waiting.size() < ahead; ++next) {
            auto task = std::make_shared<std::packaged_task<Made()>>([&make, next] { return make(next); });
            waiting.push_back(task->get_future());
            workers.Run([task] { (*task)(); });
        }
        Made made = waiting.front().get();
        waiting.pop_front();
        use(made, i);
    }
}

// The most cells of the answers' grids made ahead and waiting at once.
constexpr std::uint64_t MostCellsAhead = std::uint64_t{1} << 22;

struct BlockAnswer {
    OwnedMazeGrid Grid;
    std::vector<MazeCell> Path;
};

struct CellAnswer {
    std::unique_ptr<CellMaze> Maze;
    std::vector<std::int32_t> Path;
};

} // namespace

// The answer pages, after all the puzzles and in their order, each maze made again from its seed
// and method (a few at a time on threads of their own, while the book draws the ones before);
// then the book is finished and put in place. It holds every maze of the run by now, so a stop
// signal that came meanwhile waits for it.
void PuzzleBook::Finished() {
    if (FAnswers) {
        FBook.StartAnswers();
        const auto method = [&](const Answer& maze) {
            return FMethodsByMaze ? MethodChoiceName(maze.Method) : std::string();
        };
        const auto ahead = [&](std::uint64_t cells) {
            return static_cast<std::size_t>(std::min<std::uint64_t>(
                2 * std::uint64_t{FThreads}, MostCellsAhead / std::max<std::uint64_t>(cells, 1)));
        };
        if (const CellGrid* shared = FRun.Cells()) {
            MadeInOrder<CellAnswer>(
                FMazes.size(), FThreads, ahead(static_cast<std::uint64_t>(shared->Cells())),
                [&](std::size_t i) {
                    CellAnswer made{std::make_unique<CellMaze>(*shared), {}};
                    FRun.Make(FMazes[i].Method, FMazes[i].Seed, *made.Maze, false, made.Path);
                    made.Path = SolveCells(*made.Maze);
                    return made;
                },
                [&](CellAnswer& made, std::size_t i) {
                    FBook.Add(CellDescription{made.Maze.get(), made.Path}, i + 1, FMazes[i].Seed,
                              FMazes[i].Level, method(FMazes[i]));
                });
        } else {
            MadeInOrder<BlockAnswer>(
                FMazes.size(), FThreads,
                ahead(static_cast<std::uint64_t>(FShape.Width) * static_cast<std::uint64_t>(FShape.Height)),
                [&](std::size_t i) {
                    BlockAnswer made{OwnedMazeGrid(FShape), {}};
                    FRun.Make(FMazes[i].Method, FMazes[i].Seed, made.Grid, false, made.Path);
                    made.Path = SolveMaze(made.Grid);
                    return made;
                },
                [&](BlockAnswer& made, std::size_t i) {
                    FBook.Add({FShape, made.Grid, made.Path, FWalls}, i + 1, FMazes[i].Seed, FMazes[i].Level,
                              method(FMazes[i]));
                });
        }
    }
    FBook.Finish();
    FFile.Replace();
}

} // namespace tessarin::batch
