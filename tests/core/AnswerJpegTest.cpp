#include "AnswerJpeg.h"

#include "Generate.h"
#include "JpegImage.h"
#include "LabelFont.h"
#include "MazeGrid.h"
#include "MazePicture.h"
#include "MazeSolution.h"
#include "Random.h"
#include "Raster.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessarin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The batch's font, and one whose labels reach down into the grid's first rows of cells.
const LabelFont& Font96() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}
const LabelFont& TallFont() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 240);
    return font;
}

// One encoder per preset and font, made once: each costs a few encodes.
const AnswerEncoder& EncoderFor(const SizePreset& preset, const LabelFont& font = Font96()) {
    static std::map<std::pair<std::int32_t, const LabelFont*>, std::unique_ptr<AnswerEncoder>> encoders;
    auto& encoder = encoders[{preset.Side, &font}];
    if (!encoder)
        encoder = std::make_unique<AnswerEncoder>(preset, font);
    return *encoder;
}

// A maze of the preset as a batch worker has it: the grid, its solution, the picture DrawMaze drew.
struct DrawnMaze {
    std::vector<std::uint8_t> Cells;
    MazeGrid Grid;
    std::vector<MazeCell> Path;
    Raster Picture;

    DrawnMaze(const SizePreset& preset, std::uint64_t seed, const LabelFont& font = Font96())
        : Cells(static_cast<std::size_t>(preset.Width) * preset.Height), Grid{preset.Width, preset.Height,
                                                                              Cells.data()} {
        MazeRandom random(seed);
        MakeMaze(Grid, random);
        Path = SolveMaze(Grid);
        Draw(font);
    }

    void Draw(const LabelFont& font = Font96()) {
        SetImageSize(Picture, Grid.MazeWidth * 8 + 8, Grid.MazeWidth * 8 + 8);
        DrawMaze(Picture, Grid, font);
    }

    // The answer key the plain way, on a copy of the picture.
    Raster AnswerPicture(const std::vector<MazeCell>& path) const {
        Raster answer = Picture;
        DrawSolution(answer, path);
        return answer;
    }
};

Bytes PlainAnswer(const DrawnMaze& maze, const std::vector<MazeCell>& path) {
    return EncodeJpeg(maze.AnswerPicture(path), MazeJpegQuality);
}

class AnswerEncoderSizeTest : public testing::TestWithParam<SizeChoice> {};

INSTANTIATE_TEST_SUITE_P(Presets, AnswerEncoderSizeTest,
                         testing::Values(SizeChoice::Size512, SizeChoice::Size768, SizeChoice::Size1024),
                         [](const testing::TestParamInfo<SizeChoice>& param) {
                             return "Side" + std::to_string(PresetFor(param.param).Side);
                         });

