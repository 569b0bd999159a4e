// SPDX-License-Identifier: MIT
// The console of the headless command: its stop requests, its terminal, its command line
// (ConsolePosix.cpp, ConsoleWin32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// Catches the requests to stop: SIGINT, SIGTERM and SIGHUP, or on Windows Ctrl+C and Ctrl+Break
// (counted as SIGINT). The first asks the run to stop (StopSignal says which); a second of the same
// kind ends the program at once. On POSIX the handlers do not restart system calls, so a write
// blocked on a stalled pipe returns.
void CatchStopSignals();

// The signal number of the first stop request, 0 while none came.
int StopSignal();

// Blocks the stop signals in the calling thread while it lives, so threads started meanwhile keep
// them blocked and they reach the main thread (POSIX); nothing on Windows, where the console's
// handler runs in a thread of its own.
class StopSignalsBlocked {
public:
    StopSignalsBlocked();
    ~StopSignalsBlocked();
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> FSaved;
};

// Writes `text` to standard output, past the C library's buffer. Returns false, with part of it
// unwritten, when a stop request came while the output took nothing (a stalled pipe must not hold
// the run up); raises Exception when the write fails.
bool WriteStandardOutput(std::string_view text);

// A seed drawn from the system's entropy, so that runs started at the same moment differ. Raises
// Exception when the system gives none.
std::uint64_t SeedFromSystem();

// Whether standard error is a terminal (or a console window), for the progress bar.
bool StderrIsTerminal();

// The arguments as UTF-8: argv as it is, or on Windows the wide command line converted, so file
// names in any script survive. Starts with the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Windows: makes the UTF-8 text of std::cout, std::cerr and WriteStandardOutput show in a console
// window as it is, written as UTF-16 (WriteConsoleW) and the console's code page left as the user
// had it; a pipe or a file takes the UTF-8 bytes. Nothing elsewhere. Call it before the first
// output.
void UseUtf8Console();

} // namespace tessarin
