// SPDX-License-Identifier: MIT
#include "BatchRun.h"

#include "Difficulty.h"
#include "Directories.h"
#include "Exceptions.h"
#include "Manifest.h"
#include "MazeClaims.h"
#include "Messages.h"
#include "Pipeline.h"
#include "PuzzleBook.h"
#include "RunMazes.h"
#include "WorkerDescriptors.h"
#include "WorkerMemory.h"
#include "files/FileSink.h"
#include "files/OutputFile.h"
#include "formats/MazeJpegCoder.h"
#include "formats/VectorMaze.h"
#include "maze/Random.h"
#include "maze/cells/CellMethods.h"
#include "picture/LabelFont.h"
#include "system/Console.h"
#include "system/MazeFileName.h"
#include "system/Memory.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace tessarin::batch {

namespace {

// Which of a maze's files a worker was writing.
enum class MazeFileKind { None, Maze, Answer };

// One maze on its way from a worker to the writer. A dropped maze (its solution out of range)
// carries only its figures.
struct FinishedMaze {
    bool Kept = false;
    LocalTime Time;
    MadeMaze Made;
    // Written by the worker as temporaries in the output directory; the writer only claims names.
    MazeFiles Files;
    OwnedMazeGrid Cells;               // the grid, for the book's page
    std::optional<CellMaze> CellCells; // the same on another grid than the square one
    std::exception_ptr Failure;
    MazeFileKind Writing = MazeFileKind::None; // the file being written when it failed
};

// The JPEG coder for the run's shape, made on a thread of its own while the first mazes are
// coded by libjpeg; null where it could not be made. Its bytes are libjpeg's, so which mazes
// it codes changes nothing in the files.
using SharedCoder = std::shared_future<std::shared_ptr<const MazeJpegCoder>>;

// The coder once it is ready, without waiting for it.
const MazeJpegCoder* ReadyCoder(const SharedCoder& coder) {
    if (!coder.valid() || coder.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return coder.get().get();
}

// A file for `name` in `directory`, unnamed where the system allows it, its bytes written by
// `write` into a sink. Its failures are said of the maze (OfTheMaze): the name it will have (that
// one, or one with a number, if taken) is not known until the writer claims one, and a maze
// listed before may have that name.
template <class Write>
PendingFile WriteTemporary(const OutputDirectory& directory, const std::string& name, Write write) {
    PendingFile file(directory, name, directory.PathOf(name), PendingFile::Placement::Claim);
    FileSink sink(file);
    write(sink);
    sink.Flush();
    file.Close();
    return file;
}

// What the workers share: the run's options, clock, writers and output directory.
struct WorkShared {
    const BatchOptions& Options;
    const LocalClock& Clock;
    const MazeWriters& Writers;
    const SharedCoder& Coder;
    bool WaitForCoder; // the coder costs less than one picture: no maze goes without it
    const OutputDirectory& Directory;
    const RunMazes& Mazes;
    const std::optional<ScoreBand>& Band; // the level's, set from the run's grid
};

// Makes the mazes the pipeline hands out: the same steps as the window's Generate, with the
// solution found before drawing, so a maze out of the range costs no picture, and the files
// written here, beside their names, so writing goes on in every worker at once.
void Work(Pipeline<FinishedMaze>& pipeline, const WorkShared& shared) {
    const BatchOptions& options = shared.Options;
    const MazeShape shape = options.Shape;
    // On another grid the maze is made on its cells, and the block grid stays unused.
    std::optional<CellMaze> cells;
    if (shared.Mazes.Cells() != nullptr)
        cells.emplace(*shared.Mazes.Cells());
    OwnedMazeGrid grid(cells ? MazeShape{FewestCells, FewestCells} : shape);
    // A plain batch skips the solver, about 3 % of a maze.
    const bool solve = options.Answers || options.ManifestPath || RangeIsSet(options) || shared.Band;
    const MethodChoice method{options.Method, options.GrowingShare};
    // A JSON description holds its solution: no answer file beside it.
    const bool answerFiles = options.Answers && options.Format != MazeFormat::Json;
    std::uint64_t index = 0;
    while (pipeline.Take(index)) {
        FinishedMaze maze;
        try {
            std::vector<MazeCell> path;
            std::vector<std::int32_t> cellPath;
            maze.Made = cells ? shared.Mazes.Make(method, options.Seed + index, *cells, solve, cellPath)
                              : shared.Mazes.Make(method, options.Seed + index, grid, solve, path);
            maze.Kept = !solve || (InRange(options, maze.Made.Figures.SolutionLength) &&
                                   (!shared.Band || shared.Band->Contains(maze.Made.Score)));
            if (maze.Kept) {
                MazeWriters writers = shared.Writers;
                writers.Coder = shared.WaitForCoder ? shared.Coder.get().get() : ReadyCoder(shared.Coder);
                maze.Time = shared.Clock();
                if (options.SingleFiles) {
                    const MazeWriter write = FormatRow(options.Format).Write;
                    const std::string name = WithExtension(MazeFileName(maze.Time), options.Format);
                    MazeDescription description{shape, grid, {}, options.Walls};
                    description.Cells = cells ? &*cells : nullptr;
                    description.Seed = options.Seed + index;
                    description.Method = options.Method;
                    maze.Writing = MazeFileKind::Maze;
                    maze.Files.Maze = WriteTemporary(shared.Directory, name, [&](ByteSink& file) {
                        write(description, writers, maze.Time, file);
                    });
                    maze.Writing = MazeFileKind::Answer;
                    description.Path = path;
                    description.CellPath = cellPath;
                    if (answerFiles)
                        maze.Files.Answer =
                            WriteTemporary(shared.Directory, AnswerFileName(name), [&](ByteSink& file) {
                                write(description, writers, maze.Time, file);
                            });
                    maze.Writing = MazeFileKind::None;
                }
                if (!options.BookPath.empty()) {
                    if (cells)
                        maze.CellCells = *cells;
                    else
                        maze.Cells = grid;
                }
            }
        } catch (...) {
            maze.Failure = std::current_exception();
        }
        const bool failed = static_cast<bool>(maze.Failure);
        pipeline.Finish(index, std::move(maze), failed);
        if (failed)
            return;
    }
}

// The JPEG coder made on a thread of its own; none when that thread cannot start, and libjpeg
// codes every maze.
SharedCoder StartCoder(const LabelFont& font, MazeShape shape) {
    const tessarin::StopSignalsBlocked blocked;
    try {
        return std::async(
                   std::launch::async,
                   [&font, shape]() -> std::shared_ptr<const MazeJpegCoder> {
                       try {
                           return std::make_shared<const MazeJpegCoder>(shape, font);
                       } catch (const std::exception&) {
                           return nullptr; // libjpeg codes every maze, as it does until the coder is ready
                       }
                   })
            .share();
    } catch (const std::system_error&) {
        return {};
    }
}

// A failure to make or write a maze's file, said of the maze by its number among those written
// and its seed ("maze 4 of 5, seed 1003") with the reason; other failures as they are.
std::exception_ptr OfTheMaze(const FinishedMaze& maze, std::uint64_t number, std::uint64_t count,
                             std::uint64_t seed) {
    if (maze.Writing == MazeFileKind::None)
        return maze.Failure;
    try {
        std::rethrow_exception(maze.Failure);
    } catch (const Exception& error) {
        if (dynamic_cast<const EWriteError*>(&error) == nullptr &&
            dynamic_cast<const EFCreateError*>(&error) == nullptr)
            return std::current_exception();
        std::vector<std::string> which{std::to_string(number), std::to_string(count), std::to_string(seed)};
        return std::make_exception_ptr(Exception(
            maze.Writing == MazeFileKind::Maze ? Phrase{N_("cannot write maze {1} of {2}, seed {3}"), which}
                                               : Phrase{N_("cannot write the answer key of maze {1} of {2}, "
                                                           "seed {3}"),
                                                        which},
            FailureReason(error.Reason(), error.Code())));
    } catch (...) {
        return std::current_exception();
    }
}

// The manifest beside its path, with its directory made first when the run makes directories,
// told whether it waits for a book.
std::unique_ptr<Manifest> MakeManifest(const BatchOptions& options) {
    const std::string& path = *options.ManifestPath;
    if (options.Parents && path != ManifestOnStandardOutput)
        MakeDirectories(DirectoryTextOf(path));
    const ManifestBook book = options.BookPath.empty() ? ManifestBook::None
                              : options.SingleFiles    ? ManifestBook::WithFiles
                                                       : ManifestBook::Alone;
    return std::make_unique<Manifest>(path, book, options.ManifestLevels);
}

// The workers the descriptor limit leaves room for, at most `jobs`, now that the run holds what
// it keeps open throughout: fewer with a note, none refused with the numbers, before any maze.
// Each worker has its files open while it writes; the unnamed files waiting leave room for them
// and for those the run holds.
std::size_t WorkersForDescriptors(std::size_t jobs, const RunHooks& hooks) {
    const int perWorker = DescriptorsPerWorker;
    const std::optional<DescriptorUse> use = DescriptorsNow();
    if (!use) {
        KeepDescriptorsForWriting(static_cast<long>(jobs) * perWorker);
        return jobs;
    }
    const std::size_t workers = WorkersThatFit(jobs, perWorker, *use);
    // What the limit is set against: the run's own, a job's and those opened on the way.
    const std::vector<std::string> parts{std::to_string(use->Open), std::to_string(perWorker),
                                         std::to_string(PassingDescriptors)};
    if (workers == 0)
        throw Exception(
            Tr("not enough descriptors for one job: the limit is {1} (ulimit -n), {2} are needed "
               "({3} held by the run, {4} a job, {5} for files opened on the way)",
               {std::to_string(use->Limit), std::to_string(use->Open + perWorker + PassingDescriptors),
                parts[0], parts[1], parts[2]}));
    if (workers < jobs && hooks.Note)
        hooks.Note(
            Tr("jobs lowered from {1} to {2}: the limit of {3} descriptors (ulimit -n) leaves room for no "
               "more ({4} held by the run, {5} a job, {6} for files opened on the way)",
               {std::to_string(jobs), std::to_string(workers), std::to_string(use->Limit), parts[0], parts[1],
                parts[2]}));
    KeepDescriptorsForWriting(static_cast<long>(workers) * perWorker +
                              std::max(0L, use->Open + PassingDescriptors - use->Limit / 2));
    return workers;
}

// A run that ends before its end (a stop, a failure) ends the manifest with the rows it has; the
// user is told when they lack their pages for want of the book.
void StopManifest(Manifest& manifest, const RunHooks& hooks) {
    manifest.Stop();
    if (manifest.ListsWithoutPages() && hooks.Note)
        hooks.Note(manifest.Path() == ManifestOnStandardOutput
                       ? Tr("the manifest on standard output lists the mazes written, without their pages in "
                            "the book")
                       : Tr("the manifest {1} lists the mazes written, without their pages in the book",
                            {manifest.Path()}));
}

// The parts a run is made in: the run itself, or one for each level of options.Levels, each with
// its level's method, range and count.
std::vector<BatchOptions> RunParts(const BatchOptions& options) {
    if (options.Levels.empty())
        return {options};
    std::vector<BatchOptions> parts;
    for (const LevelPart& level : options.Levels) {
        BatchOptions part = options;
        part.Levels.clear();
        part.Method = level.Method;
        part.GrowingShare = DefaultGrowingShare;
        part.MinSolution = level.MinSolution;
        part.MaxSolution = level.MaxSolution;
        part.Count = level.Count;
        part.Level = level.Level;
        parts.push_back(std::move(part));
    }
    return parts;
}

// The message for a run given up after `misses` draws in a row out of `part`'s range (or its
// level's band of scores), with `kept` mazes made: how many were written, and whether the book was.
std::string MissesText(const BatchOptions& options, const BatchOptions& part,
                       const std::optional<ScoreBand>& band, std::uint64_t misses, std::uint64_t kept) {
    const std::string drawn = std::to_string(misses), range = RangeText(part), made = std::to_string(kept),
                      all = std::to_string(options.Count);
    if (band && !RangeIsSet(part))
        return Tr("none of {1} mazes drawn in a row had a score of {2}; {3} of {4} mazes were written",
                  {drawn, BandText(*band), made, all});
    if (options.BookPath.empty())
        return Tr(
            "none of {1} mazes drawn in a row had a solution of {2} cells; {3} of {4} mazes were written",
            {drawn, range, made, all});
    if (!options.SingleFiles)
        return Tr("none of {1} mazes drawn in a row had a solution of {2} cells; the book was not written "
                  "({3} of its {4} mazes were made)",
                  {drawn, range, made, all});
    return Tr("none of {1} mazes drawn in a row had a solution of {2} cells; {3} of {4} mazes were written, "
              "the book was not",
              {drawn, range, made, all});
}

} // namespace

bool RunBatch(const BatchOptions& options, const RunHooks& hooks) {
    KeepFreedMemory();
    for (const BatchOptions& part : RunParts(options))
        CheckSolutionRange(part);
    // Few workers for large mazes: together they stay within half of the machine's memory, and
    // the mazes in flight within a budget that does not grow with the cores; a maze that one
    // worker alone could not hold fails here, before any file.
    const InFlight inFlight = InFlightThatFits(options.Shape, options.Format, options.Answers,
                                               !options.BookPath.empty(), options.Jobs, PhysicalMemory());
    const std::size_t jobs =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(options.Count, 1, inFlight.Workers));

