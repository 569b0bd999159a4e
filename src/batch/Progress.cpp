#include "Progress.h"

#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessarin::batch {

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

ProgressBar::ProgressBar(std::uint64_t total, bool enabled, std::FILE* stream)
    : FTotal(total), FEnabled(enabled && total > 0), FStream(stream) {}

ProgressBar::~ProgressBar() {
    Clear();
}

void ProgressBar::Show(std::uint64_t done) {
    if (!FEnabled)
        return;
    constexpr std::uint64_t BarWidth = 40;
    const auto filled =
        done >= FTotal ? BarWidth : static_cast<std::uint64_t>(static_cast<double>(done) / FTotal * BarWidth);
    const std::string totalText = std::to_string(FTotal);
    std::string doneText = std::to_string(done);
    doneText.insert(0, totalText.size() > doneText.size() ? totalText.size() - doneText.size() : 0, ' ');
    const std::string line = "\r[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "] " +
                             doneText + "/" + totalText;
    std::fputs(line.c_str(), FStream);
    std::fflush(FStream);
    FShownLength = line.size() - 1;
}

void ProgressBar::Clear() {
    if (!FEnabled || FShownLength == 0)
        return;
    const std::string blank = "\r" + std::string(FShownLength, ' ') + "\r";
    std::fputs(blank.c_str(), FStream);
    std::fflush(FStream);
    FShownLength = 0;
}

} // namespace tessarin::batch
