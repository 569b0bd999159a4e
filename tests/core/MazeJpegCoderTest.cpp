// SPDX-License-Identifier: MIT
#include "formats/MazeJpegCoder.h"

#include "Generate.h"
#include "PictureFixtures.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/MazePicture.h"
#include "picture/Raster.h"

#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tessarin {
namespace {

using test::RandomCellStates;

using Bytes = std::vector<std::uint8_t>;

using test::Font96;
using test::TallFont;

// One coder per shape and font, made once: each costs a few encodes.
const MazeJpegCoder& EncoderFor(MazeShape shape, const LabelFont& font = Font96()) {
    static std::map<std::tuple<std::int32_t, std::int32_t, const LabelFont*>, std::unique_ptr<MazeJpegCoder>>
        coders;
    auto& coder = coders[{shape.Width, shape.Height, &font}];
    if (!coder)
        coder = std::make_unique<MazeJpegCoder>(shape, font);
    return *coder;
}
const MazeJpegCoder& EncoderFor(const SizePreset& preset, const LabelFont& font = Font96()) {
    return EncoderFor(preset.Shape(), font);
}

// A maze of the shape as a batch worker has it: the grid, its solution, the picture DrawMaze drew.
struct DrawnMaze {
    OwnedMazeGrid Grid;
    std::vector<MazeCell> Path;
    Raster Picture;

    DrawnMaze(MazeShape shape, std::uint64_t seed, const LabelFont& font = Font96()) : Grid(shape) {
        MazeRandom random(seed);
        MakeMaze(Grid, random);
        Path = SolveMaze(Grid);
        Draw(font);
    }
    DrawnMaze(const SizePreset& preset, std::uint64_t seed, const LabelFont& font = Font96())
        : DrawnMaze(preset.Shape(), seed, font) {}

    void Draw(const LabelFont& font = Font96()) {
        const MazeShape shape = Grid.Shape();
        SetImageSize(Picture, shape.PictureWidth(), shape.PictureHeight());
        DrawMaze(Picture, Grid, font);
    }

    // The answer key the plain way, on a copy of the picture.
    Raster AnswerPicture(const std::vector<MazeCell>& path) const {
        Raster answer = Picture;
        DrawSolution(answer, path);
        return answer;
    }
};

// A key the plain way: its coefficients by libjpeg's C rule (EncodeGreyJpeg), the same on every
// machine. JpegCPathTest checks those against libjpeg's own C code.
Bytes PlainAnswer(const DrawnMaze& maze, const std::vector<MazeCell>& path) {
    return EncodeGreyJpeg(maze.AnswerPicture(path), MazeJpegQuality);
}

class MazeJpegCoderSizeTest : public testing::TestWithParam<SizeChoice> {};

INSTANTIATE_TEST_SUITE_P(Presets, MazeJpegCoderSizeTest,
                         testing::Values(SizeChoice::Size512, SizeChoice::Size768, SizeChoice::Size1024),
                         [](const testing::TestParamInfo<SizeChoice>& param) {
                             return "Side" + std::to_string(PresetFor(param.param).Side);
                         });

TEST_P(MazeJpegCoderSizeTest, FastAnswerKeysAreThePlainBytesOverManySeeds) {
    const SizePreset& preset = PresetFor(GetParam());
    const MazeJpegCoder& encoder = EncoderFor(preset);
    ASSERT_TRUE(encoder.Fast());
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DrawnMaze maze(preset, 1000 + seed * 7919);
        ASSERT_FALSE(maze.Path.empty());
        const Raster before = maze.Picture;
        ASSERT_EQ(encoder.Encode(maze.Grid, maze.Path, maze.Picture), PlainAnswer(maze, maze.Path));
        // The fast way reads only the grid and the path.
        ASSERT_EQ(maze.Picture, before);
    }
}

