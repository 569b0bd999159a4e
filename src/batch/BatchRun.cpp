// SPDX-License-Identifier: MIT
#include "BatchRun.h"

#include "BookFile.h"
#include "Directories.h"
#include "Exceptions.h"
#include "MazeFiles.h"
#include "Messages.h"
#include "files/FileSink.h"
#include "files/OutputFile.h"
#include "formats/MazeFormat.h"
#include "formats/MazeJpegCoder.h"
#include "maze/MazeDescription.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "system/Console.h"
#include "system/Memory.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessarin::batch {

std::string UniqueNames::Claim(const std::string& name) {
    const std::uint64_t times = ++FTimesClaimed[name];
    if (times == 1)
        return name;
    const std::string::size_type dot = name.rfind('.');
    const std::string::size_type stemLength = dot == std::string::npos ? name.size() : dot;
    return name.substr(0, stemLength) + "-" + std::to_string(times) + name.substr(stemLength);
}

std::string AnswerFileName(const std::string& mazeFileName) {
    const std::string::size_type dot = mazeFileName.rfind('.');
    const std::string::size_type stemLength = dot == std::string::npos ? mazeFileName.size() : dot;
    return mazeFileName.substr(0, stemLength) + "-answer" + mazeFileName.substr(stemLength);
}

namespace {

bool RangeIsSet(const BatchOptions& options) {
    return options.MinSolution > 0 || options.MaxSolution < std::numeric_limits<std::int64_t>::max();
}

bool InRange(const BatchOptions& options, std::int64_t length) {
    return options.MinSolution <= length && length <= options.MaxSolution;
}

// "512x512" for a preset's grid, "41x31 cells" for any other.
std::string ShapeCaption(MazeShape shape) {
    if (PresetForShape(shape) != nullptr)
        return MazeShapeCaption(shape);
    return Tr("{1}x{2} cells", {std::to_string(shape.Width), std::to_string(shape.Height)});
}

// "121 to 401", "at least 121", "at most 401" (cells).
std::string RangeText(const BatchOptions& options) {
    if (options.MaxSolution == std::numeric_limits<std::int64_t>::max())
        return Tr("at least {1}", {std::to_string(options.MinSolution)});
    if (options.MinSolution <= 0)
        return Tr("at most {1}", {std::to_string(options.MaxSolution)});
    return Tr("{1} to {2}", {std::to_string(options.MinSolution), std::to_string(options.MaxSolution)});
}

} // namespace

void CheckSolutionRange(const BatchOptions& options) {
    if (options.MinSolution > options.MaxSolution)
        throw Exception(Tr("the solution range {1} to {2} is empty",
                           {std::to_string(options.MinSolution), std::to_string(options.MaxSolution)}));
    const SolutionLengths lengths = PossibleSolutionLengths(options.Shape.Width, options.Shape.Height);
    const MazeMethodRow& method = MethodRow(options.Method);
    if (method.Lengths == KnownLengths::AlwaysShortest) {
        if (!InRange(options, lengths.Shortest))
            throw Exception(Tr("no {1} {2} maze has a solution of {3} cells: every solution has {4} cells",
                               {ShapeCaption(options.Shape), method.Name, RangeText(options),
                                std::to_string(lengths.Shortest)}));
        return;
    }
    if (lengths.AnyWithin(options.MinSolution, options.MaxSolution))
        return;
    if (method.Lengths == KnownLengths::Exact)
        throw Exception(
            Tr("no {1} maze has a solution of {2} cells: every solution has {3} + {4}n cells, up to {5}",
               {ShapeCaption(options.Shape), RangeText(options), std::to_string(lengths.Shortest),
                std::to_string(SolutionLengths::Step), std::to_string(lengths.Longest)}));
    throw Exception(
        Tr("no {1} {2} maze has a solution of {3} cells: on this grid every solution has {4} + {5}n "
           "cells, up to {6} (only the toppling posts' range is known exactly)",
           {ShapeCaption(options.Shape), method.Name, RangeText(options), std::to_string(lengths.Shortest),
            std::to_string(SolutionLengths::Step), std::to_string(lengths.Longest)}));
}

