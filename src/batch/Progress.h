// SPDX-License-Identifier: MIT
// The progress bar on stderr, for runs of more than one maze watched on a terminal.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tessarin::batch {

// One line on stderr, redrawn in place: "[#########...............]  12/200". Does nothing when
// disabled. Clear() before anything else is printed to the terminal, Show() after it.
class ProgressBar {
public:
    ProgressBar(std::uint64_t total, bool enabled, std::FILE* stream = stderr);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(std::uint64_t done);
    void Clear();

private:
    std::uint64_t FTotal;
    bool FEnabled;
    std::FILE* FStream;
    std::size_t FShownLength = 0;
};

} // namespace tessarin::batch