// Cells in any states at all, not only those of a maze: every kind of block at every place,
// the frame and the label rows too (a path over walls is grey as DrawSolution paints it).
TEST_P(MazeJpegCoderSizeTest, CellsInAnyStatesMatchThePlainWay) {
    const SizePreset& preset = PresetFor(GetParam());
    const MazeJpegCoder& encoder = EncoderFor(preset);
    for (std::uint64_t seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DrawnMaze maze(preset, seed);
        MazeRandom random(seed + 500);
        std::vector<MazeCell> path = RandomCellStates(maze.Grid, random);
        // Some cells twice, some wall cells on the path.
        path.push_back(path.front());
        path.push_back({0, 0});
        path.push_back({preset.Width - 1, preset.Height - 1});
        maze.Draw();
        ASSERT_EQ(encoder.Encode(maze.Grid, path, maze.Picture), PlainAnswer(maze, path));
    }
}

TEST_P(MazeJpegCoderSizeTest, FailedSelfCheckTakesThePlainWayWithTheSameBytes) {
    const SizePreset& preset = PresetFor(GetParam());
    const MazeJpegCoder plainWay(preset, Font96(), MazeJpegCoder::SelfCheck::Fail);
    EXPECT_FALSE(plainWay.Fast());
    for (const std::uint64_t seed : {3u, 4u}) {
        DrawnMaze maze(preset, seed);
        EXPECT_EQ(plainWay.Encode(maze.Grid, {}), EncodeJpeg(maze.Picture, MazeJpegQuality));
        const Bytes fast = EncoderFor(preset).Encode(maze.Grid, maze.Path, maze.Picture);
        const Raster answer = maze.AnswerPicture(maze.Path);
        const Bytes plain = plainWay.Encode(maze.Grid, maze.Path, maze.Picture);
        EXPECT_EQ(plain, fast);
        EXPECT_EQ(plain, EncodeGreyJpeg(answer, MazeJpegQuality));
        // The plain way marked the picture itself.
        EXPECT_EQ(maze.Picture, answer);
    }
}

// Labels tall enough to reach into the first row of cells: blocks under a label with a cell on
// both halves.
TEST_P(MazeJpegCoderSizeTest, LabelsReachingIntoTheGridStayExact) {
    const SizePreset& preset = PresetFor(GetParam());
    ASSERT_GT(TallFont().PixelHeight(), 12 + 8);
    const MazeJpegCoder& encoder = EncoderFor(preset, TallFont());
    ASSERT_TRUE(encoder.Fast());
    for (std::uint64_t seed = 0; seed < 5; ++seed) {
        DrawnMaze maze(preset, seed, TallFont());
        // The first two rows of cells in every state, under the labels.
        std::vector<MazeCell> path = maze.Path;
        for (std::int32_t x = 0; x < preset.Width; ++x)
            for (std::int32_t y = 0; y < 2; ++y) {
                const std::int32_t state = (x + 2 * y + static_cast<std::int32_t>(seed)) % 3;
                maze.Grid.At(x, y) = state == 1 ? WallCell : OpenCell;
                if (state == 2)
                    path.push_back({x, y});
            }
        maze.Draw(TallFont());
        ASSERT_EQ(encoder.Encode(maze.Grid, maze.Path, maze.Picture), PlainAnswer(maze, maze.Path));
        ASSERT_EQ(encoder.Encode(maze.Grid, path, maze.Picture), PlainAnswer(maze, path));
    }
}

// Input the fast way cannot take goes the plain way: the bytes are still EncodeGreyJpeg's of the
// marked picture, and the picture is marked. An empty path is the maze itself, the fast way, with
// EncodeJpeg's bytes.
struct OddInput {
    const char* Name;
    std::vector<MazeCell> (*Path)(ConstMazeGrid grid);
    bool PictureMarked;
};

std::ostream& operator<<(std::ostream& out, const OddInput& input) {
    return out << input.Name;
}

