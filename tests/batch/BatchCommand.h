// SPDX-License-Identifier: MIT
// Running the real tessarin-batch from a test: its exit code and what it printed.
#pragma once

#include "BatchRun.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace tessarin::test {

// A run driven in-process: its options and the clock its mazes read.
struct RunOptions : batch::BatchOptions {
    LocalClock Clock = ReadLocalClock;
};

// Runs `options`, telling `placed` of every maze after the book and the manifest, as the command
// lists it. Returns what RunBatch returns.
bool RunListed(const RunOptions& options, const std::function<void(const batch::WrittenMaze&)>& placed);

struct Outcome {
    int ExitCode = -1;
    std::string Out;
    std::string Err;

    std::vector<std::string> OutLines() const;
};

std::string ReadText(const std::filesystem::path& path);

// The parts of `text` between `separator`s (none after a last separator).
std::vector<std::string> Split(const std::string& text, char separator);

// Lowers a soft limit of this process (RLIMIT_FSIZE: the file size; RLIMIT_NOFILE: the
// descriptors), and so of the programs it starts, until the end of the scope.
class ScopedLimit {
public:
    using Resource = decltype(RLIMIT_FSIZE);
    ScopedLimit(Resource resource, rlim_t value);
    ~ScopedLimit();
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;
    bool Set() const { return FSet; }

private:
    Resource FResource;
    rlimit FBefore{};
    bool FSet = false;
};

// The number of line ends in a file.
std::size_t LineCount(const std::filesystem::path& path);

// Where the program's stdout goes: caught in a file (Outcome::Out), closed, onto the file at
// `File` (opened for writing, such as /dev/full), or onto the test's open `Descriptor` (a pipe).
struct StdoutTarget {
    enum Kind { Caught, Closed, OnFile, OnDescriptor } How = Caught;
    std::string File;
    int Descriptor = -1;
};

// Waits, however long it takes, until `condition` holds or the process `pid` (a child not yet
// reaped) has ended: a busy machine only makes it slower, never makes it give up early.
void WaitUntil(pid_t pid, const std::function<bool()>& condition);

// Runs tessarin-batch with `arguments` in the current directory, stdout and stderr caught in files,
// in `locale` (LC_ALL; the C locale unless told, so messages are English).
// `whileRunning`, when given, is called with the process and its stdout file once it has started.
// A program ended by a signal fails the test, unless `mayBeKilled` (ExitCode is then -1). The
// program's environment is the test's with `moreEnvironment` ("NAME=value") after it.
Outcome RunBatchCommand(const std::vector<std::string>& arguments,
                        const std::function<void(pid_t, const std::filesystem::path&)>& whileRunning = {},
                        bool mayBeKilled = false, const StdoutTarget& stdoutTarget = {},
                        const std::vector<std::string>& moreEnvironment = {},
                        const std::string& locale = "C");

} // namespace tessarin::test
