// SPDX-License-Identifier: MIT
// The headless run: many mazes made in parallel, written in order under names that stay unique.
#pragma once

#include "Generate.h"
#include "formats/MazeBook.h"
#include "formats/MazeFormat.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/methods/MazeMethod.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarin::batch {

struct WrittenMaze;

// One part of a run made at one level (--levels): its mazes' level (1 easy, 2 medium, 3 hard),
// method, solution range and count.
struct LevelPart {
    int Level = 0;
    MazeMethod Method = MazeMethod::TopplingPosts;
    std::int64_t MinSolution = 0;
    std::int64_t MaxSolution = std::numeric_limits<std::int64_t>::max();
    std::uint64_t Count = 0;
};

struct BatchOptions {
    // The grid of every maze: a preset's or any other (IsMazeShape).
    MazeShape Shape = PresetFor(SizeChoice::Size512).Shape();
    // The files' format, for the mazes and their answer keys alike.
    MazeFormat Format = MazeFormat::Jpeg;
    // How walls are drawn in the files (Thin: PNG, SVG and PDF only) and in the book.
    WallStyle Walls = WallStyle::Block;
    // The paper a PDF maze is put on, centred within the margins; none: a page of its own size.
    std::optional<PaperSize> Paper;
    // The resolution PNG files are drawn for (FewestPixelsPerInch to MostPixelsPerInch).
    int PixelsPerInch = 96;
    // The <title> of SVG files; empty: none.
    std::string SvgTitle;
    // Mazes to write: those kept, when a solution range is set.
    std::uint64_t Count = 1;
    // Workers making mazes at the same time; at most Count of them are started.
    unsigned Jobs = 1;
    // Draw i (from 0) uses MazeRandom(Seed + i), wrapping round; that sum is the maze's own seed.
    std::uint64_t Seed = 0;
    // How every maze of the run is made.
    MazeMethod Method = MazeMethod::TopplingPosts;
    // The level of every maze (1 to 3, easy to hard; 0: none), with the method and range it gave.
    int Level = 0;
    // Set: the run is made in these parts, in order, instead of Count mazes by Method and the
    // range above; Count is their total. Each part's draws follow the last one's.
    std::vector<LevelPart> Levels;
    // Write an answer key beside every maze.
    bool Answers = false;
    // Work out every maze's figures even without Answers or a range (for a manifest).
    bool Figures = false;
    // Keep only mazes whose solution has MinSolution to MaxSolution cells; the others are drawn
    // and dropped. The run fails when MissLimit draws in a row are dropped.
    std::int64_t MinSolution = 0;
    std::int64_t MaxSolution = std::numeric_limits<std::int64_t>::max();
    std::uint64_t MissLimit = 1000;
    // Used exactly like the window's output-directory text: empty for the current directory.
    std::string DirectoryText;
    // Write each maze's own files (and its key's) into DirectoryText; off for a book alone.
    bool SingleFiles = true;
    // Make DirectoryText and the book's directory, with their missing parents, when they do not
    // exist; without it a missing directory fails the run.
    bool Parents = false;
    // The puzzle book: when a path is set, every maze kept also goes on a page of this PDF, in
    // order, and with Answers its answer key on the answer pages after all the puzzles. The book
    // is put in place, replacing a file of that name, only once it is complete.
    std::string BookPath;
    BookLayout Book;
    // Read once per maze after drawing, from the worker threads: must be safe to call concurrently.
    LocalClock Clock = ReadLocalClock;
    // The manifest's path when the run writes one (through Ready and Record): no maze takes its
    // name, and the book may not be the same file. Its directory must exist once Ready returns.
    std::string ManifestPath;
    // Called once everything the run needs has been found (the range checked, the directory, the
    // font, the book's temporary file made), before the first maze is made: the place to create
    // files that must exist before any maze.
    std::function<void()> Ready;
    // Called right after each maze's files are in place, before it is reported as written (the
    // manifest's row; the first call is the place to publish files that must only appear with a
    // maze). When it raises, the maze's files are removed again and the run fails.
    std::function<void(const WrittenMaze&)> Record;
    // Asked between two mazes, on the calling thread; true ends the run there (RunBatch returns
    // false). Mazes dropped by the range count too, so a long search can be stopped. Once the
    // last maze is placed the book is finished whatever it says.
    std::function<bool()> StopRequested;
};

// The names one run offers its files. A name met again gets "-2", "-3", ... before its ".jpg";
// a name found taken on the disk moves on the same way, so every name is offered once. One entry
// per distinct name asked for, not per file.
// Precondition: the names are clock names ("maze" + digits + ".jpg"), which never end in "-N.jpg".
class UniqueNames {
public:
    std::string Claim(const std::string& name);

private:
    std::unordered_map<std::string, std::uint64_t> FTimesClaimed;
};

// "-answer" before the name's ".jpg": the answer key's name beside its maze's.
std::string AnswerFileName(const std::string& mazeFileName);

// One maze of a run, once its files are written.
struct WrittenMaze {
    std::string MazePath;
    std::string AnswerPath; // empty without Answers
    std::int32_t Side = 0;  // the picture's width in pixels, its side when square
    std::uint64_t Seed = 0; // MazeRandom(Seed) with Method makes this maze again
    MazeFigures Figures;    // all 0 unless the options asked for answers, figures or a range
    MazeShape Shape;
    std::int64_t Page = 0;       // its page in the book; 0 without a book
    std::int64_t AnswerPage = 0; // its answer's page; 0 without a book or without Answers
    MazeMethod Method = MazeMethod::TopplingPosts;
    int Level = 0; // 1 to 3 (easy to hard) when the run has levels; 0 otherwise
};

// Called right after each maze's files have been written, in the order of the mazes.
using WrittenFile = std::function<void(const WrittenMaze& maze)>;

// Raises an Exception when no maze of the options' shape can have a solution length in the range
// (an empty range included), so a run that could never finish is refused before it starts. Every
// method's lengths lie in the grid's series; the toppling posts make every length of it and the
// binary tree only the shortest; for the others a range inside the series may still find none.
void CheckSolutionRange(const BatchOptions& options);

// Makes options.Count mazes with options.Jobs workers, each with its own random
// stream (the label font, which drawing only reads, is shared). Each worker writes its maze and
// answer key as temporaries in the output directory, held open for the run; the calling thread
// takes the mazes in order and claims their names: the first free name of the maze's sequence
// whose key name is free too. No existing file is ever replaced or written into. Only a few
// finished mazes wait at any time, whatever the count. The first failure stops the workers and
// passes on: the files written before it stay, and no partial file is left. Mazes are drawn and
// dropped in a fixed order, so the files depend on the seed, shape, count and range, never on
// the jobs. The workers and the coder's thread block SIGINT, SIGTERM, SIGHUP and SIGQUIT, so
// these reach the calling thread. Returns true when all options.Count mazes were written (and
// the book, if any, placed), false when StopRequested ended it before.
bool RunBatch(const BatchOptions& options, const WrittenFile& written);

} // namespace tessarin::batch