namespace {

// A maze's files: the maze, and its key when it has one; temporaries until they are claimed.
struct PlacedMaze {
    std::optional<PendingFile> Maze;
    std::optional<PendingFile> Answer;
};

// One maze on its way from a worker to the writer. A dropped maze (its solution out of range)
// carries only its figures.
struct FinishedMaze {
    bool Ready = false;
    bool Kept = false;
    LocalTime Time;
    MazeFigures Figures;
    // Written by the worker as temporaries in the output directory; the writer only claims names.
    PlacedMaze Files;
    OwnedMazeGrid Cells; // the grid, for the book's page
    std::exception_ptr Failure;
};

// The hand-over between the workers and the writer. Mazes are handed out in index order, and maze
// i may only start once maze i - Window has been taken for writing, so at most Window mazes are
// in the workers' hands or waiting, and each has a slot of its own in the ring.
class Pipeline {
public:
    Pipeline(std::uint64_t count, std::size_t window)
        : FCount(count), FWakeBatch(std::max<std::size_t>(window / 8, 1)), FRing(window) {}

    // The next maze for a worker, or false when there is none left or the run stops. A worker
    // woken for a free slot wakes the next one while slots are left, so the writer, whose pace
    // sets the run's, wakes one worker for a batch of slots instead of one for each.
    bool Take(std::uint64_t& index) {
        std::unique_lock lock(FMutex);
        ++FWaiting;
        FCanTake.wait(lock, [&] { return FStop || FNext >= FCount || SlotFree(); });
        --FWaiting;
        if (FStop || FNext >= FCount)
            return false;
        index = FNext++;
        const bool wakeAnother = FWaiting > 0 && SlotFree();
        lock.unlock();
        if (wakeAnother)
            FCanTake.notify_one();
        return true;
    }

    void Finish(std::uint64_t index, FinishedMaze maze) {
        // After a failure no further maze is handed out. Every maze before this one is out
        // already, so the writer still gets them all and stops here.
        const bool failed = static_cast<bool>(maze.Failure);
        {
            std::lock_guard lock(FMutex);
            FStop = FStop || failed;
            maze.Ready = true;
            FRing[index % FRing.size()] = std::move(maze);
        }
        FCanWrite.notify_one();
        if (failed)
            FCanTake.notify_all();
    }

    // Waits for maze `index` (the writer takes them strictly in order) and frees its slot. Waiting
    // workers are woken once a batch of slots is free, or before the writer itself waits.
    FinishedMaze Next(std::uint64_t index) {
        FinishedMaze maze;
        bool wake = false;
        {
            std::unique_lock lock(FMutex);
            FinishedMaze& slot = FRing[index % FRing.size()];
            if (!slot.Ready && FWaiting > 0 && SlotFree()) {
                lock.unlock();
                FCanTake.notify_one();
                lock.lock();
            }
            FCanWrite.wait(lock, [&] { return slot.Ready; });
            maze = std::move(slot);
            slot = FinishedMaze{};
            ++FTaken;
            wake = FWaiting > 0 && FTaken + FRing.size() - FNext >= FWakeBatch;
        }
        if (wake)
            FCanTake.notify_one();
        return maze;
    }

    void Stop() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FCanTake.notify_all();
    }

private:
    bool SlotFree() const { return FNext < FTaken + FRing.size(); }