    // Held open for the whole run: moving or replacing the directory meanwhile sends no file
    // elsewhere. Temporaries of runs that died here are tidied away first.
    if (options.Parents) {
        MakeDirectories(options.DirectoryText);
        if (!options.BookPath.empty())
            MakeDirectories(DirectoryTextOf(options.BookPath));
    }
    const OutputDirectory directory = OutputDirectory::Open(options.DirectoryText);
    directory.RemoveStaleTemporaries();
    MazeClaims claims(directory);
    // The labels in the window's face and size on a screen of 96 pixels per inch. Found before
    // any maze, so a missing face fails the run before any file. Drawing only reads the font, so
    // the workers share it.
    const LabelFont font = LabelFont::Find(LabelFamily, LabelPoints, 96);
    const RunMazes mazes(options);
    const CellGrid* const cellGrid = mazes.Cells();
    const std::unique_ptr<const VectorLabelFace> vectorFace =
        FormatRow(options.Format).NeedsPicture && options.BookPath.empty()
            ? nullptr
            : std::make_unique<const VectorLabelFace>(font);

    // The listeners, in the order they are told of each maze. The book's temporary file is made,
    // and its first bytes written, before any maze; then the manifest beside its name, so a
    // manifest that cannot be written fails the run before any maze. The manifest takes its name
    // with the first maze's row, once that maze's files are in place, so a run that writes no maze
    // leaves an old manifest as it is; each row is in it before its maze is listed. With a book,
    // its pages come only once the book is in place; a book alone takes its manifest along then.
    std::unique_ptr<PuzzleBook> book;
    if (!options.BookPath.empty()) {
        BookLayout layout = options.Book;
        layout.Shape = options.Shape;
        layout.Grid = options.Grid;
        layout.Rooms = options.Rooms;
        layout.Created = IsoDateTime(hooks.Clock());
        layout.Method = MethodRow(options.Method).Name;
        layout.Threads = std::max(options.Jobs, 1u); // the pages are finished on as many threads
        book = std::make_unique<PuzzleBook>(options.BookPath, layout, *vectorFace, mazes, options.Walls,
                                            options.Answers, !options.Levels.empty());
        // The book and the manifest, when they go into the output directory, keep their names
        // from the mazes: they take them only later (the manifest with the first maze or with the
        // book, the book at the end).
        if (book->File().Directory().SameAs(directory))
            claims.Reserve(book->File().Name());
    }
    std::unique_ptr<Manifest> manifest;
    if (options.ManifestPath)
        manifest = MakeManifest(options);
    if (manifest && manifest->Path() != ManifestOnStandardOutput) {
        std::string name;
        const OutputDirectory manifestDirectory = OutputDirectory::OpenParentOf(*options.ManifestPath, name);
        // The same directory by another path (a link, a bind mount) is still the same file.
        if (book && book->File().Name() == name && book->File().Directory().SameAs(manifestDirectory))
            throw Exception(
                Tr("the manifest and the book cannot be the same file: {1}", {*options.ManifestPath}));
        if (manifestDirectory.SameAs(directory))
            claims.Reserve(name);
    }
    // The run's own listeners, whose failure takes the maze's files back; the caller's listing
    // comes last, once the maze is final.
    std::vector<PlacedMazeListener*> listeners;
    for (PlacedMazeListener* listener :
         {static_cast<PlacedMazeListener*>(book.get()), static_cast<PlacedMazeListener*>(manifest.get())})
        if (listener != nullptr)
            listeners.push_back(listener);

