// SPDX-License-Identifier: MIT
// The puzzle book as a run's listener: a page for every maze placed, then the answer pages, and
// the book put in place under its name once it is complete.
#pragma once

#include "BookFile.h"
#include "PlacedMazeListener.h"
#include "RunMazes.h"
#include "formats/MazeBook.h"
#include "formats/VectorMaze.h"
#include "maze/WallStyle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin::batch {

class PuzzleBook final : public PlacedMazeListener {
public:
    // Makes the book's temporary file beside `path` and writes its first bytes (BookFile,
    // MazeBook); `layout` has the run's shape, method and creation date. With `answers` each
    // maze's key goes on the answer pages, made again from its seed with its method by `mazes`
    // (which must outlive the book). With `methodsByMaze` (a run in levels) each footer names its
    // own mazes' methods.
    PuzzleBook(const std::string& path, const BookLayout& layout, const VectorLabelFace& face,
               const RunMazes& mazes, WallStyle walls, bool answers, bool methodsByMaze = false);

    void Placed(const WrittenMaze& maze) override;
    void Finished() override;

    const BookFile& File() const { return FFile; }

private:
    BookFile FFile;
    MazeBook FBook;
    MazeShape FShape;
    const RunMazes& FRun;
    WallStyle FWalls;
    bool FAnswers;
    bool FMethodsByMaze;
    unsigned FThreads; // the answers are made again on as many threads
    // The answer pages' mazes, made again from their seeds.
    struct Answer {
        std::uint64_t Seed = 0;
        MethodChoice Method;
        int Level = 0;
    };
    std::vector<Answer> FMazes;
};

} // namespace tessarin::batch