TEST_P(AnswerEncoderSizeTest, FastAnswerKeysAreLibjpegsBytesOverManySeeds) {
    const SizePreset& preset = PresetFor(GetParam());
    const AnswerEncoder& encoder = EncoderFor(preset);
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
TEST_P(AnswerEncoderSizeTest, CellsInAnyStatesMatchLibjpeg) {
    const SizePreset& preset = PresetFor(GetParam());
    const AnswerEncoder& encoder = EncoderFor(preset);
    for (std::uint64_t seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DrawnMaze maze(preset, seed);
        MazeRandom random(seed + 500);
        std::vector<MazeCell> path;
        for (std::int32_t y = 0; y < preset.Height; ++y)
            for (std::int32_t x = 0; x < preset.Width; ++x) {
                const std::int32_t draw = random.RandomRange(0, 3);
                maze.Grid.At(x, y) = draw == 1 ? WallCell : OpenCell;
                if (draw == 2)
                    path.push_back({x, y});
            }
        // Some cells twice, some wall cells on the path.
        path.push_back(path.front());
        path.push_back({0, 0});
        path.push_back({preset.Width - 1, preset.Height - 1});
        maze.Draw();
        ASSERT_EQ(encoder.Encode(maze.Grid, path, maze.Picture), PlainAnswer(maze, path));
    }
}

TEST_P(AnswerEncoderSizeTest, FailedSelfCheckTakesThePlainWayWithTheSameBytes) {
    const SizePreset& preset = PresetFor(GetParam());
    const AnswerEncoder plainWay(preset, Font96(), AnswerEncoder::SelfCheck::Fail);
    EXPECT_FALSE(plainWay.Fast());
    for (const std::uint64_t seed : {3u, 4u}) {
        DrawnMaze maze(preset, seed);
        const Bytes fast = EncoderFor(preset).Encode(maze.Grid, maze.Path, maze.Picture);
        const Raster answer = maze.AnswerPicture(maze.Path);
        const Bytes plain = plainWay.Encode(maze.Grid, maze.Path, maze.Picture);
        EXPECT_EQ(plain, fast);
        EXPECT_EQ(plain, EncodeJpeg(answer, MazeJpegQuality));
        // The plain way marked the picture itself.
        EXPECT_EQ(maze.Picture, answer);
    }
}

// Labels tall enough to reach into the first row of cells: blocks under a label with a cell on
// both halves.
TEST_P(AnswerEncoderSizeTest, LabelsReachingIntoTheGridStayExact) {
    const SizePreset& preset = PresetFor(GetParam());
    ASSERT_GT(TallFont().PixelHeight(), 12 + 8);
    const AnswerEncoder& encoder = EncoderFor(preset, TallFont());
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

// Input the fast way cannot take goes the plain way: the bytes are still EncodeJpeg's of the
// marked picture, and the picture is marked. An empty path is the maze itself, the fast way.
struct OddInput {
    const char* Name;
    std::vector<MazeCell> (*Path)(const MazeGrid& grid);
    bool PictureMarked;
};

std::ostream& operator<<(std::ostream& out, const OddInput& input) {
    return out << input.Name;
}

const OddInput OddInputs[] = {
    {"EmptyPath", [](const MazeGrid&) { return std::vector<MazeCell>{}; }, false},
    {"CellLeftOfTheGrid",
     [](const MazeGrid&) {
         return std::vector<MazeCell>{{1, 0}, {-1, 3}};
     },
     true},
    {"CellAboveTheGrid",
     [](const MazeGrid&) {
         return std::vector<MazeCell>{{1, 0}, {1, -1}};
     },
     true},
    {"CellRightOfTheGrid",
     [](const MazeGrid& grid) {
         return std::vector<MazeCell>{{1, 0}, {grid.MazeWidth, 5}};
     },
     true},
    {"CellBelowTheGrid",
     [](const MazeGrid& grid) {
         return std::vector<MazeCell>{{grid.MazeWidth - 2, grid.MazeHeight}};
     },
     true},
    {"CellFarOutside",
     [](const MazeGrid&) {
         return std::vector<MazeCell>{{100000, -100000}};
     },
     true},
};

class AnswerEncoderOddInputTest : public testing::TestWithParam<OddInput> {};

INSTANTIATE_TEST_SUITE_P(Cases, AnswerEncoderOddInputTest, testing::ValuesIn(OddInputs),
                         [](const testing::TestParamInfo<OddInput>& param) {
                             return std::string(param.param.Name);
                         });

TEST_P(AnswerEncoderOddInputTest, GivesThePlainBytes) {
    for (const SizePreset& preset : SizePresets) {
        SCOPED_TRACE(preset.Caption);
        DrawnMaze maze(preset, 12);
        const std::vector<MazeCell> path = GetParam().Path(maze.Grid);
        const Raster mazePicture = maze.Picture;
        const Raster answer = maze.AnswerPicture(path);
        EXPECT_EQ(EncoderFor(preset).Encode(maze.Grid, path, maze.Picture),
                  EncodeJpeg(answer, MazeJpegQuality));
        EXPECT_EQ(maze.Picture, GetParam().PictureMarked ? answer : mazePicture);
    }
}

TEST(AnswerEncoderTest, GridOfAnotherSizeTakesThePlainWay) {
    const SizePreset& small = PresetFor(SizeChoice::Size512);
    DrawnMaze maze(small, 5);
    const Raster answer = maze.AnswerPicture(maze.Path);
    EXPECT_EQ(EncoderFor(PresetFor(SizeChoice::Size1024)).Encode(maze.Grid, maze.Path, maze.Picture),
              EncodeJpeg(answer, MazeJpegQuality));
    EXPECT_EQ(maze.Picture, answer);
}

// Several workers on one encoder, each with its own mazes and picture, as in a batch.
TEST(AnswerEncoderTest, ConcurrentEncodesGiveEachTheirOwnBytes) {
    const SizePreset& preset = PresetFor(SizeChoice::Size768);
    const AnswerEncoder& encoder = EncoderFor(preset);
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

} // namespace
} // namespace tessarin
