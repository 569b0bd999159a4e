// SPDX-License-Identifier: MIT
#include "picture/MazePicture.h"

#include "maze/MazeGrid.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <vector>

namespace tessarin {
namespace {

// Checks pixel by pixel what sizing a picture and drawing a maze into it produce. DrawnMaze makes
// a maze from a seed, sizes its picture and draws, and InWallBlock then tells from the grid which
// pixels must be black. The label pixels are predicted by drawing the same text on a blank raster,
// so no stored images are needed. The font lookup runs once, and its result is the default font of
// the drawn mazes.
const LabelFont& Font96() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

bool AllWhite(const Raster& picture) {
    for (const std::uint8_t byte : picture.Bytes())
        if (byte != 255)
            return false;
    return true;
}

// A real maze of the preset's size, drawn the way a Generate draws it.
struct DrawnMaze {
    // Held by reference, so the preset must outlive this object.
    const SizePreset& Preset;
    OwnedMazeGrid Grid;
    Raster Picture;

    DrawnMaze(const SizePreset& preset, std::uint64_t seed, const LabelFont& font = Font96())
        : Preset(preset), Grid(preset.Shape()) {
        MazeRandom random(seed);
        MakeMaze(Grid, random);
        // Picture starts default-constructed, so it gets its size here, before DrawMaze paints
        // into it.
        SetImageSize(Picture, preset.Side, preset.Side);
        DrawMaze(Picture, Grid, font);
    }

    // The cell whose block holds pixel (x, y), if any.
    bool InWallBlock(int x, int y) const {
        // Rows 0 to 11 lie above the grid. Integer division rounds towards zero, so without this
        // return y = 5 would give (5 - 12) / 8 = 0 and pass for grid row 0.
        if (y < 12)
            return false;
        const int cellX = x / 8, cellY = (y - 12) / 8;
        // The bounds come before At because the margins lie outside the grid. At side 512 the grid
        // is 63 cells wide, so pixel column 504 gives cell 63 and is no wall.
        return cellX < Grid.Shape().Width && cellY < Grid.Shape().Height && Grid.At(cellX, cellY) == WallCell;
    }
};

// The labels alone, drawn on a white picture of the same side.
Raster LabelsOnly(int side, const LabelFont& font) {
    Raster labels(side, side);
    font.TextOut(labels, 2, 0, "START");
    font.TextOut(labels, side - 28, side - 8, "GOAL");
    return labels;
}

bool BlockIs(const Raster& picture, int left, int top, Rgb colour) {
    for (int y = top; y < top + 8; ++y)
        for (int x = left; x < left + 8; ++x)
            if (picture.Pixel(x, y) != colour)
                return false;
    return true;
}

// A size whose memory cannot be had leaves the picture exactly as it was, so what shows it or
// encodes it next never reads past its pixels.
TEST(SetImageSize, ASizeBeyondMemoryLeavesThePictureAsItWas) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer stops the program when an allocation fails instead of throwing";
#endif
    Raster picture(512, 512);
    // The black pixels let the comparison below notice a picture that was wiped to white but kept
    // its size.
    picture.FillRect(8, 12, 16, 20, Black);
    const Raster before = picture;
    // At three bytes a pixel this asks for 120,000,000,000 bytes, a count that does not fit in 32
    // bits.
    EXPECT_THROW(SetImageSize(picture, 200'000, 200'000), std::bad_alloc);
    EXPECT_EQ(picture.Width(), 512);
    EXPECT_EQ(picture.Height(), 512);
    EXPECT_EQ(picture.Bytes().size(), 512u * 512u * 3u);
    EXPECT_EQ(picture, before);
}

TEST(SetImageSize, MakesAWhiteSquareWhateverThePictureHeld) {
    struct Case {
        std::int32_t DrawnSide; // 0: a picture never drawn on
        std::int32_t NewSide;
    };
    // Covers a first use, an unchanged size, shrinking and growing. With 768 to 768 the byte count
    // stays the same, so old pixels would survive if the picture were not cleared.
    const Case cases[] = {{0, 512}, {0, 1024}, {768, 768}, {1024, 512}, {512, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.DrawnSide << " to " << c.NewSide);
        Raster picture;
        if (c.DrawnSide != 0) {
            DrawnMaze drawn(*PresetForSide(c.DrawnSide), 7);
            picture = std::move(drawn.Picture);
            // Without black pixels at this point, the white check at the end would prove nothing.
            ASSERT_FALSE(AllWhite(picture));
        }
        SetImageSize(picture, c.NewSide, c.NewSide);
        EXPECT_EQ(picture.Width(), c.NewSide);
        EXPECT_EQ(picture.Height(), c.NewSide);
        EXPECT_EQ(picture.Bytes().size(), static_cast<std::size_t>(c.NewSide) * c.NewSide * 3);
        EXPECT_TRUE(AllWhite(picture));
    }
}

struct MazeCase {
    int Side;
    std::uint64_t Seed;
    // Where the exit's block starts, and the frame's bottom-right cell, in pixels.
    int ExitLeft, ExitTop, CornerLeft, CornerTop;
};

std::ostream& operator<<(std::ostream& out, const MazeCase& c) {
    return out << "side " << c.Side << ", seed " << c.Seed;
}

class DrawMazeTest : public testing::TestWithParam<MazeCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam works in these
    // initialisers.
    DrawnMaze Maze{*PresetForSide(GetParam().Side), GetParam().Seed};
    int Side = GetParam().Side;
};

