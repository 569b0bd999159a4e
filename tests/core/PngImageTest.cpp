// SPDX-License-Identifier: MIT
#include "formats/PngImage.h"

#include "Exceptions.h"
#include "PngFile.h"
#include "TempDir.h"
#include "files/ByteSink.h"
#include "picture/Raster.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// A picture with vertical stripes of the given colours, 3 pixels each, over 37 x 5 pixels (a width
// that leaves a part byte at every depth below 8).
Raster Stripes(const std::vector<Rgb>& colours) {
    Raster picture(37, 5);
    for (std::int32_t x = 0; x < picture.Width(); ++x)
        picture.FillRect(x, 0, x + 1, picture.Height(),
                         colours[static_cast<std::size_t>(x / 3) % colours.size()]);
    return picture;
}

struct DepthCase {
    const char* Name;
    std::vector<Rgb> Colours;
    int BitDepth;
    int ColourType;
};

class PngDepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(PngDepthTest, LibpngReadsBackEveryPixelAtTheSmallestDepth) {
    const DepthCase& c = GetParam();
    const Raster picture = Stripes(c.Colours);
    const test::TempDir dir;
    const std::string path = (dir.Path() / "p.png").string();
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const test::DecodedPng png = test::DecodePngFile(path);
    EXPECT_EQ(png.BitDepth, c.BitDepth);
    EXPECT_EQ(png.ColourType, c.ColourType);
    EXPECT_TRUE(png.HasPhys);
    EXPECT_EQ(png.PixelsPerMetreX, 3780u) << "96 per inch";
    EXPECT_EQ(png.PixelsPerMetreY, 3780u);
    EXPECT_EQ(png.PhysUnit, PNG_RESOLUTION_METER);
    ASSERT_EQ(png.Width, picture.Width());
    ASSERT_EQ(png.Height, picture.Height());
    if (c.ColourType != PNG_COLOR_TYPE_GRAY)
        return;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            ASSERT_EQ(png.At(x, y), picture.Pixel(x, y).Red) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PngDepthTest,
    testing::Values(DepthCase{"BlackAndWhite", {Black, White}, 1, PNG_COLOR_TYPE_GRAY},
                    DepthCase{"WhiteOnly", {White}, 1, PNG_COLOR_TYPE_GRAY},
                    DepthCase{
                        "Thirds", {Black, {85, 85, 85}, {170, 170, 170}, White}, 2, PNG_COLOR_TYPE_GRAY},
                    DepthCase{"Sixteenths", {Black, {17, 17, 17}, White}, 4, PNG_COLOR_TYPE_GRAY},
                    DepthCase{"AnswerGrey", {Black, {128, 128, 128}, White}, 8, PNG_COLOR_TYPE_GRAY},
                    DepthCase{"Colour", {Black, {200, 10, 10}}, 8, PNG_COLOR_TYPE_RGB}),
    [](const testing::TestParamInfo<DepthCase>& param) { return std::string(param.param.Name); });

class FailingSink final : public ByteSink {
public:
    void Write(std::span<const std::uint8_t>) override { throw EWriteError("out.png"); }
};

TEST(PngImageTest, ASinkFailurePassesOnAndAnEmptyPictureFails) {
    FailingSink sink;
    EXPECT_THROW(EncodePng(Stripes({Black, White}), sink), EWriteError);
    EXPECT_THROW(EncodePng(Raster()), Exception);
}

} // namespace
} // namespace tessarin
