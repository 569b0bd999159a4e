#include "BatchRun.h"

#include "AnswerJpeg.h"
#include "BookFile.h"
#include "Exceptions.h"
#include "JpegImage.h"
#include "LabelFont.h"
#include "MazeDescription.h"
#include "MazeFiles.h"
#include "MazeFormat.h"
#include "MazePicture.h"
#include "OutputFile.h"
#include "Random.h"
#include "Raster.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <limits>
#include <mutex>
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

// "121 to 401", "at least 121", "at most 401" (cells).
std::string RangeText(const BatchOptions& options) {
    if (options.MaxSolution == std::numeric_limits<std::int64_t>::max())
        return "at least " + std::to_string(options.MinSolution);
    if (options.MinSolution <= 0)
        return "at most " + std::to_string(options.MaxSolution);
    return std::to_string(options.MinSolution) + " to " + std::to_string(options.MaxSolution);
}

} // namespace

void CheckSolutionRange(const BatchOptions& options) {
    if (options.MinSolution > options.MaxSolution)
        throw Exception("the solution range " + std::to_string(options.MinSolution) + " to " +
                        std::to_string(options.MaxSolution) + " is empty");
    const SolutionLengths lengths = PossibleSolutionLengths(options.Shape.Width, options.Shape.Height);
    if (!lengths.AnyWithin(options.MinSolution, options.MaxSolution))
        throw Exception("no " + MazeShapeCaption(options.Shape) + " maze has a solution of " + RangeText(options) +
                        " cells: every solution has " + std::to_string(lengths.Shortest) + " + " +
                        std::to_string(SolutionLengths::Step) + "n cells, up to " +
                        std::to_string(lengths.Longest));
}

namespace {

// One maze on its way from a worker to the writer. A dropped maze (its solution out of range)
// carries only its figures.
struct FinishedMaze {
    bool Ready = false;
    bool Kept = false;
    LocalTime Time;
    MazeFigures Figures;
    std::vector<std::uint8_t> MazeBytes;
    std::vector<std::uint8_t> AnswerBytes;
    std::vector<std::uint8_t> Cells; // the grid, for the book's page

    std::exception_ptr Failure;
};

// The hand-over between the workers and the writer. Mazes are handed out in index order, and maze
// i may only start once maze i - Window has been taken for writing, so at most Window mazes are
// in the workers' hands or waiting, and each has a slot of its own in the ring.
class Pipeline {
public:
    Pipeline(std::uint64_t count, std::size_t window) : FCount(count), FRing(window) {}

