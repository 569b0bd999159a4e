// SPDX-License-Identifier: MIT
// The pictures made a band at a time against the whole picture: the bands' pixels, and the bytes
// of every writer that reads bands (libjpeg, libpng, the coder into a sink), mazes and keys alike.
#include "picture/MazeBands.h"

#include "PictureFixtures.h"
#include "files/ByteSink.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "formats/MazeJpegCoder.h"
#include "formats/PngImage.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/MazePicture.h"
#include "picture/Raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::Font96;
using test::TallFont;

// Every cell a wall, open or on the path (returned) at random, and a few path cells just outside
// the grid, which DrawSolution clips at the picture's edges.
std::vector<MazeCell> RandomStates(MazeGrid grid, std::uint64_t seed) {
    MazeRandom random(seed);
    std::vector<MazeCell> path = test::RandomCellStates(grid, random);
    path.insert(path.end(), {{-1, 0}, {grid.MazeWidth, grid.MazeHeight - 1}, {0, -1}, {1, grid.MazeHeight}});
    return path;
}

// The bands, row by row, as one raster.
Raster Stitched(MazeBands& bands) {
    Raster whole(bands.Width(), bands.Height());
    for (std::int32_t top = 0; top < bands.Height();) {
        const Raster& band = bands.RowsFrom(top);
        const std::int32_t rows = std::min(band.Height(), bands.Height() - top);
        EXPECT_EQ(band.Width(), bands.Width());
        for (std::int32_t row = 0; row < rows; ++row)
            std::memcpy(whole.Row(top + row), band.Row(row), static_cast<std::size_t>(whole.Stride()));
        top += rows;
    }
    return whole;
}

struct ShapeCase {
    std::int32_t Width, Height;
};

std::string CaseName(const testing::TestParamInfo<ShapeCase>& info) {
    return "Grid" + std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
}

// The smallest grid, thin ones (a band wider or taller than the picture's other side), the presets
// (Side512 is 63x61), pictures whose height is no multiple of the band's, and grids beyond the
// presets, whose coder learns on the 512 shape.
const ShapeCase Shapes[] = {{5, 5},     {7, 301}, {301, 7},   {63, 61},  {95, 93},
                            {127, 125}, {65, 67}, {129, 127}, {301, 141}};

class MazeBandsTest : public testing::TestWithParam<ShapeCase> {
protected:
    MazeShape Shape() const { return {GetParam().Width, GetParam().Height}; }
};

INSTANTIATE_TEST_SUITE_P(Shapes, MazeBandsTest, testing::ValuesIn(Shapes), CaseName);

TEST_P(MazeBandsTest, BandsHoldTheRowsOfTheWholePicture) {
    for (const LabelFont* font : {&Font96(), &TallFont()}) {
        OwnedMazeGrid grid(Shape());
        const std::vector<MazeCell> path = RandomStates(grid, 7);
        for (const std::vector<MazeCell>& shaded : {std::vector<MazeCell>{}, path}) {
            Raster whole;
            DrawMazePicture(whole, grid, *font, shaded);
            MazeBands bands(grid, *font, shaded);
            ASSERT_EQ(Stitched(bands), whole) << shaded.size() << " cells shaded";
            ASSERT_EQ(Stitched(bands), whole) << "drawn again from the top";
        }
    }
}

