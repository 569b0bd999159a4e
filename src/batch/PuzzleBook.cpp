// SPDX-License-Identifier: MIT
#include "PuzzleBook.h"

#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

namespace tessarin::batch {

PuzzleBook::PuzzleBook(const std::string& path, const BookLayout& layout, const VectorLabelFace& face,
                       const RunMazes& mazes, WallStyle walls, bool answers, bool methodsByMaze)
    : FFile(path), FBook(layout, face, FFile), FShape(layout.Shape), FRun(mazes), FWalls(walls),
      FAnswers(answers), FMethodsByMaze(methodsByMaze) {}

void PuzzleBook::Placed(const WrittenMaze& maze) {
    const std::string method =
        FMethodsByMaze ? MethodChoiceName({maze.Method, maze.GrowingShare}) : std::string();
    if (maze.Cells != nullptr)
        FBook.Add(CellDescription{maze.Cells, {}}, FMazes.size() + 1, maze.Seed, maze.Level, method);
    else
        FBook.Add({FShape, maze.Grid, {}, FWalls}, FMazes.size() + 1, maze.Seed, maze.Level, method);
    FMazes.push_back({maze.Seed, {maze.Method, maze.GrowingShare}, maze.Level});
}

// The answer pages, after all the puzzles and in their order, each maze made again from its seed
// and method; then the book is finished and put in place. It holds every maze of the run by now,
// so a stop signal that came meanwhile waits for it.
void PuzzleBook::Finished() {
    if (FAnswers) {
        FBook.StartAnswers();
        const auto method = [&](const Answer& maze) {
            return FMethodsByMaze ? MethodChoiceName(maze.Method) : std::string();
        };
        if (const CellGrid* shared = FRun.Cells()) {
            CellMaze cells(*shared);
            std::vector<std::int32_t> path;
            for (std::size_t i = 0; i < FMazes.size(); ++i) {
                FRun.Make(FMazes[i].Method, FMazes[i].Seed, cells, true, path);
                FBook.Add(CellDescription{&cells, path}, i + 1, FMazes[i].Seed, FMazes[i].Level,
                          method(FMazes[i]));
            }
        } else {
            OwnedMazeGrid grid(FShape);
            std::vector<MazeCell> path;
            for (std::size_t i = 0; i < FMazes.size(); ++i) {
                FRun.Make(FMazes[i].Method, FMazes[i].Seed, grid, true, path);
                FBook.Add({FShape, grid, path, FWalls}, i + 1, FMazes[i].Seed, FMazes[i].Level,
                          method(FMazes[i]));
            }
        }
    }
    FBook.Finish();
    FFile.Replace();
}

} // namespace tessarin::batch