const OddInput OddInputs[] = {
    {"EmptyPath", [](ConstMazeGrid) { return std::vector<MazeCell>{}; }, false},
    {"CellLeftOfTheGrid",
     [](ConstMazeGrid) {
         return std::vector<MazeCell>{{1, 0}, {-1, 3}};
     },
     true},
    {"CellAboveTheGrid",
     [](ConstMazeGrid) {
         return std::vector<MazeCell>{{1, 0}, {1, -1}};
     },
     true},
    {"CellRightOfTheGrid",
     [](ConstMazeGrid grid) {
         return std::vector<MazeCell>{{1, 0}, {grid.MazeWidth, 5}};
     },
     true},
    {"CellBelowTheGrid",
     [](ConstMazeGrid grid) {
         return std::vector<MazeCell>{{grid.MazeWidth - 2, grid.MazeHeight}};
     },
     true},
    {"CellFarOutside",
     [](ConstMazeGrid) {
         return std::vector<MazeCell>{{100000, -100000}};
     },
     true},
};

class MazeJpegCoderOddInputTest : public testing::TestWithParam<OddInput> {};

INSTANTIATE_TEST_SUITE_P(Cases, MazeJpegCoderOddInputTest, testing::ValuesIn(OddInputs),
                         [](const testing::TestParamInfo<OddInput>& param) {
                             return std::string(param.param.Name);
                         });

TEST_P(MazeJpegCoderOddInputTest, GivesThePlainBytes) {
    for (const SizePreset& preset : SizePresets) {
        SCOPED_TRACE(preset.Caption);
        DrawnMaze maze(preset, 12);
        const std::vector<MazeCell> path = GetParam().Path(maze.Grid);
        const Raster mazePicture = maze.Picture;
        const Raster answer = maze.AnswerPicture(path);
        EXPECT_EQ(EncoderFor(preset).Encode(maze.Grid, path, maze.Picture),
                  path.empty() ? EncodeJpeg(answer, MazeJpegQuality)
                               : EncodeGreyJpeg(answer, MazeJpegQuality));
        EXPECT_EQ(maze.Picture, GetParam().PictureMarked ? answer : mazePicture);
    }
}

TEST(MazeJpegCoderTest, GridOfAnotherSizeTakesThePlainWay) {
    const SizePreset& small = PresetFor(SizeChoice::Size512);
    DrawnMaze maze(small, 5);
    const Raster answer = maze.AnswerPicture(maze.Path);
    EXPECT_EQ(EncoderFor(PresetFor(SizeChoice::Size1024)).Encode(maze.Grid, maze.Path, maze.Picture),
              EncodeGreyJpeg(answer, MazeJpegQuality));
    EXPECT_EQ(maze.Picture, answer);
}

// Several workers on one encoder, each with its own mazes and picture, as in a batch.
TEST(MazeJpegCoderTest, ConcurrentEncodesGiveEachTheirOwnBytes) {
    const SizePreset& preset = PresetFor(SizeChoice::Size768);
    const MazeJpegCoder& encoder = EncoderFor(preset);
    constexpr int threads = 6;
    constexpr int mazesEach = 6;
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < mazesEach; ++i) {
                DrawnMaze maze(preset, static_cast<std::uint64_t>(100 * t + i));
                if (encoder.Encode(maze.Grid, maze.Path, maze.Picture) != PlainAnswer(maze, maze.Path))
                    ++wrong[t];
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// ---- Any grid size, both label faces, several screens ----

// A face installed on the machine (fonts-dejavu-core, fonts-ipafont-gothic) at the labels' 7
// points on a screen of `pixelsPerInch`, made once.
const LabelFont& FaceAt(const std::string& family, int pixelsPerInch) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<LabelFont>> faces;
    auto& face = faces[{family, pixelsPerInch}];
    if (!face) {
        const std::string file = LabelFont::Find(family, 7, 96).FontFile();
        face = std::make_unique<LabelFont>(file, LabelFont::PixelHeightFor(7, pixelsPerInch));
    }
    return *face;
}

