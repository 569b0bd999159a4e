// The headless run: many mazes made in parallel, written in order under names that stay unique.
#pragma once

#include "Generate.h"
#include "MazeGrid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace tessarin::batch {

struct BatchOptions {
    SizeChoice Size = SizeChoice::Size512;
    std::uint64_t Count = 1;
    // Workers making mazes at the same time; at most Count of them are started.
    unsigned Jobs = 1;
    // Maze i (from 0) draws from MazeRandom(Seed + i), wrapping round.
    std::uint64_t Seed = 0;
    // Used exactly like the window's output-directory text: empty for the current directory.
    std::string DirectoryText;
    // Read once per maze after drawing, from the worker threads: must be safe to call concurrently.
    LocalClock Clock = ReadLocalClock;
};

// The names one run has written. A name met again gets "-2", "-3", ... before its ".jpg", so a
// run never replaces a file of its own. One entry per distinct name asked for, not per file.
// Precondition: the names are clock names ("maze" + digits + ".jpg"), which never end in "-N.jpg".
class UniqueNames {
public:
    std::string Claim(const std::string& name);

private:
    std::unordered_map<std::string, std::uint64_t> FTimesClaimed;
};

// Called with the path of each file right after it has been written, in the order of the mazes.
using WrittenFile = std::function<void(const std::string& path)>;

// Makes options.Count mazes with options.Jobs workers, each with its own picture and random
// stream (the label font, which drawing only reads, is shared), and writes them one by one, in
// order, from the calling thread. Only a few finished mazes wait for writing at any time, whatever
// the count. The first failure stops the workers and passes on: the files written before it stay,
// and no partial file is left.
void RunBatch(const BatchOptions& options, const WrittenFile& written);

} // namespace tessarin::batch
