// SPDX-License-Identifier: MIT
#include "Progress.h"

#include <string>

namespace tessarin::batch {

// Draws a progress line over itself with a carriage return and wipes it with as many spaces as
// were last shown. Show records that width and Clear resets it, so a repeated Clear, such as the
// destructor's, prints nothing.
ProgressBar::ProgressBar(std::uint64_t total, bool enabled, std::FILE* stream)
    : FTotal(total), FEnabled(enabled && total > 0), FStream(stream) {}

ProgressBar::~ProgressBar() {
    Clear();
}

void ProgressBar::Show(std::uint64_t done) {
    if (!FEnabled)
        return;
    constexpr std::uint64_t BarWidth = 40;
    // 12 of 200 gives 2.4, cut to 2 marks; a count past the total still fills just 40.
    const auto filled =
        done >= FTotal ? BarWidth : static_cast<std::uint64_t>(static_cast<double>(done) / FTotal * BarWidth);
    std::string bar(BarWidth, '.');
    bar.replace(0, filled, filled, '#');
    const int digits = static_cast<int>(std::to_string(FTotal).size());
    const int printed =
        std::fprintf(FStream, "\r[%s] %*llu/%llu", bar.c_str(), digits, static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(FTotal));
    std::fflush(FStream);
    // The leading carriage return takes no column.
    FShownLength = printed > 1 ? static_cast<std::size_t>(printed - 1) : 0;
}

void ProgressBar::Clear() {
    if (!FEnabled || FShownLength == 0)
        return;
    std::fprintf(FStream, "\r%*s\r", static_cast<int>(FShownLength), "");
    std::fflush(FStream);
    FShownLength = 0;
}

} // namespace tessarin::batch