using ShapeCase = std::tuple<MazeShape, std::string, int>; // shape, face, pixels per inch

class MazeJpegCoderShapeTest : public testing::TestWithParam<ShapeCase> {};

// The presets' shapes and odd ones: the smallest, tall and narrow, wide and flat. 240 pixels per
// inch makes labels that reach into the grid's first rows of cells.
const MazeShape TestShapes[] = {{5, 5}, {7, 201}, {301, 9}, {9, 7}, {63, 61}, {95, 93}, {127, 125}};

std::string ShapeCaseName(const testing::TestParamInfo<ShapeCase>& info) {
    const MazeShape shape = std::get<0>(info.param);
    std::string name = std::to_string(shape.Width) + "x" + std::to_string(shape.Height) + "_";
    for (const char c : std::get<1>(info.param))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name + "_" + std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Shapes, MazeJpegCoderShapeTest,
                         testing::Combine(testing::ValuesIn(TestShapes),
                                          testing::Values("DejaVu Sans Mono", "IPAPGothic"),
                                          testing::Values(96, 120, 144, 240)),
                         ShapeCaseName);

// Mazes, their answer keys and cells in any states, each against the plain way's encode of the
// picture drawn the plain way: libjpeg's for the maze, EncodeGreyJpeg's for the keys.
TEST_P(MazeJpegCoderShapeTest, MazesAndKeysAreThePlainBytes) {
    const auto& [shape, face, pixelsPerInch] = GetParam();
    const LabelFont& font = FaceAt(face, pixelsPerInch);
    const MazeJpegCoder coder(shape, font);
    EXPECT_TRUE(coder.Fast());
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DrawnMaze maze(shape, 77 + seed * 7919, font);
        ASSERT_EQ(coder.Encode(maze.Grid, {}), EncodeJpeg(maze.Picture, MazeJpegQuality));
        ASSERT_EQ(coder.Encode(maze.Grid, maze.Path), PlainAnswer(maze, maze.Path));

        // Every cell in a state of its own, under the labels too.
        MazeRandom random(seed + 900);
        const std::vector<MazeCell> path = RandomCellStates(maze.Grid, random);
        maze.Draw(font);
        ASSERT_EQ(coder.Encode(maze.Grid, path), PlainAnswer(maze, path));
    }
}

// Without a picture the plain way draws its own: after a failed self-check, and for a shape the
// fast way cannot take (an even side), the bytes are still the plain way's.
TEST(MazeJpegCoderTest, ThePlainWayWithoutAPictureDrawsItsOwn) {
    const MazeJpegCoder failed(MazeShape{21, 13}, Font96(), MazeJpegCoder::SelfCheck::Fail);
    EXPECT_FALSE(failed.Fast());
    DrawnMaze maze(MazeShape{21, 13}, 4);
    EXPECT_EQ(failed.Encode(maze.Grid, {}), EncodeJpeg(maze.Picture, MazeJpegQuality));
    EXPECT_EQ(failed.Encode(maze.Grid, maze.Path), PlainAnswer(maze, maze.Path));

    // MakeMaze wants odd sides; any cells will do for the picture.
    const MazeShape even{12, 8};
    const MazeJpegCoder plainShape(even, Font96());
    EXPECT_FALSE(plainShape.Fast());
    OwnedMazeGrid grid(even);
    for (std::size_t i = 0; i < grid.Cells().size(); i += 3)
        grid.Cells()[i] = WallCell;
    Raster picture;
    SetImageSize(picture, even.PictureWidth(), even.PictureHeight());
    DrawMaze(picture, grid, Font96());
    const std::vector<MazeCell> path{{1, 1}, {2, 1}};
    EXPECT_EQ(plainShape.Encode(grid, {}), EncodeJpeg(picture, MazeJpegQuality));
    DrawSolution(picture, path);
    EXPECT_EQ(plainShape.Encode(grid, path), EncodeGreyJpeg(picture, MazeJpegQuality));
}

} // namespace
} // namespace tessarin
