// SPDX-License-Identifier: MIT
#include "maze/Random.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace tessarin {
namespace {

// Pins the maze generator's number stream and the behaviour of its range draws. Known raw outputs
// fix the algorithm, and draws from equal and neighbouring seeds show what the seed decides. Range
// draws are then checked for bounds, even spread and the widest span. Each generator here starts
// from a constant seed, so a failure repeats; only the clock test varies between runs.
TEST(MazeRandomTest, SequenceIsFixedBySeedAlone) {
    // xoshiro256** after SplitMix64(0), as its authors define them: the same seed must give the same mazes
    // with every compiler and library.
    MazeRandom random(0);
    const std::array<std::uint64_t, 3> expected{0x99EC5F36CB75F2B4ULL, 0xBF6E1F784956452AULL,
                                                0x1A5F849D4933E6E0ULL};
    for (std::uint64_t value : expected)
        EXPECT_EQ(random.Next(), value);

    MazeRandom a(12345), b(12345), c(12346);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        const std::int32_t x = a.RandomRange(0, 4);
        EXPECT_EQ(x, b.RandomRange(0, 4));
        // Unrelated streams over five values differ in about 4 draws of 5, so near 80 of 100; 30
        // leaves wide room.
        differences += x != c.RandomRange(0, 4);
    }
    EXPECT_GT(differences, 30) << "neighbouring seeds should give unrelated streams";
}

TEST(MazeRandomTest, RangeDrawsStayInRangeAndAreEvenlySpread) {
    struct Case {
        std::int32_t A, B;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {0, 3}, {-5, 2}, {7, 8}};
    MazeRandom random(2024);
    constexpr int draws = 60000;
    for (const Case& c : cases) {
        const int span = c.B - c.A;
        // Eight slots hold the widest case, {-5, 2}, whose r - A runs from 0 to 6.
        std::array<int, 8> counts{};
        for (int i = 0; i < draws; ++i) {
            const std::int32_t r = random.RandomRange(c.A, c.B);
            ASSERT_GE(r, c.A);
            ASSERT_LT(r, c.B);
            ++counts[r - c.A];
        }
        // Chi-square with span - 1 degrees of freedom; 30 is far in the tail for span <= 7.
        const double expected = double(draws) / span;
        double chi = 0;
        for (int i = 0; i < span; ++i)
            chi += (counts[i] - expected) * (counts[i] - expected) / expected;
        EXPECT_LT(chi, 30.0) << "[" << c.A << ", " << c.B << ")";
    }
}

TEST(MazeRandomTest, WidestRangeWorks) {
    MazeRandom random(5);
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        // This span is 2^32 - 1, which does not fit a signed 32-bit integer.
        const std::int32_t r = random.RandomRange(INT32_MIN, INT32_MAX);
        ASSERT_LT(r, INT32_MAX);
        negative |= r < 0;
        positive |= r > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(SeedFromClockTest, IsMillisecondsSinceMidnight) {
    const std::uint64_t seed = SeedFromClock();
    // A day has 24 * 60 * 60 * 1000 = 86,400,000 milliseconds, so the last valid seed is one less.
    EXPECT_LT(seed, 86'400'000u);
}

} // namespace
} // namespace tessarin
