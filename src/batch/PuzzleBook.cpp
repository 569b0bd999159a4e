// SPDX-License-Identifier: MIT
#include "PuzzleBook.h"

#include "maze/Random.h"

namespace tessarin::batch {

PuzzleBook::PuzzleBook(const std::string& path, const BookLayout& layout, const VectorLabelFace& face,
                       WallStyle walls, bool answers, bool methodsByMaze)
    : FFile(path), FBook(layout, face, FFile), FShape(layout.Shape), FWalls(walls), FAnswers(answers),
      FMethodsByMaze(methodsByMaze) {}

void PuzzleBook::Placed(const WrittenMaze& maze) {
    FBook.Add({FShape, maze.Grid, {}, FWalls}, FMazes.size() + 1, maze.Seed, maze.Level,
              FMethodsByMaze ? MethodRow(maze.Method).Name : std::string());
    FMazes.push_back({maze.Seed, maze.Method, maze.Level});
}

// The answer pages, after all the puzzles and in their order, each maze made again from its seed;
// then the book is finished and put in place. It holds every maze of the run by now, so a stop
// signal that came meanwhile waits for it.
void PuzzleBook::Finished() {
    if (FAnswers) {
        FBook.StartAnswers();
        OwnedMazeGrid grid(FShape);
        for (std::size_t i = 0; i < FMazes.size(); ++i) {
            MazeRandom random(FMazes[i].Seed);
            MakeMazeBy(FMazes[i].Method, grid, random);
            const std::vector<MazeCell> path = SolveMaze(grid);
            FBook.Add({FShape, grid, path, FWalls}, i + 1, FMazes[i].Seed, FMazes[i].Level,
                      FMethodsByMaze ? MethodRow(FMazes[i].Method).Name : std::string());
        }
    }
    FBook.Finish();
    FFile.Replace();
}

} // namespace tessarin::batch
