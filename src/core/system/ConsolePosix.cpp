// SPDX-License-Identifier: MIT
#include "system/Console.h"

#include <csignal>
#include <unistd.h>

namespace tessarin {

namespace {

volatile std::sig_atomic_t Received = 0;

extern "C" void OnStopSignal(int signal) {
    Received = signal;
    std::signal(signal, SIG_DFL);
}

} // namespace

void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGHUP, OnStopSignal);
}

int StopSignal() {
    return Received;
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

} // namespace tessarin
