// SPDX-License-Identifier: MIT
// Windows: a console control handler for Ctrl+C and Ctrl+Break, the wide command line.
#include "Exceptions.h"
#include "system/Console.h"
#include "system/Utf16.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <io.h>
#include <windows.h>

// After windows.h, whose types it uses.
#include <bcrypt.h>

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

struct StopSignalsBlocked::Saved {};

StopSignalsBlocked::StopSignalsBlocked() = default;
StopSignalsBlocked::~StopSignalsBlocked() = default;

bool WriteStandardOutput(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw Exception(Phrase{N_("cannot write to standard output"), {}}, SystemReason(errno));
    return true;
}

std::uint64_t SeedFromSystem() {
    std::uint64_t seed = 0;
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0)
        throw Exception(Phrase{N_("cannot draw a run seed from the system"), {}}, "BCryptGenRandom failed");
    return seed;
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