// The positions are written out as numbers, independent of the drawing arithmetic. For side 512
// the corner cell starts at 512 - 16 = 496 across and 512 - 20 = 492 down, and the exit one cell
// to its left, at 488.
INSTANTIATE_TEST_SUITE_P(
    Presets, DrawMazeTest,
    testing::Values(MazeCase{512, 1, 488, 492, 496, 492}, MazeCase{512, 20240307, 488, 492, 496, 492},
                    MazeCase{768, 2, 744, 748, 752, 748}, MazeCase{1024, 3, 1000, 1004, 1008, 1004}),
    [](const testing::TestParamInfo<MazeCase>& param) {
        // Test names must be unique within the suite; side 512 occurs twice, so the seed is part
        // of the name.
        return "Side" + std::to_string(param.param.Side) + "Seed" + std::to_string(param.param.Seed);
    });

TEST_P(DrawMazeTest, EveryWallBlockIsBlackAndEveryOtherPixelWhiteApartFromTheLabels) {
    const Raster labels = LabelsOnly(Side, Font96());
    const Raster& picture = Maze.Picture;
    ASSERT_EQ(picture.Width(), Side);
    ASSERT_EQ(picture.Height(), Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            // A wall wins over a label where both cover a pixel.
            const Rgb expected = Maze.InWallBlock(x, y) ? Black : labels.Pixel(x, y);
            ASSERT_TRUE(expected == Black || expected == White);
            ASSERT_EQ(picture.Pixel(x, y), expected) << "pixel " << x << ", " << y;
        }
}

TEST_P(DrawMazeTest, TheBlocksSitAtTheirPixels) {
    const MazeCase& c = GetParam();
    const Raster& picture = Maze.Picture;
    EXPECT_TRUE(BlockIs(picture, 0, 12, Black)) << "cell (0, 0)";
    EXPECT_TRUE(BlockIs(picture, c.CornerLeft, c.CornerTop, Black)) << "the frame's bottom-right cell";
    EXPECT_TRUE(BlockIs(picture, 8, 12, White)) << "the entrance";
    EXPECT_TRUE(BlockIs(picture, c.ExitLeft, c.ExitTop, White)) << "the exit";
    // With the black corner cell on the other side, this shows that the exit is exactly one cell
    // wide.
    EXPECT_TRUE(BlockIs(picture, c.ExitLeft - 8, c.ExitTop, Black)) << "the frame left of the exit";
}

TEST_P(DrawMazeTest, TheBandAboveGoalAndTheRightMarginAreWhiteAndBothLabelsAreDrawn) {
    const Raster& picture = Maze.Picture;
    // Stops at Side - 8, where "GOAL" begins. For side 512 this checks rows 500 to 503 in full,
    // and columns 504 to 511 in the rows above them.
    for (int y = 0; y < Side - 8; ++y)
        for (int x = 0; x < Side; ++x)
            if (y >= Side - 12 || x >= Side - 8) {
                ASSERT_EQ(picture.Pixel(x, y), White) << "pixel " << x << ", " << y;
            }
    // No wall reaches the top 12 or the bottom 12 rows, so a black pixel there can come only from
    // a label.
    bool startDrawn = false, goalDrawn = false;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < Side; ++x) {
            startDrawn = startDrawn || picture.Pixel(x, y) == Black;
            goalDrawn = goalDrawn || picture.Pixel(x, Side - 1 - y) == Black;
        }
    EXPECT_TRUE(startDrawn);
    EXPECT_TRUE(goalDrawn);
}

TEST(DrawMazeClipping, ALabelTallerThanTheBottomMarginIsCutAtTheEdge) {
    // 7 points at 192 pixels per inch: 19 pixels, far more than the 8 rows below "GOAL"'s top.
    const LabelFont tall = LabelFont::Find("Terminal", 7, 192);
    const DrawnMaze maze(PresetFor(SizeChoice::Size512), 5, tall);
    const int side = 512;
    // The extra 40 pixels catch what the real picture cuts off, while the label keeps the same
    // coordinates.
    Raster beyond(side + 40, side + 40);
    tall.TextOut(beyond, side - 28, side - 8, "GOAL");
    bool lostSome = false;
    for (int y = side; y < beyond.Height(); ++y)
        for (int x = 0; x < beyond.Width(); ++x)
            lostSome = lostSome || beyond.Pixel(x, y) == Black;
    ASSERT_TRUE(lostSome) << "the label does not reach past the edge";
    // These rows lie below the maze, so across the full width they must hold just the part of
    // "GOAL" that fits.
    for (int y = side - 8; y < side; ++y)
        for (int x = 0; x < side; ++x)
            ASSERT_EQ(maze.Picture.Pixel(x, y), beyond.Pixel(x, y)) << "pixel " << x << ", " << y;
    // The wall blocks stay whole where the large "START" reaches into the maze.
    for (int y = 12; y < side - 12; ++y)
        for (int x = 0; x < side - 8; ++x)
            if (maze.InWallBlock(x, y)) {
                ASSERT_EQ(maze.Picture.Pixel(x, y), Black) << "pixel " << x << ", " << y;
            }
}

} // namespace
} // namespace tessarin
