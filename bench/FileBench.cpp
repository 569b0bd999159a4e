// SPDX-License-Identifier: MIT
// What the safe way of writing files costs: a maze's bytes written straight under their name (as
// files were written before, and as nothing here writes them now) against the window's rule (a
// temporary, then a rename over the name) and the command's (a temporary, then a claim of a free
// name), taken in turns on the same directory so all three see the same disk.
#include "BenchDir.h"
#include "files/OutputFile.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace tessarin {
namespace {

// The old way: the final name opened, truncated and written.
void WriteStraight(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

// Arg: the file's size in KiB (115: a 1024 maze; 30: a 512 one). Counters: each way's mean time
// in microseconds, and each safe way ÷ the straight one.
void BM_WriteRules(benchmark::State& state) {
    const BenchDir dir;
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)) * 1024, 0x5A);
    const OutputDirectory directory = OutputDirectory::Open(dir.Str());
    using Clock = std::chrono::steady_clock;
    Clock::duration straight{}, replaced{}, claimed{};
    std::uint64_t round = 0;
    for (auto _ : state) {
        const std::string name = "maze" + std::to_string(round++) + ".jpg";
        const std::string path = directory.PathOf(name);
        const auto start = Clock::now();
        WriteStraight(path, bytes);
        const auto afterStraight = Clock::now();
        ::unlink(path.c_str());
        const auto beforeReplace = Clock::now();
        WriteOutputFile(path, bytes);
        const auto afterReplace = Clock::now();
        ::unlink(path.c_str());
        const auto beforeClaim = Clock::now();
        PendingFile file(directory, name, path);
        file.Write(bytes);
        benchmark::DoNotOptimize(file.Claim(name, path));
        const auto afterClaim = Clock::now();
        ::unlink(path.c_str());
        straight += afterStraight - start;
        replaced += afterReplace - beforeReplace;
        claimed += afterClaim - beforeClaim;
    }
    const auto micro = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["straight_us"] = micro(straight);
    state.counters["replace_us"] = micro(replaced);
    state.counters["claim_us"] = micro(claimed);
    state.counters["replace_per_straight"] = micro(replaced) / micro(straight);
    state.counters["claim_per_straight"] = micro(claimed) / micro(straight);
}
BENCHMARK(BM_WriteRules)->Arg(30)->Arg(115)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarin
