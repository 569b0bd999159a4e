#include "BatchRun.h"

#include "JpegImage.h"
#include "LabelFont.h"
#include "OutputFile.h"
#include "Random.h"
#include "Raster.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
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

namespace {

// One maze on its way from a worker to the writer.
struct FinishedMaze {
    bool Ready = false;
    LocalTime Time;
    std::vector<std::uint8_t> Jpeg;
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

void Work(Pipeline& pipeline, const BatchOptions& options, const LabelFont& font) {
    Raster picture;
    std::uint64_t index = 0;
    while (pipeline.Take(index)) {
        FinishedMaze maze;
        try {
            MazeRandom random(options.Seed + index);
            GenerateContext context{picture, font, random, options.Clock};
            BuildMaze(context, options.Size);
            maze.Time = options.Clock();
            maze.Jpeg = EncodeJpeg(picture, MazeJpegQuality);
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

void RunBatch(const BatchOptions& options, const WrittenFile& written) {
    const std::size_t jobs =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(options.Count, 1, std::max(options.Jobs, 1u)));

    // The labels in the window's face and size on a screen of 96 pixels per inch. Found before
    // any maze, so a missing face fails the run before any file. Drawing only reads the font, so
    // the workers share it.
    const LabelFont font = LabelFont::Find("Terminal", 7, 96);

    // Four mazes per worker: workers on a busy machine run at uneven speeds, and the fast ones
    // go on while a slow one still holds the maze the writer waits for. About 120 KB each.
    Pipeline pipeline(options.Count, 4 * jobs);
    Workers workers(pipeline);
    for (std::size_t i = 0; i < jobs; ++i)
        workers.Start(Work, std::ref(pipeline), std::cref(options), std::cref(font));

    UniqueNames names;
    for (std::uint64_t index = 0; index < options.Count; ++index) {
        FinishedMaze maze = pipeline.Next(index);
        if (maze.Failure)
            std::rethrow_exception(maze.Failure);
        const std::string path = OutputPath(options.DirectoryText, names.Claim(MazeFileName(maze.Time)));
        WriteOutputFile(path, maze.Jpeg);
        written(path);
    }
}

} // namespace tessarin::batch
