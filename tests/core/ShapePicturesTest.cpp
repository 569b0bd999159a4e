// SPDX-License-Identifier: MIT
// Shapes from pictures and texts: PNG fixtures made here, read back as masks of cells.
#include "formats/ShapePictures.h"

#include "Exceptions.h"
#include "maze/Random.h"
#include "maze/cells/CellEnds.h"
#include "maze/cells/CellRecipe.h"
#include "maze/cells/MaskedCells.h"

#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// A grey-and-alpha PNG of width x height, each pixel from `pixel(x, y)` as {grey, alpha}.
template <typename Pixel> std::vector<std::uint8_t> MakePng(int width, int height, Pixel pixel) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The vector travels as libpng's io pointer because the callback is a plain function pointer
    // and cannot capture it.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Two bytes a pixel: grey at 2x, alpha at 2x + 1.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::pair<int, int> p = pixel(x, y);
            row[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(p.first);
            row[2 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(p.second);
        }
        png_write_row(png, row.data());
    }
    // Writes the closing IEND chunk; the bytes are a complete PNG only after this.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Turns a refusal into its message; an empty result means the bytes were decoded. Exceptions of
// other types pass through and fail the calling test.
std::string FailureOf(const std::vector<std::uint8_t>& bytes) {
    try {
        DecodeShapePng(bytes);
    } catch (const Exception& error) {
        return error.Message();
    }
    return {};
}

TEST(ShapePictureTest, DarkPixelsAreInsideAndTransparentOnesLight) {
    // Left half black, right half black but transparent, a grey column at half luminance.
    const ShapePicture picture = DecodeShapePng(MakePng(8, 2, [](int x, int) {
        // Columns 4 to 6 are black with alpha 0, so they must count as the white behind them.
        // Column 7 is opaque grey 128, just above the middle of 0 to 255, so it is light.
        return x < 4 ? std::pair{0, 255} : x < 7 ? std::pair{0, 0} : std::pair{128, 255};
    }));
    ASSERT_EQ(picture.Width, 8);
    ASSERT_EQ(picture.Height, 2);
    const std::vector<std::uint8_t> row(picture.Dark.begin(), picture.Dark.begin() + 8);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 0, 0, 0}));
    // Black over white: dark while more than half opaque.
    const ShapePicture half = DecodeShapePng(MakePng(1, 1, [](int, int) { return std::pair{0, 128}; }));
    EXPECT_EQ(half.Dark.front(), 1);
    const ShapePicture lighter = DecodeShapePng(MakePng(1, 1, [](int, int) { return std::pair{0, 127}; }));
    EXPECT_EQ(lighter.Dark.front(), 0);
}

TEST(ShapePictureTest, TwoIslandsMakeOneMazeAndADarkPictureTheWholeGrid) {
    const auto grid = MakeCellGrid(GridKind::Hex, {40, 20});
    const ShapePicture islands = DecodeShapePng(MakePng(20, 10, [](int x, int y) {
        // The islands are 5 x 6 and 6 x 6 pixels, with columns 6 to 12 light between them.
        const bool dark = y >= 2 && y < 8 && ((x >= 1 && x < 6) || (x >= 13 && x < 19));
        return std::pair{dark ? 0 : 255, 255};
    }));
    CellMask mask = MaskOnPicture(*grid, islands);
    const std::int32_t inside = MaskedCount(mask);
    // At two cells a pixel each way, the 66 dark pixels make roughly 264 cells, so 100 allows for
    // the hexagons' uneven fit.
    EXPECT_GT(inside, 100);
    EXPECT_GT(JoinParts(*grid, mask), 10); // the gap of 7 pixels is 14 cells
    // The shaped grid has to be made after JoinParts has bridged the mask. With the islands still
    // apart, no passage could lead from one to the other and the check on steps below would fail.
    const MaskedCells shaped(*grid, mask);
    CellMaze maze(shaped);
    MazeRandom random(3);
    MakeRecipeMaze({{MazeMethod::Wilson}, 0, EndsRule::Corners}, maze, random);
    const std::vector<std::int32_t> steps = PassageSteps(maze, 0);
    // A step count of -1 marks a cell that passages from cell 0 do not reach, so none may remain:
    // both islands belong to one maze.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), -1), 0);
    EXPECT_FALSE(SolveCells(maze).empty());

    // A dark picture of the grid's proportions is the whole grid; a light one holds no cell.
    const auto square = MakeCellGrid(GridKind::Square, {40, 20});
    // 4 x 2 has the same 2:1 proportions as 40 x 20, so the picture leaves no margin that would
    // drop cells at the edges.
    const ShapePicture dark = DecodeShapePng(MakePng(4, 2, [](int, int) { return std::pair{10, 255}; }));
    EXPECT_EQ(MaskedCount(MaskOnPicture(*square, dark)), square->Cells());
    const ShapePicture light = DecodeShapePng(MakePng(4, 2, [](int, int) { return std::pair{200, 255}; }));
    EXPECT_EQ(MaskedCount(MaskOnPicture(*square, light)), 0);
}

TEST(ShapePictureTest, WhatIsNoPictureOrTooLargeIsRefused) {
    // The largest grey is (15 + 15) * 8 = 240, so the gradient fits a byte without wrapping.
    const std::vector<std::uint8_t> good = MakePng(16, 16, [](int x, int y) {
        return std::pair{(x + y) * 8, 255};
    });
    EXPECT_NE(FailureOf({good.begin(), good.begin() + static_cast<long>(good.size() / 2)}), "");
    // The signature takes 8 bytes and the IHDR chunk 25, so 30 bytes end inside the header chunk's
    // checksum.
    EXPECT_NE(FailureOf({good.begin(), good.begin() + 30}), "");
    // Twelve bytes are more than the 8 of a PNG signature, so the content is what gets refused
    // here, not the length.
    EXPECT_EQ(FailureOf({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}), "not a PNG picture");
    EXPECT_EQ(FailureOf({}), "not a PNG picture");
    // A header claiming 30000 x 30000 pixels, and nothing after it: refused from the header.
    std::vector<std::uint8_t> huge(good.begin(), good.begin() + 33);
    // Width starts at byte 16 and height at byte 20, after the signature and the chunk's length
    // and type. Both are big-endian: 30000 is 117 * 256 + 48, so the bytes become 0, 0, 117, 48.
    // The chunk's checksum still belongs to 16 x 16, so the size has to be judged before a
    // checksum error can replace the expected message.
    for (const std::size_t at : {16u, 20u}) {
        huge[at] = 0;
        huge[at + 1] = 0;
        huge[at + 2] = 30000 >> 8;
        huge[at + 3] = 30000 & 0xff;
    }
    const std::string message = FailureOf(huge);
    EXPECT_NE(message.find("30000 x 30000"), std::string::npos) << message;
    // The message must state the allowed side as well as the size found.
    EXPECT_NE(message.find(std::to_string(MostShapeSide)), std::string::npos) << message;
}

} // namespace
} // namespace tessarin
