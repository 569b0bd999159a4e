// SPDX-License-Identifier: MIT
// The vector writers on grids made by hand, beyond what MakeMaze makes (rings, crosses, lone
// blocks, walls everywhere, noise): each file rendered at 96 dpi by librsvg and poppler must
// give every pixel of every block its shade, so a run, a corner or a join that misses or spills
// over by a pixel shows.
#include "formats/VectorMaze.h"

#include "Exceptions.h"
#include "OutsideReaders.h"
#include "TempDir.h"
#include "files/ByteSink.h"
#include "maze/MazeDescription.h"
#include "picture/LabelFont.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace tessarin {
namespace {

const LabelFont& Font96() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

struct GridCase {
    const char* Name;
    MazeShape Shape;
    // Whether cell (x, y) is a wall.
    std::function<bool(int, int)> Wall;
    // The path to shade, when the case is an answer key.
    std::vector<MazeCell> Path;
};

// How far a pixel may be from its shade: the renderers' anti-aliasing leaves a trace of a few levels
// at some corners where blocks meet; a block that misses or spills over by a pixel is off by far
// more.
constexpr int Tolerance = 8;

class VectorMazeTest : public testing::TestWithParam<GridCase> {};

TEST_P(VectorMazeTest, EveryPixelOfEveryBlockHasItsShade) {
    const GridCase& c = GetParam();
    OwnedMazeGrid grid(c.Shape);
    for (int y = 0; y < c.Shape.Height; ++y)
        for (int x = 0; x < c.Shape.Width; ++x)
            grid.At(x, y) = c.Wall(x, y) ? WallCell : OpenCell;
    std::vector<bool> onPath(grid.Cells().size(), false);
    for (const MazeCell cell : c.Path)
        onPath[static_cast<std::size_t>(cell.Y) * c.Shape.Width + cell.X] = true;

    const VectorLabelFace face(Font96());
    const MazeDescription maze{c.Shape, grid, c.Path};
    const test::TempDir dir;
    for (const bool pdf : {false, true}) {
        MemorySink sink;
        if (pdf)
            WritePdf(maze, face, sink, "2026-12-23T15:30:57");
        else
            WriteSvg(maze, face, sink);
        const std::string path = (dir.Path() / (pdf ? "m.pdf" : "m.svg")).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(sink.Bytes.data()),
                   static_cast<std::streamsize>(sink.Bytes.size()));
        SCOPED_TRACE(path);
        const test::DecodedPng picture =
            pdf ? test::RenderPdfPage(path, 1, dir.Path()) : test::RenderSvg(path, dir.Path());
        ASSERT_EQ(picture.Width, c.Shape.PictureWidth());
        ASSERT_EQ(picture.Height, c.Shape.PictureHeight());
        int wrong = 0;
        for (int y = 0; y < c.Shape.Height; ++y)
            for (int x = 0; x < c.Shape.Width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * c.Shape.Width + x;
                const int want = onPath[i] ? 128 : grid.Cells()[i] == WallCell ? 0 : 255;
                for (int py = 8 * y + 12; py < 8 * y + 20; ++py)
                    for (int px = 8 * x; px < 8 * x + 8; ++px)
                        if (std::abs(picture.At(px, py) - want) > Tolerance && ++wrong <= 5)
                            ADD_FAILURE() << "pixel " << px << "," << py << " of cell " << x << "," << y
                                          << " is " << int{picture.At(px, py)} << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A snake from the top-left corner across and down the open grid.
std::vector<MazeCell> Snake(MazeShape shape) {
    std::vector<MazeCell> path;
    for (int y = 1; y < shape.Height - 1; y += 2) {
        for (int x = 1; x < shape.Width - 1; ++x)
            path.push_back({y % 4 == 1 ? x : shape.Width - 1 - x, y});
        if (y + 1 < shape.Height - 1)
            path.push_back({y % 4 == 1 ? shape.Width - 2 : 1, y + 1});
    }
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, VectorMazeTest,
    testing::Values(GridCase{"Ring",
                             {9, 9},
                             [](int x, int y) {
                                 return (x >= 2 && x <= 6 && (y == 2 || y == 6)) ||
                                        (y >= 2 && y <= 6 && (x == 2 || x == 6));
                             },
                             {}},
                    GridCase{"CrossesAndTees",
                             {11, 9},
                             [](int x, int y) {
                                 return x == 5 || y == 4 || (x == 2 && y < 4) || (y == 7 && x > 5);
                             },
                             {}},
                    GridCase{"LoneBlocks", {9, 7}, [](int x, int y) { return x % 2 == 0 && y % 2 == 0; }, {}},
                    GridCase{"AllWalls", {5, 5}, [](int, int) { return true; }, {}},
                    GridCase{"Noise",
                             {31, 21},
                             [](int x, int y) {
                                 std::mt19937 random(static_cast<unsigned>(y * 1000 + x));
                                 return random() % 2 == 0;
                             },
                             {}},
                    GridCase{"FrameAndSnake",
                             {9, 9},
                             [](int x, int y) { return x == 0 || y == 0 || x == 8 || y == 8; },
                             Snake({9, 9})}),
    [](const testing::TestParamInfo<GridCase>& param) { return std::string(param.param.Name); });

// The labels' face file is opened when the vector face is made, not by cairo on its first use
// (where any failure reads "out of memory"): a file that cannot be opened is named, with the
// system's reason, a file gone as well as a process with no descriptor left.
TEST(VectorLabelFaceTest, AFaceFileThatCannotBeOpenedIsNamedWithTheReason) {
    for (const bool descriptors : {false, true}) {
        SCOPED_TRACE(descriptors ? "no descriptor left" : "the file gone");
        const test::TempDir dir;
        const std::filesystem::path copy = dir.Path() / "face.ttf";
        std::filesystem::copy_file(Font96().FontFile(), copy);
        const LabelFont font(copy.string(), Font96().PixelHeight(), Font96().FaceIndex());
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
        if (descriptors) {
            // The lowest free descriptor becomes the limit: the next open fails.
            const int lowest = dup(0);
            ASSERT_GE(lowest, 0);
            close(lowest);
            rlimit limit = before;
            limit.rlim_cur = static_cast<rlim_t>(lowest);
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        } else {
            std::filesystem::remove(copy);
        }
        try {
            const VectorLabelFace face(font);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), FontFileError(copy.string()).Message());
            EXPECT_EQ(error.Reason(), descriptors ? "Too many open files" : "No such file or directory");
        }
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    }
}

} // namespace
} // namespace tessarin
