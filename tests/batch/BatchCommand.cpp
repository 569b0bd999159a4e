// SPDX-License-Identifier: MIT
#include "BatchCommand.h"

#include "JpegFile.h"
#include "TempDir.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts the batch program as a child process, with its output sent to files in a temporary
// directory, and gathers exit code and text into an Outcome. A callback may watch or signal the
// child while it runs; WaitUntil polls for it without reaping, so the final waitpid still gets the
// status. RunListed takes the other way in, calling RunBatch inside the test process and passing
// each placed maze to a function.
extern char** environ;

namespace tessarin::test {

namespace fs = std::filesystem;

// Line ends are dropped, a last line without one still counts, and empty output gives no lines.
std::vector<std::string> Outcome::OutLines() const {
    std::vector<std::string> lines;
    std::istringstream stream(Out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path.string());
    return {bytes.begin(), bytes.end()};
}

// Empty parts between separators are kept: "a,,b" split at ',' gives "a", "" and "b", while "a,"
// gives just "a".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// Only the soft limit changes. The hard limit stays as read, so the destructor can raise the soft
// one again without privileges.
ScopedLimit::ScopedLimit(Resource resource, rlim_t value) : FResource(resource) {
    getrlimit(FResource, &FBefore);
    rlimit lowered = FBefore;
    lowered.rlim_cur = value;
    FSet = setrlimit(FResource, &lowered) == 0;
}

ScopedLimit::~ScopedLimit() {
    setrlimit(FResource, &FBefore);
}

// A last line still being written has no line end yet and is not counted, so a caller polling a
// growing listing counts finished lines only.
std::size_t LineCount(const fs::path& path) {
    const std::string text = ReadText(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void WaitUntil(pid_t pid, const std::function<bool()>& condition) {
    const auto ended = [pid] {
        siginfo_t info{};
        // WNOWAIT leaves an ended child to be reaped later by waitpid. With WNOHANG the call also
        // returns 0 while the child still runs, leaving si_pid at 0, hence the zeroed info and the
        // comparison with pid.
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    };
    while (!condition() && !ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Outcome RunBatchCommand(const std::vector<std::string>& arguments,
                        const std::function<void(pid_t, const fs::path&)>& whileRunning, bool mayBeKilled,
                        const StdoutTarget& stdoutTarget, const std::vector<std::string>& moreEnvironment,
                        const std::string& locale) {
    const TempDir capture;
    const std::string outPath = (capture.Path() / "stdout").string();
    const std::string errPath = (capture.Path() / "stderr").string();

    std::vector<std::string> words{TESSARIN_BATCH_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must not change or go away before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutTarget.How == StdoutTarget::Closed)
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    else if (stdoutTarget.How == StdoutTarget::OnFile)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutTarget.File.c_str(), O_WRONLY, 0);
    else if (stdoutTarget.How == StdoutTarget::OnDescriptor)
        posix_spawn_file_actions_adddup2(&actions, stdoutTarget.Descriptor, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The test's environment, its locale settings replaced by LC_ALL alone, and `moreEnvironment`.
    std::vector<std::string> variables{"LC_ALL=" + locale};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text = *variable;
        // "LC_" matches the whole family by prefix; "LANG=" does not match LANGUAGE, which
        // therefore has its own test.
        if (text.rfind("LC_", 0) != 0 && text.rfind("LANG=", 0) != 0 && text.rfind("LANGUAGE=", 0) != 0)
            variables.emplace_back(text);
    }
    variables.insert(variables.end(), moreEnvironment.begin(), moreEnvironment.end());
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, TESSARIN_BATCH_PATH, &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    // posix_spawn returns the error number itself. The outcome then keeps ExitCode -1 and empty
    // texts.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << TESSARIN_BATCH_PATH;
        return outcome;
    }
    // The child is not yet reaped here, so its pid cannot pass to another process and the callback
    // may signal it even if it has just ended. The callback must not reap it.
    if (whileRunning)
        whileRunning(pid, outPath);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        outcome.ExitCode = WEXITSTATUS(status);
    else if (!mayBeKilled)
        ADD_FAILURE() << "tessarin-batch did not exit normally (status " << status << ")";
    // Only a caught stdout creates the file at outPath.
    if (stdoutTarget.How == StdoutTarget::Caught)
        outcome.Out = ReadText(outPath);
    outcome.Err = ReadText(errPath);
    return outcome;
}

namespace {

class CallingListener final : public batch::PlacedMazeListener {
public:
    explicit CallingListener(const std::function<void(const batch::WrittenMaze&)>& placed)
        : FPlaced(placed) {}
    void Placed(const batch::WrittenMaze& maze) override { FPlaced(maze); }

private:
    // A reference, not a copy: the function must outlive the listener, as it does in RunListed,
    // where both last until RunBatch returns.
    const std::function<void(const batch::WrittenMaze&)>& FPlaced;
};

} // namespace

bool RunListed(const RunOptions& options, const std::function<void(const batch::WrittenMaze&)>& placed) {
    CallingListener listing(placed);
    batch::RunHooks hooks;
    hooks.Listing = &listing;
    hooks.Clock = options.Clock;
    return batch::RunBatch(options, hooks);
}

} // namespace tessarin::test
