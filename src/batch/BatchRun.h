// SPDX-License-Identifier: MIT
// The headless run: many mazes made in parallel, written in order under names that stay unique,
// and told to the run's listeners (the book, the manifest, the caller's listing).
#pragma once

#include "PlacedMazeListener.h"
#include "formats/MazeBook.h"
#include "formats/MazeFormat.h"
#include "formats/Paper.h"
#include "maze/MazeGrid.h"
#include "maze/WallStyle.h"
#include "maze/cells/CellEnds.h"
#include "maze/cells/CellGrid.h"
#include "maze/cells/MaskedCells.h"
#include "maze/methods/MazeMethod.h"
#include "maze/methods/MethodChoice.h"
#include "system/Clock.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::batch {

// One part of a run made at one level (--levels): its mazes' level (1 easy, 2 medium, 3 hard),
// method, solution range and count.
struct LevelPart {
    int Level = 0;
    MazeMethod Method = MazeMethod::TopplingPosts;
    std::int64_t MinSolution = 0;
    std::int64_t MaxSolution = std::numeric_limits<std::int64_t>::max();
    std::uint64_t Count = 0;
};

// What a run makes, as checked values (CommandLine checks them).
struct BatchOptions {
    // The grid of every maze: a preset's or any other (IsMazeShape).
    MazeShape Shape = PresetFor(SizeChoice::Size512).Shape();
    // Another grid than the square block grid: its kind and rooms (AreGridRooms); Shape is then
    // only the block grid of about the same picture, for the memory a worker needs.
    GridKind Grid = GridKind::Square;
    GridRooms Rooms;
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
    // How every maze of the run is made: the method, and for the growing tree the share of steps
    // that take the newest room (growing-tree:N).
    MazeMethod Method = MazeMethod::TopplingPosts;
    int GrowingShare = DefaultGrowingShare;
    // A shape: the cells of the grid of Grid and Rooms it holds (on the square grid its rooms,
    // Rooms then set from Shape), its parts joined; null for the whole grid.
    std::shared_ptr<const CellMask> Mask;
    // The share of dead ends opened into loops after the method (0 to 100), and the rule for the
    // ends (none: the grid's own, DefaultEnds). With a mask, loops or other ends than the corners
    // the square grid's mazes too are made on cells (MadeOnCells).
    int LoopsPercent = 0;
    std::optional<EndsRule> Ends;
    // The level of every maze (1 to 3, easy to hard; 0: none), with the method it gave: its mazes
    // are kept only when their score lies in the level's band, set from the run's own grid before
    // the first maze (Difficulty.h).
    int Level = 0;
    // Set: the run is made in these parts, in order, instead of Count mazes by Method and the
    // range above; Count is their total. Each part's draws follow the last one's.
    std::vector<LevelPart> Levels;
    // Write an answer key beside every maze.
    bool Answers = false;
    // Keep only mazes whose solution has MinSolution to MaxSolution cells; the others are drawn
    // and dropped. The run fails when MissLimit draws in a row are dropped.
    std::int64_t MinSolution = 0;
    std::int64_t MaxSolution = std::numeric_limits<std::int64_t>::max();
    std::uint64_t MissLimit = 1000;
    // Used exactly like the window's output-directory text: empty for the current directory.
    std::string DirectoryText;
    // Write each maze's own files (and its key's) into DirectoryText; off for a book alone.
    bool SingleFiles = true;
    // Make DirectoryText and the directories of the book and the manifest, with their missing
    // parents, when they do not exist; without it a missing directory fails the run.
    bool Parents = false;
    // The puzzle book: when a path is set, every maze kept also goes on a page of this PDF, in
    // order, and with Answers its answer key on the answer pages after all the puzzles. The book
    // is put in place, replacing a file of that name, only once it is complete.
    std::string BookPath;
    BookLayout Book;
    // The manifest, when set (even empty: it must be made, or the run fails): a CSV row for every
    // maze (Manifest). No maze takes its name, and the book may not be the same file.
    std::optional<std::string> ManifestPath;
    // The manifest's rows end in each maze's level.
    bool ManifestLevels = false;
};

// What a run takes from its caller besides the options.
struct RunHooks {
    // Told of every maze last, after the book and the manifest, once its files are final: its
    // failure ends the run and leaves them. May be null.
    PlacedMazeListener* Listing = nullptr;
    // Read once per maze after drawing, from the worker threads: must be safe to call concurrently.
    LocalClock Clock = ReadLocalClock;
    // Asked between two mazes, on the calling thread; true ends the run there (RunBatch returns
    // false). Mazes dropped by the range count too, so a long search can be stopped. Once the
    // last maze is placed the book is finished whatever it says. May be empty.
    std::function<bool()> StopRequested;
    // Told, on the calling thread, what the user is to know besides the failure or the files, a
    // line for standard error (a manifest left without its pages; fewer jobs than asked for). May
    // be empty.
    std::function<void(const std::string&)> Note;
};

// Makes options.Count mazes with options.Jobs workers (Pipeline), each with its own random
// stream. The workers write each maze and key as temporaries in the output directory; the calling
// thread takes the mazes in order, claims their names (MazeClaims) and tells the listeners. No
// existing file is ever replaced or written into. The first failure stops the workers and passes
// on: the files written before it stay, and no partial file is left. Mazes are drawn and dropped
// in a fixed order, so the files depend on the seed, shape, count and range, never on the jobs.
// Returns true when all options.Count mazes were written and the listeners finished (the book
// placed), false when StopRequested ended it before.
bool RunBatch(const BatchOptions& options, const RunHooks& hooks);

} // namespace tessarin::batch
