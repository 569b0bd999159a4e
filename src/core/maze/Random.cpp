// SPDX-License-Identifier: MIT
#include "maze/Random.h"

#include "system/Clock.h"

namespace tessarin {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

MazeRandom::MazeRandom(std::uint64_t seed) {
    for (std::uint64_t& word : FState)
        word = SplitMix64(seed);
}

std::uint64_t MazeRandom::Next() {
    const std::uint64_t result = RotateLeft(FState[1] * 5, 7) * 9;
    const std::uint64_t t = FState[1] << 17;
    FState[2] ^= FState[0];
    FState[3] ^= FState[1];
    FState[1] ^= FState[2];
    FState[0] ^= FState[3];
    FState[2] ^= t;
    FState[3] = RotateLeft(FState[3], 45);
    return result;
}

std::int32_t MazeRandom::RandomRange(std::int32_t a, std::int32_t b) {
    // Lemire's method on the upper 32 bits of each number: the products whose low half falls
    // below 2^32 mod span are rejected, so every value of the range is equally likely.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    std::uint64_t product = (Next() >> 32) * span;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = (Next() >> 32) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::int32_t>(a + static_cast<std::int64_t>(product >> 32));
}

std::uint64_t SeedFromClock() {
    return UtcMillisecondsOfDay();
}

} // namespace tessarin