    // The coder is made when it costs less than coding the run's pictures with libjpeg: a run of a
    // few small mazes does without. Where it costs less than one picture (a grid beyond the
    // presets), the workers wait for it; otherwise libjpeg codes the first mazes meanwhile.
    SharedCoder coder;
    const std::uint64_t pictures =
        std::min<std::uint64_t>(options.Count, std::numeric_limits<std::uint32_t>::max()) *
        (options.Answers ? 2 : 1);
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(options.Shape.PictureWidth()) * options.Shape.PictureHeight();
    const std::uint64_t setup = MazeJpegCoder::SetupPixels(options.Shape);
    if (options.SingleFiles && options.Format == MazeFormat::Jpeg && pictures * pixels > setup && !cellGrid)
        coder = StartCoder(font, options.Shape);
    const bool waitForCoder = coder.valid() && setup < pixels;

    MazeWriters writers;
    writers.Font = &font;
    writers.VectorFace = vectorFace.get();
    writers.Paper = options.Paper ? &*options.Paper : nullptr;
    writers.PixelsPerInch = options.PixelsPerInch;
    writers.SvgTitle = options.SvgTitle;

    // The workers the descriptor limit leaves room for, counted once the run holds what it keeps.
    const std::size_t workerCount = WorkersForDescriptors(jobs, hooks);
    std::uint64_t kept = 0;
    std::uint64_t firstDraw = 0; // of the part being made: each part's draws follow the last one's
    // A run that ends early, by a stop or a failure, ends the manifest with the rows it has.
    bool stopped = false;
    try {
        for (BatchOptions part : RunParts(options)) {
            part.Seed = options.Seed + firstDraw;
            // Up to four mazes per worker: workers on a busy machine run at uneven speeds, and the fast
            // ones go on while a slow one still holds the maze the writer waits for. Their files wait
            // as temporaries on the disk; only a book's grids wait in memory, as many as the budget
            // for the mazes in flight holds.
            // With a range, nobody knows how many draws the count takes: the writer stops the workers.
            // A level's band of scores from a sample of the run's own grid, before any maze is kept.
            std::optional<ScoreBand> band;
            if (part.Level >= 1 && part.Level <= 3)
                band = DifficultyBand(static_cast<Difficulty>(part.Level - 1), mazes);
            const std::uint64_t draws =
                RangeIsSet(part) || band ? std::numeric_limits<std::uint64_t>::max() : part.Count;
            Pipeline<FinishedMaze> pipeline(draws, std::clamp(inFlight.Window, workerCount, 4 * workerCount));
            Workers<FinishedMaze> workers(pipeline, workerCount);
            for (std::size_t i = 0; i < workerCount; ++i)
                workers.Start(
                    Work, std::ref(pipeline),
                    WorkShared{part, hooks.Clock, writers, coder, waitForCoder, directory, mazes, band});

            const std::uint64_t partEnd = kept + part.Count;
            std::uint64_t missesInARow = 0;
            std::uint64_t draw = 0;
            for (; kept < partEnd; ++draw) {
                if (hooks.StopRequested && hooks.StopRequested()) {
                    stopped = true;
                    break;
                }
                FinishedMaze maze = pipeline.Next(draw);
                if (maze.Failure)
                    std::rethrow_exception(OfTheMaze(maze, kept + 1, options.Count, part.Seed + draw));
                if (!maze.Kept) {
                    if (++missesInARow >= options.MissLimit)
                        throw Exception(MissesText(options, part, band, missesInARow, kept));
                    continue;
                }
                missesInARow = 0;

                const MazeFiles placed =
                    options.SingleFiles ? claims.Place(WithExtension(MazeFileName(maze.Time), options.Format),
                                                       std::move(maze.Files))
                                        : MazeFiles{};
                WrittenMaze record;
                if (placed.Maze)
                    record.MazePath = placed.Maze->DisplayPath();
                if (placed.Answer)
                    record.AnswerPath = placed.Answer->DisplayPath();
                record.Side = cellGrid ? cellGrid->PictureWidth() : options.Shape.PictureWidth();
                record.Shape = cellGrid ? MazeShape{options.Rooms.Across, options.Rooms.Down} : options.Shape;
                record.Seed = part.Seed + draw;
                record.Method = part.Method;
                record.Level = part.Level;
                record.GrowingShare = part.GrowingShare;
                record.Loops = maze.Made.LoopsOpened;
                record.FalseBranchDepth = maze.Made.FalseBranchDepth;
                record.Score = maze.Made.Score;
                if (book) {
                    record.Page = options.Book.PuzzlePageOf(kept);
                    if (options.Answers)
                        record.AnswerPage = options.Book.AnswerPageOf(kept, options.Count);
                }
                record.Figures = maze.Made.Figures;
                record.Grid = maze.Cells;
                record.Cells = maze.CellCells ? &*maze.CellCells : nullptr;
                try {
                    for (PlacedMazeListener* listener : listeners)
                        listener->Placed(record);
                } catch (...) {
                    claims.TakeBack(placed, std::current_exception());
                }
                if (hooks.Listing != nullptr)
                    hooks.Listing->Placed(record);
                ++kept;
            }
            if (stopped)
                break;
            firstDraw += draw;
        }
        if (!stopped)
            for (PlacedMazeListener* listener : listeners)
                listener->Finished();
    } catch (...) {
        if (manifest) {
            try {
                StopManifest(*manifest, hooks);
            } catch (...) {
                // The run's own failure is the one to report.
            }
        }
        throw;
    }
    if (stopped) {
        if (manifest)
            StopManifest(*manifest, hooks);
        return false;
    }
    if (hooks.Listing != nullptr)
        hooks.Listing->Finished();
    return true;
}

} // namespace tessarin::batch
