// SPDX-License-Identifier: MIT
// tessarin-batch: the Generate command without a window, for scripts and machines without a
// display. Writes the same files as the window's Generate and prints each path on its own line.
#include "BatchRun.h"
#include "CommandLine.h"
#include "Directories.h"
#include "Exceptions.h"
#include "Manifest.h"
#include "Messages.h"
#include "Progress.h"
#include "files/OutputFile.h"
#include "files/StartUp.h"
#include "system/Console.h"

#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <new>
#include <string>
#include <variant>

namespace {

using tessarin::batch::BatchOptions;
using tessarin::batch::ProgramName;
using tessarin::batch::Tr;

// A stop request (tessarin::CatchStopSignals) lets the file being written finish, and the run
// stops before the next one, so an interrupted run leaves no partial file.
void CatchStopSignals() {
    tessarin::CatchStopSignals();
    // Past a file size limit (ulimit -f) a write fails, as on a full disk; onto a closed pipe too.
    tessarin::IgnoreFileSizeSignal();
    tessarin::IgnoreBrokenPipeSignal();
}

// Raised between two files once a stop signal has come.
class Interrupted : public tessarin::Exception {
public:
    explicit Interrupted(bool listCut)
        : Exception(listCut ? Tr("interrupted; the files written so far stay, the last of them not listed: "
                                 "standard output took no more")
                            : Tr("interrupted; the files written so far stay")) {}
};

// Set once a stop signal came while standard output took nothing: nothing more is listed.
bool ListCut = false;

// Prints `paths` at once, each followed by `end` (a line end, or NUL for --null). A list that
// misses a written file is a failure of the run like any other, except after a stop signal,
// when a reader that takes nothing (a stalled pipe) must not hold the run up: the list is then
// cut. Written past the C library's buffer, so nothing is left behind to block the exit.
void ListPaths(std::initializer_list<const std::string*> paths, char end) {
    std::string list;
    for (const std::string* path : paths)
        if (!path->empty())
            list += *path + end;
    if (!ListCut && !list.empty() &&
        !tessarin::WriteStandardOutput(list)) // none for a maze on a page of the book only
        ListCut = true;
}

// The run's listing on standard output: each maze's paths as its files are placed, and the book's
// last; a progress bar on a terminal meanwhile. No paths when the manifest goes to standard
// output: it names every maze's files.
class Listing final : public tessarin::batch::PlacedMazeListener {
public:
    Listing(const BatchOptions& options, char end)
        : FBookPath(options.BookPath), FEnd(end),
          FPaths(options.ManifestPath != tessarin::batch::ManifestOnStandardOutput),
          FProgress(options.Count, options.Count > 1 && tessarin::StderrIsTerminal()) {
        FProgress.Show(0);
    }
    void Placed(const tessarin::batch::WrittenMaze& maze) override {
        FProgress.Clear();
        if (FPaths)
            ListPaths({&maze.MazePath, &maze.AnswerPath}, FEnd);
        FProgress.Show(++FWritten);
    }
    void Finished() override {
        FProgress.Clear();
        if (FPaths)
            ListPaths({&FBookPath}, FEnd);
    }

private:
    const std::string FBookPath; // empty without a book
    const char FEnd;
    const bool FPaths;
    tessarin::batch::ProgressBar FProgress;
    std::uint64_t FWritten = 0;
};

// "tessarin-batch: <what failed>: <the reason>" in the user's language.
int Fail(const tessarin::Exception& error) {
    std::fflush(stdout);
    std::cerr << tessarin::batch::FailureText(error);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    tessarin::OpenMissingStandardStreams();
    tessarin::UseUtf8Console();
    // Messages and the system's reasons for failures in the user's language.
    tessarin::batch::SetUpMessages(argc > 0 ? argv[0] : nullptr);
    // UTF-8 on every system: on Windows from the wide command line.
    auto start = tessarin::batch::ReadCommandLine(tessarin::CommandLineArguments(argc, argv));
    if (const auto* exit = std::get_if<tessarin::batch::CommandExit>(&start)) {
        std::cout << exit->Output << std::flush;
        std::cerr << exit->Error << std::flush;
        return exit->Code;
    }
    tessarin::batch::CommandOptions& command = std::get<tessarin::batch::CommandOptions>(start);
    BatchOptions& options = command.Run;
    if (!command.Warning.empty())
        std::cerr << ProgramName << ": " << command.Warning << '\n';
    const char end = command.NullEnded ? '\0' : '\n';

    CatchStopSignals();
    try {
        if (!command.SeedGiven)
            options.Seed = tessarin::SeedFromSystem();
        Listing listing(options, end);
        tessarin::batch::RunHooks hooks;
        hooks.Listing = &listing;
        hooks.StopRequested = [] { return tessarin::StopSignal() != 0; };
        hooks.Note = [](const std::string& note) {
            std::cerr << ProgramName << ": " << note << '\n' << std::flush;
        };
        const bool finished = tessarin::batch::RunBatch(options, hooks);
        // A signal during the last maze, or the book's last pages, still ends the run as a stop.
        if (!finished || tessarin::StopSignal() != 0)
            throw Interrupted(ListCut);
    } catch (const Interrupted& interrupted) {
        Fail(interrupted);
        return 128 + tessarin::StopSignal();
    } catch (const tessarin::EAbort&) {
        return 1;
    } catch (const tessarin::Exception& error) {
        Fail(error);
        if (!options.Parents && tessarin::MeansNotFound(error.Code())) {
            const bool missing =
                tessarin::batch::DirectoryIsMissing(options.DirectoryText) ||
                (!options.BookPath.empty() &&
                 tessarin::batch::DirectoryIsMissing(tessarin::DirectoryTextOf(options.BookPath))) ||
                (options.ManifestPath &&
                 tessarin::batch::DirectoryIsMissing(tessarin::DirectoryTextOf(*options.ManifestPath)));
            if (missing)
                std::cerr << ProgramName << ": " << Tr("use --parents (-p) to create missing directories")
                          << '\n';
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return Fail(tessarin::EOutOfMemory());
    } catch (const std::exception& error) {
        return Fail(tessarin::Exception(error.what()));
    }
    return 0;
}
