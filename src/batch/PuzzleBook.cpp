// SPDX-License-Identifier: MIT
#include "PuzzleBook.h"

#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

namespace tessarin::batch {

PuzzleBook::PuzzleBook(const std::string& path, const BookLayout& layout, const VectorLabelFace& face,
                       MazeMethod method, WallStyle walls, bool answers)
    : FFile(path), FBook(layout, face, FFile), FShape(layout.Shape),
      FCells(layout.Grid == GridKind::Square ? nullptr : MakeCellGrid(layout.Grid, layout.Rooms)),
      FMethod(method), FWalls(walls), FAnswers(answers) {}

void PuzzleBook::Placed(const WrittenMaze& maze) {
    if (maze.Cells != nullptr)
        FBook.Add(CellDescription{maze.Cells, {}}, FSeeds.size() + 1, maze.Seed);
    else
        FBook.Add({FShape, maze.Grid, {}, FWalls}, FSeeds.size() + 1, maze.Seed);
    FSeeds.push_back(maze.Seed);
}

// The answer pages, after all the puzzles and in their order, each maze made again from its seed;
// then the book is finished and put in place. It holds every maze of the run by now, so a stop
// signal that came meanwhile waits for it.
void PuzzleBook::Finished() {
    if (FAnswers) {
        FBook.StartAnswers();
        if (FCells) {
            CellMaze maze(*FCells);
            for (std::size_t i = 0; i < FSeeds.size(); ++i) {
                MazeRandom random(FSeeds[i]);
                MakeCellMaze(FMethod, maze, random);
                const std::vector<std::int32_t> path = SolveCells(maze);
                FBook.Add(CellDescription{&maze, path}, i + 1, FSeeds[i]);
            }
        } else {
            OwnedMazeGrid grid(FShape);
            for (std::size_t i = 0; i < FSeeds.size(); ++i) {
                MazeRandom random(FSeeds[i]);
                MakeMazeBy(FMethod, grid, random);
                const std::vector<MazeCell> path = SolveMaze(grid);
                FBook.Add({FShape, grid, path, FWalls}, i + 1, FSeeds[i]);
            }
        }
    }
    FBook.Finish();
    FFile.Replace();
}

} // namespace tessarin::batch
