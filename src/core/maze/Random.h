// SPDX-License-Identifier: MIT
// Random numbers for maze generation: the interface MakeMaze draws from, and the generator that
// serves it. The generator and its range reduction are ours, so one seed makes the same maze with
// every compiler and standard library.
#pragma once

#include <cstdint>

namespace tessarin {

// A source of uniform integers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed r with a <= r < b. Precondition: a < b.
    virtual std::int32_t RandomRange(std::int32_t a, std::int32_t b) = 0;
};

// xoshiro256** seeded through SplitMix64; ranges by Lemire's multiply-and-reject, without bias.
class MazeRandom final : public RandomSource {
public:
    explicit MazeRandom(std::uint64_t seed);
    std::uint64_t Next();
    std::int32_t RandomRange(std::int32_t a, std::int32_t b) override;

private:
    std::uint64_t FState[4];
};

// Milliseconds since midnight UTC (0 to 86,399,999): the window's once-per-run seed.
std::uint64_t SeedFromClock();

} // namespace tessarin
