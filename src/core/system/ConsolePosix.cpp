// SPDX-License-Identifier: MIT
#include "Exceptions.h"
#include "system/Console.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

namespace tessarin {

namespace {

volatile std::sig_atomic_t Received = 0;

extern "C" void OnStopSignal(int signal) {
    Received = signal;
}

} // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Not restarted: a write blocked on a stalled pipe returns, and the run stops. Reset to the
    // default once caught: the second signal ends the program.
    action.sa_flags = SA_RESETHAND;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int StopSignal() {
    return Received;
}

struct StopSignalsBlocked::Saved {
    sigset_t Before;
};

StopSignalsBlocked::StopSignalsBlocked() : FSaved(std::make_unique<Saved>()) {
    sigset_t stop;
    sigemptyset(&stop);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&stop, signal);
    pthread_sigmask(SIG_BLOCK, &stop, &FSaved->Before);
}

StopSignalsBlocked::~StopSignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &FSaved->Before, nullptr);
}

bool WriteStandardOutput(std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A signal interrupts the wait, and one that comes just before it is seen within the
        // timeout. Once the descriptor is ready, a pipe takes PIPE_BUF bytes without blocking.
        pollfd ready{STDOUT_FILENO, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, 100);
        if (polled <= 0) {
            if (polled < 0 && errno != EINTR)
                throw Exception(Phrase{N_("cannot write to standard output"), {}}, SystemReason(errno));
            if (Received != 0)
                return false;
            continue;
        }
        const ssize_t written = ::write(STDOUT_FILENO, data, std::min<std::size_t>(left, PIPE_BUF));
        if (written < 0 && errno != EINTR)
            throw Exception(Phrase{N_("cannot write to standard output"), {}}, SystemReason(errno));
        if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

std::uint64_t SeedFromSystem() {
    std::uint64_t seed = 0;
    for (;;) {
        const ssize_t got = ::getrandom(&seed, sizeof seed, 0);
        if (got == static_cast<ssize_t>(sizeof seed))
            return seed;
        if (got < 0 && errno != EINTR)
            throw Exception(Phrase{N_("cannot draw a run seed from the system"), {}}, SystemReason(errno));
    }
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

} // namespace tessarin
