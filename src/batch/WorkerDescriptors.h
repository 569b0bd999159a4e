// SPDX-License-Identifier: MIT
// How many workers the descriptor limit (ulimit -n) leaves room for, once the run has opened what
// it holds for its whole length (the directories, the book, the manifest, the faces).
#pragma once

#include <cstddef>
#include <optional>

namespace tessarin::batch {

// The descriptors one worker holds at most while it writes, in every format: the file being
// written (a key's after its maze's is closed, or unnamed among the files waiting, which leave
// room for it). The faces of PNG, SVG, PDF and the book are opened before the workers start and
// shared, and FreeType maps their files, so they hold none a worker; JPEG, JSON and the coders
// hold none either. Measured: the smallest limit under which runs of 1 to 16 jobs of each format
// with keys succeed grows by one a job.
inline constexpr int DescriptorsPerWorker = 1;

// The limit of descriptors and how many this process has open, where the system has such a limit
// (RLIMIT_NOFILE); none on Windows, whose handles have none a run could meet.
struct DescriptorUse {
    long Limit = 0;
    long Open = 0;
};
std::optional<DescriptorUse> DescriptorsNow();

// The workers that fit, at most `jobs`: the limit less those open and a few the run opens and
// closes again on its way (the names' claims, fontconfig), shared by workers of `perWorker` each.
// 0 when not even one fits.
std::size_t WorkersThatFit(std::size_t jobs, int perWorker, const DescriptorUse& use);

// Descriptors opened and closed again while the workers run, besides their own.
inline constexpr long PassingDescriptors = 2;

} // namespace tessarin::batch
