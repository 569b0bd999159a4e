// SPDX-License-Identifier: MIT
#include "PuzzleBook.h"

#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

namespace tessarin::batch {

PuzzleBook::PuzzleBook(const std::string& path, const BookLayout& layout, const VectorLabelFace& face,
                       WallStyle walls, bool answers, bool methodsByMaze)
    : FFile(path), FBook(layout, face, FFile), FShape(layout.Shape),
      FCells(layout.Grid == GridKind::Square ? nullptr : MakeCellGrid(layout.Grid, layout.Rooms)),
      FWalls(walls), FAnswers(answers), FMethodsByMaze(methodsByMaze) {}

void PuzzleBook::Placed(const WrittenMaze& maze) {
    const std::string method = FMethodsByMaze ? MethodRow(maze.Method).Name : std::string();
    if (maze.Cells != nullptr)
        FBook.Add(CellDescription{maze.Cells, {}}, FMazes.size() + 1, maze.Seed, maze.Level, method);
    else
        FBook.Add({FShape, maze.Grid, {}, FWalls}, FMazes.size() + 1, maze.Seed, maze.Level, method);
    FMazes.push_back({maze.Seed, maze.Method, maze.Level});
}

// The answer pages, after all the puzzles and in their order, each maze made again from its seed
// and method; then the book is finished and put in place. It holds every maze of the run by now,
// so a stop signal that came meanwhile waits for it.
void PuzzleBook::Finished() {
    if (FAnswers) {
        FBook.StartAnswers();
        const auto method = [&](const Answer& maze) {
            return FMethodsByMaze ? std::string(MethodRow(maze.Method).Name) : std::string();
        };
        if (FCells) {
            CellMaze cells(*FCells);
            for (std::size_t i = 0; i < FMazes.size(); ++i) {
                MazeRandom random(FMazes[i].Seed);
                MakeCellMaze(FMazes[i].Method, cells, random);
                const std::vector<std::int32_t> path = SolveCells(cells);
                FBook.Add(CellDescription{&cells, path}, i + 1, FMazes[i].Seed, FMazes[i].Level,
                          method(FMazes[i]));
            }
        } else {
            OwnedMazeGrid grid(FShape);
            for (std::size_t i = 0; i < FMazes.size(); ++i) {
                MazeRandom random(FMazes[i].Seed);
                MakeMazeBy(FMazes[i].Method, grid, random);
                const std::vector<MazeCell> path = SolveMaze(grid);
                FBook.Add({FShape, grid, path, FWalls}, i + 1, FMazes[i].Seed, FMazes[i].Level,
                          method(FMazes[i]));
            }
        }
    }
    FBook.Finish();
    FFile.Replace();
}

} // namespace tessarin::batch
