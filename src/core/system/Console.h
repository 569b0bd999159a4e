// SPDX-License-Identifier: MIT
// The console of the headless command: its stop requests, its terminal, its command line
// (ConsolePosix.cpp, ConsoleWin32.cpp).
#pragma once

#include <string>
#include <vector>

namespace tessarin {

// Catches the requests to stop: SIGINT, SIGTERM and SIGHUP, or on Windows Ctrl+C and Ctrl+Break
// (counted as SIGINT). The first asks the run to stop (StopSignal says which); a second of the same
// kind ends the program at once.
void CatchStopSignals();

// The signal number of the first stop request, 0 while none came.
int StopSignal();

// Whether standard error is a terminal (or a console window), for the progress bar.
bool StderrIsTerminal();

// The arguments as UTF-8: argv as it is, or on Windows the wide command line converted, so file
// names in any script survive. Starts with the program's name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Sets the console window to show UTF-8 text (Windows); nothing elsewhere.
void UseUtf8Console();

} // namespace tessarin
