// SPDX-License-Identifier: MIT
// Windows: a console control handler for Ctrl+C and Ctrl+Break, the wide command line, and text
// for a console window written as UTF-16 (a pipe or a file takes the UTF-8 bytes).
#include "Exceptions.h"
#include "system/Console.h"
#include "system/Utf16.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <io.h>
#include <iostream>
#include <streambuf>
#include <string>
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

// Whether `handle` is a console window's (not a pipe, a file or nothing).
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// How much of `text` ends on a whole UTF-8 sequence: the bytes of one cut at the end wait for the
// next write.
std::size_t WholeSequences(std::string_view text) {
    std::size_t end = text.size();
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            end = text.size() - back;
        break;
    }
    return end;
}

// Writes UTF-8 text to a console as UTF-16, whatever the console's code page; bytes that are no
// UTF-8 show as U+FFFD. False when the console refuses it.
bool WriteConsoleText(HANDLE console, std::string_view text) {
    if (text.empty())
        return true;
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(console, wide.data() + done, count, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// A stream buffer for std::cout or std::cerr on a console: the text is kept until a flush (every
// insertion, for std::cerr), then written whole.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : FConsole(console) {}

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            FPending += traits_type::to_char_type(c);
        return FPending.size() >= 4096 && sync() != 0 ? traits_type::eof() : traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        FPending.append(text, static_cast<std::size_t>(count));
        return FPending.size() >= 4096 && sync() != 0 ? 0 : count;
    }
    int sync() override {
        const std::size_t whole = WholeSequences(FPending);
        const bool written = WriteConsoleText(FConsole, std::string_view(FPending).substr(0, whole));
        FPending.erase(0, whole);
        return written ? 0 : -1;
    }

private:
    HANDLE FConsole;
    std::string FPending;
};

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
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsConsole(output)) {
        std::fflush(stdout);
        if (!WriteConsoleText(output, text))
            throw Exception(Phrase{N_("cannot write to standard output"), {}}, Win32Reason(GetLastError()));
        return true;
    }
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
    // Made once and never destroyed: the streams are flushed at exit, after static objects go.
    if (const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE); IsConsole(output))
        std::cout.rdbuf(new ConsoleBuffer(output));
    if (const HANDLE error = GetStdHandle(STD_ERROR_HANDLE); IsConsole(error))
        std::cerr.rdbuf(new ConsoleBuffer(error));
}

} // namespace tessarin
