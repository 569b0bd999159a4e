// SPDX-License-Identifier: MIT
// EncodeGreyJpeg and the coder's answer keys against libjpeg's own plain C code: this program
// turns libjpeg-turbo's SIMD code off (JSIMD_FORCENONE=1) before libjpeg is first used, so
// EncodeJpeg here gives the C code's bytes, which the keys must equal on every machine.
#include "Generate.h"
#include "files/ByteSink.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "formats/MazeJpegCoder.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/MazePicture.h"
#include "picture/Raster.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A grey picture of some size, its pixels from one rule.
struct GreyCase {
    const char* Name;
    std::int32_t Width, Height;
    std::uint8_t (*Level)(std::int32_t x, std::int32_t y, MazeRandom& random);
};

std::ostream& operator<<(std::ostream& out, const GreyCase& c) {
    return out << c.Name;
}

std::uint8_t Noise(std::int32_t, std::int32_t, MazeRandom& random) {
    return static_cast<std::uint8_t>(random.RandomRange(0, 256));
}

const GreyCase GreyCases[] = {
    // Every level, each in blocks of its own; the sizes leave blocks cut by the right and bottom
    // edges, and MCUs with no block of their own, which libjpeg pads.
    {"EveryLevel", 128, 128,
     [](std::int32_t x, std::int32_t y, MazeRandom&) {
         return static_cast<std::uint8_t>(x / 8 + 16 * (y / 8));
     }},
    {"Noise1x1", 1, 1, Noise},
    {"Noise9x7", 9, 7, Noise},
    {"Noise37x300", 37, 300, Noise},
    {"Noise256x256", 256, 256, Noise},
    // What answer keys are made of: black, white and the path's mid-grey in bands of four rows
    // and in random mixtures, and steps between neighbouring levels.
    {"KeyBands", 200, 136,
     [](std::int32_t x, std::int32_t y, MazeRandom&) {
         constexpr std::uint8_t levels[] = {0, 128, 255};
         return levels[(x / 8 + 2 * (y / 4)) % 3];
     }},
    {"KeyNoise", 120, 88,
     [](std::int32_t, std::int32_t, MazeRandom& r) {
         constexpr std::uint8_t levels[] = {0, 128, 255};
         return levels[r.RandomRange(0, 3)];
     }},
    {"NearGrey", 64, 64,
     [](std::int32_t x, std::int32_t y, MazeRandom& r) {
         return static_cast<std::uint8_t>(127 + (x + y + r.RandomRange(0, 2)) % 3);
     }},
};

Raster GreyPicture(const GreyCase& c) {
    MazeRandom random(42);
    Raster picture(c.Width, c.Height);
    for (std::int32_t y = 0; y < c.Height; ++y)
        for (std::int32_t x = 0; x < c.Width; ++x) {
            const std::uint8_t level = c.Level(x, y, random);
            picture.PutPixel(x, y, {level, level, level});
        }
    return picture;
}

class GreyJpegCPathTest : public testing::TestWithParam<GreyCase> {};

INSTANTIATE_TEST_SUITE_P(Pictures, GreyJpegCPathTest, testing::ValuesIn(GreyCases),
                         [](const testing::TestParamInfo<GreyCase>& param) {
                             return std::string(param.param.Name);
                         });

TEST_P(GreyJpegCPathTest, IsLibjpegsCCode) {
    const Raster picture = GreyPicture(GetParam());
    EXPECT_EQ(EncodeGreyJpeg(picture, MazeJpegQuality), EncodeJpeg(picture, MazeJpegQuality));
}

// The labels' faces at several screens: their edges are shades of grey too.
const LabelFont& FaceAt(int pixelsPerInch) {
    static std::map<int, std::unique_ptr<LabelFont>> faces;
    auto& face = faces[pixelsPerInch];
    if (!face)
        face = std::make_unique<LabelFont>(LabelFont::Find("Terminal", 7, pixelsPerInch));
    return *face;
}

struct KeyCase {
    MazeShape Shape;
    int PixelsPerInch;
};

class MazeKeyCPathTest : public testing::TestWithParam<KeyCase> {};

// The presets and odd shapes, the smallest included.
INSTANTIATE_TEST_SUITE_P(Shapes, MazeKeyCPathTest,
                         testing::Values(KeyCase{{63, 61}, 96}, KeyCase{{95, 93}, 96},
                                         KeyCase{{127, 125}, 96}, KeyCase{{5, 5}, 96}, KeyCase{{301, 9}, 120},
                                         KeyCase{{63, 61}, 120}, KeyCase{{95, 93}, 240}),
                         [](const testing::TestParamInfo<KeyCase>& param) {
                             const KeyCase& c = param.param;
                             return "Grid" + std::to_string(c.Shape.Width) + "x" +
                                    std::to_string(c.Shape.Height) + "_" + std::to_string(c.PixelsPerInch);
                         });

// Keys made every way the program makes them, the coder's fast way and its plain way, in memory
// and into a sink, and the maze beside them, each against libjpeg's C code.
TEST_P(MazeKeyCPathTest, KeysAndMazesAreLibjpegsCCode) {
    const auto [shape, pixelsPerInch] = GetParam();
    const LabelFont& font = FaceAt(pixelsPerInch);
    const MazeJpegCoder coder(shape, font);
    ASSERT_TRUE(coder.Fast());
    const MazeJpegCoder failed(shape, font, MazeJpegCoder::SelfCheck::Fail);
    ASSERT_FALSE(failed.Fast());
    for (std::uint64_t seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        OwnedMazeGrid grid(shape);
        MazeRandom random(300 + seed);
        MakeMaze(grid, random);
        const std::vector<MazeCell> path = SolveMaze(grid);
        Raster picture;
        DrawMazePicture(picture, grid, font);
        const Bytes maze = EncodeJpeg(picture, MazeJpegQuality);
        DrawSolution(picture, path);
        const Bytes key = EncodeJpeg(picture, MazeJpegQuality);
        EXPECT_EQ(EncodeGreyJpeg(picture, MazeJpegQuality), key);
        EXPECT_EQ(coder.Encode(grid, path), key);
        EXPECT_EQ(failed.Encode(grid, path), key);
        EXPECT_EQ(coder.Encode(grid, {}), maze);
        // Into a sink: the fast way as it goes, the plain way from a picture drawn in bands.
        for (const MazeJpegCoder* way : {&coder, &failed}) {
            MemorySink sink;
            way->Encode(grid, path, sink);
            EXPECT_EQ(sink.Bytes, key) << (way == &coder ? "fast" : "plain") << " way into a sink";
        }
    }
}

} // namespace
} // namespace tessarin

int main(int argc, char** argv) {
    // libjpeg-turbo reads it when a thread first asks which code to run, so before any encoding.
#ifdef _WIN32
    _putenv_s("JSIMD_FORCENONE", "1");
#else
    setenv("JSIMD_FORCENONE", "1", 1);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