TEST_P(MazeBandsTest, WritersOfBandsGiveTheWholePicturesBytes) {
    OwnedMazeGrid grid(Shape());
    MazeRandom random(11);
    MakeMaze(grid, random);
    const std::vector<MazeCell> solution = SolveMaze(grid);
    const MazeJpegCoder coder(Shape(), Font96());
    ASSERT_TRUE(coder.Fast());
    for (const std::vector<MazeCell>& path : {std::vector<MazeCell>{}, solution}) {
        SCOPED_TRACE(path.empty() ? "maze" : "answer key");
        Raster whole;
        DrawMazePicture(whole, grid, Font96(), path);
        const Bytes libjpegs = EncodeJpeg(whole, MazeJpegQuality);
        const Bytes grey = EncodeGreyJpeg(whole, MazeJpegQuality);
        const Bytes& jpeg = path.empty() ? libjpegs : grey; // the plain way's encoder

        MazeBands bands(grid, Font96(), path);
        MemorySink banded;
        EncodeJpeg(bands, MazeJpegQuality, banded);
        EXPECT_EQ(banded.Bytes, libjpegs) << "libjpeg";

        MemorySink bandedGrey;
        EncodeGreyJpeg(bands, MazeJpegQuality, bandedGrey);
        EXPECT_EQ(bandedGrey.Bytes, grey) << "EncodeGreyJpeg";

        MemorySink png;
        EncodePng(bands, png);
        EXPECT_EQ(png.Bytes, EncodePng(whole)) << "libpng";

        MemorySink coded;
        coder.Encode(grid, path, coded);
        EXPECT_EQ(coded.Bytes, jpeg) << "the coder into a sink";
        EXPECT_EQ(coder.Encode(grid, path), jpeg) << "the coder into memory";
    }
}

// Any cell states, labels over the grid's cells: the coder moved to a larger shape still codes
// every kind of block as the plain way does, and a path it cannot take goes the plain way, in
// bands.
TEST_P(MazeBandsTest, CoderIntoASinkCodesAnyStatesAsLibjpeg) {
    for (const LabelFont* font : {&Font96(), &TallFont()}) {
        OwnedMazeGrid grid(Shape());
        std::vector<MazeCell> path = RandomStates(grid, 5);
        const MazeJpegCoder coder(Shape(), *font);
        ASSERT_TRUE(coder.Fast());
        for (const bool outside : {false, true}) {
            std::vector<MazeCell> shaded = path;
            if (!outside)
                shaded.resize(shaded.size() - 4);
            Raster whole;
            DrawMazePicture(whole, grid, *font, shaded);
            MemorySink coded;
            coder.Encode(grid, shaded, coded);
            ASSERT_EQ(coded.Bytes, EncodeGreyJpeg(whole, MazeJpegQuality))
                << (outside ? "cells outside" : "in the grid");
        }
    }
}

// Shapes the coder's fast way cannot take (even sides) go the plain way, a band at a time.
TEST(MazeBandsPlainTest, EvenShapesGoThePlainWayInBands) {
    for (const MazeShape shape : {MazeShape{6, 8}, MazeShape{40, 7}}) {
        OwnedMazeGrid grid(shape);
        const std::vector<MazeCell> path = RandomStates(grid, 3);
        const MazeJpegCoder coder(shape, Font96());
        EXPECT_FALSE(coder.Fast());
        Raster whole;
        DrawMazePicture(whole, grid, Font96(), path);
        MemorySink coded;
        coder.Encode(grid, path, coded);
        EXPECT_EQ(coded.Bytes, EncodeGreyJpeg(whole, MazeJpegQuality)) << shape.Width << "x" << shape.Height;
    }
}

// A sink that fails part way: the failure comes out as the sink raised it, with libjpeg unwound.
TEST(MazeBandsPlainTest, ASinksFailurePassesOut) {
    struct FailingSink final : ByteSink {
        void Write(std::span<const std::uint8_t>) override { throw std::runtime_error("disk full"); }
    };
    OwnedMazeGrid grid({301, 141});
    MazeRandom random(2);
    MakeMaze(grid, random);
    MazeBands bands(grid, Font96(), {});
    FailingSink sink;
    EXPECT_THROW(EncodeJpeg(bands, MazeJpegQuality, sink), std::runtime_error);
    EXPECT_THROW(EncodeGreyJpeg(bands, MazeJpegQuality, sink), std::runtime_error);
    EXPECT_THROW(EncodePng(bands, sink), std::runtime_error);
    const MazeJpegCoder coder({301, 141}, Font96());
    EXPECT_THROW(coder.Encode(grid, {}, sink), std::runtime_error);
}

} // namespace
} // namespace tessarin