    std::mutex FMutex;
    std::condition_variable FCanTake;
    std::condition_variable FCanWrite;
    const std::uint64_t FCount;
    const std::size_t FWakeBatch; // free slots for which the writer wakes a worker
    std::uint64_t FNext = 0;
    std::uint64_t FTaken = 0;
    std::size_t FWaiting = 0; // workers waiting for a slot
    bool FStop = false;
    std::vector<FinishedMaze> FRing;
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
// `write` into a sink. Its failures name it by its name's first choice, said to be a new file
// not under it yet: the name it will have (that one, or one with a number, if taken) is not
// known until the writer claims one.
template <class Write>
PendingFile WriteTemporary(const OutputDirectory& directory, const std::string& name, Write write) {
    PendingFile file(directory, name,
                     Tr("{1} (a new file, not yet under its name)", {directory.PathOf(name)}),
                     PendingFile::Placement::Claim);
    FileSink sink(file);
    write(sink);
    sink.Flush();
    file.Close();
    return file;
}

// What the workers share: the run's options, writers and output directory.
struct WorkShared {
    const BatchOptions& Options;
    const MazeWriters& Writers;
    const SharedCoder& Coder;
    bool WaitForCoder; // the coder costs less than one picture: no maze goes without it
    const OutputDirectory& Directory;
};

// Makes the mazes the pipeline hands out: the same steps as the window's Generate, with the
// solution found before drawing, so a maze out of the range costs no picture, and the files
// written here, beside their names, so writing goes on in every worker at once.
void Work(Pipeline& pipeline, const WorkShared& shared) {
    const BatchOptions& options = shared.Options;
    const MazeShape shape = options.Shape;
    OwnedMazeGrid grid(shape);
    // A plain batch skips the solver, about 3 % of a maze.
    const bool solve = options.Answers || options.Figures || RangeIsSet(options);
    std::uint64_t index = 0;
    while (pipeline.Take(index)) {
        FinishedMaze maze;
        try {
            MazeRandom random(options.Seed + index);
            MakeMazeBy(options.Method, grid, random);
            std::vector<MazeCell> path;
            if (solve) {
                path = SolveMaze(grid);
                maze.Figures = MeasureMaze(grid, path);
            }
            maze.Kept = !solve || InRange(options, maze.Figures.SolutionLength);
            if (maze.Kept) {
                MazeWriters writers = shared.Writers;
                writers.Coder = shared.WaitForCoder ? shared.Coder.get().get() : ReadyCoder(shared.Coder);
                maze.Time = options.Clock();
                if (options.SingleFiles) {
                    const MazeDescription description{shape, grid, path, options.Walls};
                    const std::string name = WithExtension(MazeFileName(maze.Time), options.Format);
                    maze.Files.Maze = WriteTemporary(shared.Directory, name, [&](ByteSink& file) {
                        WriteMazeFile(writers, description, false, file, maze.Time);
                    });
                    if (options.Answers)
                        maze.Files.Answer =
                            WriteTemporary(shared.Directory, AnswerFileName(name), [&](ByteSink& file) {
                                WriteMazeFile(writers, description, true, file, maze.Time);
                            });
                }
                if (!options.BookPath.empty())
                    maze.Cells = grid;
            }
        } catch (...) {
            maze.Failure = std::current_exception();
        }
        const bool failed = static_cast<bool>(maze.Failure);
        pipeline.Finish(index, std::move(maze));
        if (failed)
            return;
    }
}

// Stops and joins the workers on every way out of RunBatch.
class Workers {
public:
    // `count`: the workers the run starts, for the message when one cannot be.
    Workers(Pipeline& pipeline, std::size_t count) : FPipeline(pipeline), FCount(count) {}
    ~Workers() {
        FPipeline.Stop();
        for (std::thread& thread : FThreads)
            thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Raises an Exception saying so when the system cannot start another thread.
    template <typename... Args> void Start(Args&&... args) {
        const tessarin::StopSignalsBlocked blocked;
        try {
            FThreads.emplace_back(std::forward<Args>(args)...);
        } catch (const std::system_error& error) {
            throw Exception(Tr("cannot start worker thread {1} of {2}",
                               {std::to_string(FThreads.size() + 1), std::to_string(FCount)}),
                            SystemReason(error.code().value()));
        }
    }

private:
    Pipeline& FPipeline;
    std::size_t FCount;
    std::vector<std::thread> FThreads;
};

// Names in the output directory that the run's other files take at the end (the book's and the
// manifest's, when they go there): no maze or key may take them first.
using ReservedNames = std::set<std::string>;

// Gives `file` the first free name of `base`'s sequence, passing over `reserved`; returns that name.
std::string ClaimFirstFree(const OutputDirectory& directory, UniqueNames& names, const std::string& base,
                           const ReservedNames& reserved, PendingFile& file) {
    for (;;) {
        const std::string name = names.Claim(base);
        if (!reserved.contains(name) && !reserved.contains(AnswerFileName(name)) &&
            file.Claim(name, directory.PathOf(name)))
            return name;
    }
}

// Claims names for a maze's files, written as temporaries by its worker: the first free maze name
// of the sequence whose key name is free as well, so the pair keeps matching names.
PlacedMaze PlaceMaze(const OutputDirectory& directory, UniqueNames& names, const std::string& base,
                     const ReservedNames& reserved, PlacedMaze files) {
    for (;;) {
        const std::string name = ClaimFirstFree(directory, names, base, reserved, *files.Maze);
        if (!files.Answer)
            return files;
        const std::string answerName = AnswerFileName(name);
        bool claimed = false;
        try {
            claimed = files.Answer->Claim(answerName, directory.PathOf(answerName));
        } catch (...) {
            directory.RemovePlaced(name, *files.Maze);
            throw;
        }
        if (claimed)
            return files;
        // The key's name is someone else's: the maze gives its name back and moves on with it.
        files.Maze->Unclaim();
    }
}

// Removes a maze's placed files again after `failure` (its manifest row could not be written).
// A removal that fails is reported with the failure, never dropped.
[[noreturn]] void TakeBack(const OutputDirectory& directory, const PlacedMaze& placed,
                           std::exception_ptr failure) {
    std::string notRemoved;
    std::string reason;
    for (const std::optional<PendingFile>* file : {&placed.Maze, &placed.Answer}) {
        if (!*file)
            continue;
        try {
            directory.RemovePlaced((*file)->Name(), **file);
        } catch (const Exception& error) {
            notRemoved += "; " + SaidMessage(error);
            reason = SaidReason(error);
        }
    }
    if (notRemoved.empty())
        std::rethrow_exception(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& error) {
        const std::string failedReason = SaidReason(error);
        throw Exception(SaidMessage(error) + (failedReason.empty() ? "" : ": " + failedReason) + notRemoved,
                        reason);
    } catch (const std::bad_alloc&) {
        throw Exception(SaidMessage(EOutOfMemory()) + notRemoved, reason);
    } catch (const std::exception& error) {
        throw Exception(error.what() + notRemoved, reason);
    }
}

} // namespace

namespace {

// The answer pages, after all the puzzles and in their order, each maze made again from its
// seed; then the book is finished and put in place. It holds every maze of the run by now, so a
// stop signal that came meanwhile waits for it.
void FinishBook(const BatchOptions& options, MazeBook& book, BookFile& file,
                const std::vector<std::uint64_t>& seeds) {
    if (options.Answers) {
        book.StartAnswers();
        const MazeShape shape = options.Shape;
        OwnedMazeGrid grid(shape);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            MazeRandom random(seeds[i]);
            MakeMazeBy(options.Method, grid, random);
            const std::vector<MazeCell> path = SolveMaze(grid);
            book.Add({shape, grid, path, options.Walls}, i + 1, seeds[i]);
        }
    }
    book.Finish();
    file.Replace();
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

} // namespace

bool RunBatch(const BatchOptions& options, const WrittenFile& written) {
    KeepFreedMemory();
    CheckSolutionRange(options);
    // Few workers for large mazes: together they stay within half of the machine's memory, and a
    // maze that one worker alone could not hold fails here, before any file.
    const unsigned jobsThatFit = JobsThatFit(options.Shape, options.Format, options.Answers,
                                             std::max(options.Jobs, 1u), PhysicalMemory());
    const std::size_t jobs =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(options.Count, 1, jobsThatFit));

