// SPDX-License-Identifier: MIT
// What takes every maze a run places (the book, the manifest, the listing), behind one interface.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/cells/CellMaze.h"
#include "maze/methods/MazeMethod.h"

#include <cstdint>
#include <string>

namespace tessarin::batch {

// One maze of a run, once its files are in place.
struct WrittenMaze {
    std::string MazePath;
    std::string AnswerPath; // empty without Answers
    std::int32_t Side = 0;  // the picture's width in pixels, its side when square
    std::uint64_t Seed = 0; // MazeRandom(Seed) with Method makes this maze again
    MazeFigures Figures;    // all 0 unless the options asked for answers, a manifest or a range
    MazeShape Shape;        // on another grid than the square one, its rooms (rings and 1 on the polar grid)
    std::int64_t Page = 0;  // its page in the book; 0 without a book
    std::int64_t AnswerPage = 0; // its answer's page; 0 without a book or without Answers
    MazeMethod Method = MazeMethod::TopplingPosts;
    int Level = 0;                     // 1 to 3 (easy to hard) when the run has levels; 0 otherwise
    int GrowingShare = 50;             // the growing tree's share of newest rooms
    std::int32_t Loops = 0;            // walls the loops opened: 0 for a perfect maze
    std::int32_t FalseBranchDepth = 0; // with Figures: the deepest false branch, in rooms
    std::int64_t Score = 0;            // with Figures: the difficulty score, in hundredths (ScoreMaze)
    ConstMazeGrid Grid{};              // its cells, only during the call
    const CellMaze* Cells = nullptr;   // on another grid than the square one, its maze, the same
};

class PlacedMazeListener {
public:
    virtual ~PlacedMazeListener() = default;
    // Each maze kept, in order, once its files are in place. When the book or the manifest
    // raises, the maze's files are removed again; any failure ends the run.
    virtual void Placed(const WrittenMaze& maze) = 0;
    // Once every maze is placed; not after a stop or a failure.
    virtual void Finished() {}
};

} // namespace tessarin::batch
