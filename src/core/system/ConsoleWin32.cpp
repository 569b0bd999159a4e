// SPDX-License-Identifier: MIT
// Windows: a console control handler for Ctrl+C and Ctrl+Break, the wide command line.
#include "system/Console.h"
#include "system/Utf16.h"

#include <atomic>
#include <csignal>
#include <io.h>
#include <windows.h>

namespace tessarin {

namespace {

std::atomic<int> Received = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    int none = 0;
    // The first request is handled here; a second goes on to the default handler, which ends
    // the program.
    return Received.compare_exchange_strong(none, SIGINT) ? TRUE : FALSE;
}

} // namespace

void CatchStopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() {
    return Received.load();
}

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
}

} // namespace tessarin