    // Held open for the whole run: moving or replacing the directory meanwhile sends no file
    // elsewhere. Temporaries of runs that died here are tidied away first.
    if (options.Parents) {
        MakeDirectories(options.DirectoryText);
        if (!options.BookPath.empty())
            MakeDirectories(DirectoryTextOf(options.BookPath));
    }
    const OutputDirectory directory = OutputDirectory::Open(options.DirectoryText);
    directory.RemoveStaleTemporaries();
    ReservedNames reserved;
    // The labels in the window's face and size on a screen of 96 pixels per inch. Found before
    // any maze, so a missing face fails the run before any file. Drawing only reads the font, so
    // the workers share it.
    const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    const std::unique_ptr<const VectorLabelFace> vectorFace =
        FormatRow(options.Format).NeedsPicture && options.BookPath.empty()
            ? nullptr
            : std::make_unique<const VectorLabelFace>(font);
    // The book's temporary file is made, and its first bytes written, before any maze.
    std::unique_ptr<BookFile> bookFile;
    std::unique_ptr<MazeBook> book;
    if (!options.BookPath.empty()) {
        bookFile = std::make_unique<BookFile>(options.BookPath);
        BookLayout layout = options.Book;
        layout.Shape = options.Shape;
        layout.Created = IsoDateTime(options.Clock());
        layout.Method = MethodRow(options.Method).Name;
        book = std::make_unique<MazeBook>(layout, *vectorFace, *bookFile);
    }
    // The book and the manifest, when they go into the output directory, keep their names from
    // the mazes: they take them only later (the manifest with the first maze, the book at the end).
    if (bookFile && bookFile->Directory().SameAs(directory))
        reserved.insert(bookFile->Name());
    if (options.Ready)
        options.Ready();
    if (!options.ManifestPath.empty()) {
        std::string name;
        const OutputDirectory manifestDirectory = OutputDirectory::OpenParentOf(options.ManifestPath, name);
        // The same directory by another path (a link, a bind mount) is still the same file.
        if (bookFile && bookFile->Name() == name && bookFile->Directory().SameAs(manifestDirectory))
            throw Exception(
                Tr("the manifest and the book cannot be the same file: {1}", {options.ManifestPath}));
        if (manifestDirectory.SameAs(directory))
            reserved.insert(name);
    }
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
    if (options.SingleFiles && options.Format == MazeFormat::Jpeg && pictures * pixels > setup)
        coder = StartCoder(font, options.Shape);
    const bool waitForCoder = coder.valid() && setup < pixels;