    // The next maze for a worker, or false when there is none left or the run stops.
    bool Take(std::uint64_t& index) {
        std::unique_lock lock(FMutex);
        FCanTake.wait(lock, [&] { return FStop || FNext >= FCount || FNext < FTaken + FRing.size(); });
        if (FStop || FNext >= FCount)
            return false;
        index = FNext++;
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

    // Waits for maze `index` (the writer takes them strictly in order) and frees its slot.
    FinishedMaze Next(std::uint64_t index) {
        FinishedMaze maze;
        {
            std::unique_lock lock(FMutex);
            FinishedMaze& slot = FRing[index % FRing.size()];
            FCanWrite.wait(lock, [&] { return slot.Ready; });
            maze = std::move(slot);
            slot = FinishedMaze{};
            ++FTaken;
        }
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
    std::mutex FMutex;
    std::condition_variable FCanTake;
    std::condition_variable FCanWrite;
    const std::uint64_t FCount;
    std::uint64_t FNext = 0;
    std::uint64_t FTaken = 0;
    bool FStop = false;
    std::vector<FinishedMaze> FRing;
};

// The answer encoder, made on a thread of its own while the first mazes are drawn; its setup
// costs about two encodings. The first worker to need it waits for it.
using SharedAnswerEncoder = std::shared_future<std::shared_ptr<const AnswerEncoder>>;

// Makes the mazes the pipeline hands out: the same steps as the window's Generate, with the
// solution found before drawing, so a maze out of the range costs no picture.
void Work(Pipeline& pipeline, const BatchOptions& options, const MazeWriters& shared,
          const SharedAnswerEncoder& answers) {
    const MazeShape shape = options.Shape;
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(shape.Width) * shape.Height);
    const MazeGrid grid{shape.Width, shape.Height, cells.data()};
    Raster picture;
    // A plain batch skips the solver, about 3 % of a maze.
    const bool solve = options.Answers || options.Figures || RangeIsSet(options);
    std::uint64_t index = 0;
    while (pipeline.Take(index)) {
        FinishedMaze maze;
        try {
            MazeRandom random(options.Seed + index);
            MakeMaze(grid, random);
            std::vector<MazeCell> path;
            if (solve) {
                path = SolveMaze(grid);
                maze.Figures = MeasureMaze(grid, static_cast<std::int32_t>(path.size()));
            }
            maze.Kept = !solve || InRange(options, maze.Figures.SolutionLength);
            if (maze.Kept) {
                MazeWriters writers = shared;
                if (options.Answers && answers.valid())
                    writers.Answers = answers.get().get();
                maze.Time = options.Clock();
                if (options.SingleFiles) {
                    MazeFileBytes files =
                        MakeMazeFiles(writers, {shape, grid, path}, options.Answers, picture, maze.Time);
                    maze.MazeBytes = std::move(files.Maze);
                    maze.AnswerBytes = std::move(files.Answer);
                }
                if (!options.BookPath.empty())
                    maze.Cells = cells;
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
    explicit Workers(Pipeline& pipeline) : FPipeline(pipeline) {}
    ~Workers() {
        FPipeline.Stop();
        for (std::thread& thread : FThreads)
            thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    template <typename... Args> void Start(Args&&... args) {
        FThreads.emplace_back(std::forward<Args>(args)...);
    }

private:
    Pipeline& FPipeline;
    std::vector<std::thread> FThreads;
};

} // namespace

namespace {

// The run's own files, each with the name a maze or key would need to have to be it.
class OwnFiles {
public:
    explicit OwnFiles(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            FFiles.push_back({path, std::filesystem::path(path).filename().string()});
    }

    // Whether `path`, about to be written, is one of them. Only a path ending in the same name is
    // asked of the file system (whether both are the same file), so the usual case costs no
    // system call.
    bool Has(const std::string& path) const {
        for (const File& file : FFiles) {
            if (!EndsInName(path, file.Name))
                continue;
            std::error_code error;
            if (std::filesystem::equivalent(path, file.Path, error))
                return true;
        }
        return false;
    }

private:
    struct File {
        std::string Path;
        std::string Name;
    };

    static bool EndsInName(const std::string& path, const std::string& name) {
        if (name.empty() || path.size() < name.size() ||
            path.compare(path.size() - name.size(), name.size(), name) != 0)
            return false;
        const std::size_t before = path.size() - name.size();
        return before == 0 || path[before - 1] == '/' || path[before - 1] == DirectorySeparator;
    }

    std::vector<File> FFiles;
};

} // namespace

namespace {

// A maze's own files under names of their own: the maze, then its key.
void WriteMazeFiles(const BatchOptions& options, const OwnFiles& ownFiles, UniqueNames& names,
                    const FinishedMaze& maze, WrittenMaze& record) {
    for (;;) {
        const std::string name = names.Claim(WithExtension(MazeFileName(maze.Time), options.Format));
        record.MazePath = OutputPath(options.DirectoryText, name);
        if (options.Answers)
            record.AnswerPath = OutputPath(options.DirectoryText, AnswerFileName(name));
        if (!ownFiles.Has(record.MazePath) && (record.AnswerPath.empty() || !ownFiles.Has(record.AnswerPath)))
            break;
    }
    WriteOutputFile(record.MazePath, maze.MazeBytes);
    if (options.Answers) {
        // A maze and its key stand or fall together: without its key the maze is removed,
        // so what the run leaves is always whole pairs.
        try {
            WriteOutputFile(record.AnswerPath, maze.AnswerBytes);
        } catch (...) {
            std::remove(record.MazePath.c_str());
            throw;
        }
    }
}

// The answer pages, after all the puzzles and in their order, each maze made again from its
// seed; then the book is finished and put in place. False when a stop signal came first: the
// book is then left unfinished, and its temporary file is removed.
bool FinishBook(const BatchOptions& options, MazeBook& book, BookFile& file, const std::vector<std::uint64_t>& seeds) {
    if (options.Answers) {
        book.StartAnswers();
        const MazeShape shape = options.Shape;
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(shape.Width) * shape.Height);
        const MazeGrid grid{shape.Width, shape.Height, cells.data()};
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            if (options.StopRequested && options.StopRequested())
                return false;
            MazeRandom random(seeds[i]);
            MakeMaze(grid, random);
            const std::vector<MazeCell> path = SolveMaze(grid);
            book.Add({shape, grid, path}, i + 1, seeds[i]);
        }
    }
    if (options.StopRequested && options.StopRequested())
        return false;
    book.Finish();
    file.Replace();
    return true;
}

} // namespace

bool RunBatch(const BatchOptions& options, const WrittenFile& written) {
    CheckSolutionRange(options);
    // Few workers for large mazes: together they stay within half of the machine's memory, and a
    // maze that one worker alone could not hold fails here, before any file.
    const unsigned jobsThatFit =
        JobsThatFit(options.Shape, options.Format, options.Answers, std::max(options.Jobs, 1u), PhysicalMemory());
    const std::size_t jobs = static_cast<std::size_t>(std::clamp<std::uint64_t>(options.Count, 1, jobsThatFit));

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
        layout.Created = IsoDateTime(options.Clock());
        book = std::make_unique<MazeBook>(layout, *vectorFace, *bookFile);
    }
    if (options.Ready)
        options.Ready();
    SharedAnswerEncoder answers;
    if (const SizePreset* preset = PresetForShape(options.Shape);
        options.Answers && options.SingleFiles && options.Format == MazeFormat::Jpeg && preset != nullptr)
        answers = std::async(std::launch::async, [&font, preset] {
                      return std::make_shared<const AnswerEncoder>(*preset, font);
                  }).share();

    const MazeWriters writers{options.Format, &font, nullptr, vectorFace.get()};

    // Four mazes per worker: workers on a busy machine run at uneven speeds, and the fast ones
    // go on while a slow one still holds the maze the writer waits for. About 120 KB each.
    // With a range, nobody knows how many draws the count takes: the writer stops the workers.
    const std::uint64_t draws = RangeIsSet(options) ? std::numeric_limits<std::uint64_t>::max() : options.Count;
    Pipeline pipeline(draws, 4 * jobs);
    Workers workers(pipeline);
    for (std::size_t i = 0; i < jobs; ++i)
        workers.Start(Work, std::ref(pipeline), std::cref(options), std::cref(writers), std::cref(answers));

    const OwnFiles ownFiles(options.OwnFiles);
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
                throw Exception("none of " + std::to_string(missesInARow) + " mazes drawn in a row had a solution of " +
                                RangeText(options) + " cells; " + std::to_string(kept) + " of " +
                                std::to_string(options.Count) + " mazes were written");
            continue;
        }
        missesInARow = 0;

        WrittenMaze record;
        const std::uint64_t seed = options.Seed + draw;
        if (book) {
            // The page first: a maze the book cannot take gets no files either.
            book->Add({options.Shape, {options.Shape.Width, options.Shape.Height, maze.Cells.data()}, {}}, kept + 1,
                      seed);
            record.Page = PuzzlePage(kept, options.Book.PerPage);
            if (options.Answers)
                record.AnswerPage = AnswerPage(kept, options.Count, options.Book.PerPage);
            bookSeeds.push_back(seed);
        }
        if (options.SingleFiles)
            WriteMazeFiles(options, ownFiles, names, maze, record);
        record.Side = options.Shape.PictureWidth();
        record.Shape = options.Shape;
        record.Seed = seed;
        record.Figures = maze.Figures;
        written(record);
        ++kept;
    }
    if (book)
        return FinishBook(options, *book, *bookFile, bookSeeds);
    return true;
}

} // namespace tessarin::batch