    const MazeWriters writers{options.Format, &font, nullptr, vectorFace.get(),
                              options.Paper ? &*options.Paper : nullptr};

    // Four mazes per worker: workers on a busy machine run at uneven speeds, and the fast ones
    // go on while a slow one still holds the maze the writer waits for. Their files wait as
    // temporaries on the disk; only a book's grids wait in memory.
    // With a range, nobody knows how many draws the count takes: the writer stops the workers.
    const std::uint64_t draws =
        RangeIsSet(options) ? std::numeric_limits<std::uint64_t>::max() : options.Count;
    Pipeline pipeline(draws, 4 * jobs);
    // Each worker has one file open while it writes; the unnamed files waiting leave room for them.
    KeepDescriptorsForWriting(static_cast<long>(jobs));
    Workers workers(pipeline, jobs);
    for (std::size_t i = 0; i < jobs; ++i)
        workers.Start(Work, std::ref(pipeline), WorkShared{options, writers, coder, waitForCoder, directory});

    UniqueNames names;
    std::vector<std::uint64_t> bookSeeds; // the answer pages' mazes, made again from their seeds
    std::uint64_t kept = 0;
    std::uint64_t missesInARow = 0;
    for (std::uint64_t draw = 0; kept < options.Count; ++draw) {
        if (options.StopRequested && options.StopRequested())
            return false;
        FinishedMaze maze = pipeline.Next(draw);
        if (maze.Failure)
            std::rethrow_exception(maze.Failure);
        if (!maze.Kept) {
            if (++missesInARow >= options.MissLimit)
                throw Exception(
                    Tr("none of {1} mazes drawn in a row had a solution of {2} cells; {3} of {4} mazes "
                       "were written",
                       {std::to_string(missesInARow), RangeText(options), std::to_string(kept),
                        std::to_string(options.Count)}));
            continue;
        }
        missesInARow = 0;

        const std::uint64_t seed = options.Seed + draw;
        if (book) {
            // The page first: a maze the book cannot take gets no files either.
            book->Add({options.Shape, maze.Cells, {}, options.Walls}, kept + 1, seed);
            bookSeeds.push_back(seed);
        }
        const PlacedMaze placed =
            options.SingleFiles
                ? PlaceMaze(directory, names, WithExtension(MazeFileName(maze.Time), options.Format),
                            reserved, std::move(maze.Files))
                : PlacedMaze{};
        WrittenMaze record;
        if (placed.Maze)
            record.MazePath = placed.Maze->DisplayPath();
        if (placed.Answer)
            record.AnswerPath = placed.Answer->DisplayPath();
        record.Side = options.Shape.PictureWidth();
        record.Shape = options.Shape;
        record.Seed = seed;
        record.Method = options.Method;
        if (book) {
            record.Page = PuzzlePage(kept, options.Book.PerPage);
            if (options.Answers)
                record.AnswerPage =
                    AnswerPage(kept, options.Count, options.Book.PerPage, options.Book.KeysPerPage());
        }
        record.Figures = maze.Figures;
        if (options.Record) {
            try {
                options.Record(record);
            } catch (...) {
                TakeBack(directory, placed, std::current_exception());
            }
        }
        written(record);
        ++kept;
    }
    if (book)
        FinishBook(options, *book, *bookFile, bookSeeds);
    return true;
}

} // namespace tessarin::batch
