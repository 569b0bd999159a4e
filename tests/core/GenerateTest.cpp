// SPDX-License-Identifier: MIT
#include "Generate.h"

#include "Exceptions.h"
#include "JpegFile.h"
#include "PictureFixtures.h"
#include "TempDir.h"
#include "formats/JpegImage.h"
#include "formats/MazeFormat.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/MazePicture.h"
#include "picture/Raster.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;

const std::string Separator(1, DirectorySeparator);

// 7 March, 21:05:03.640: the clock of every Generate below unless a test says otherwise.
constexpr LocalTime ExampleTime{2024, 3, 7, 21, 5, 3, 640};
const std::string ExampleName = "maze0307210503.jpg";

LocalClock FixedClock(LocalTime time) {
    return [time] { return time; };
}

// The cells MakeMaze makes for `preset` from a fresh MazeRandom(seed).
std::vector<std::uint8_t> MazeCellsFor(const SizePreset& preset, std::uint64_t seed) {
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(preset.Width) * preset.Height);
    MazeRandom random(seed);
    MakeMaze({preset.Width, preset.Height, cells.data()}, random);
    return cells;
}

// Checks the centre of every cell's 8 x 8 block: dark for a wall, light for an open cell.
template <typename IsDark>
void ExpectShowsMaze(const SizePreset& preset, const std::vector<std::uint8_t>& cells, IsDark isDark) {
    int wrong = 0;
    for (std::int32_t y = 0; y < preset.Height; ++y)
        for (std::int32_t x = 0; x < preset.Width; ++x) {
            const bool wall = cells[static_cast<std::size_t>(y) * preset.Width + x] == WallCell;
            if (isDark(8 * x + 4, 8 * y + 16) != wall && ++wrong <= 5)
                ADD_FAILURE() << "cell (" << x << ", " << y << ") should show " << (wall ? "a wall" : "open");
        }
    EXPECT_EQ(wrong, 0);
}

void ExpectPictureShowsMaze(const Raster& picture, const SizePreset& preset, std::uint64_t seed) {
    ASSERT_EQ(picture.Width(), preset.Side);
    ASSERT_EQ(picture.Height(), preset.Side);
    ExpectShowsMaze(preset, MazeCellsFor(preset, seed),
                    [&](std::int32_t x, std::int32_t y) { return picture.Pixel(x, y) == Black; });
}

TEST(MazeFileNameTest, MonthDayHourMinuteSecondInTwoDigitsEach) {
    struct Case {
        LocalTime Time;
        const char* Expected;
    };
    const Case cases[] = {
        {{2024, 3, 7, 21, 5, 3, 640}, "maze0307210503.jpg"},
        {{2023, 6, 15, 0, 0, 0, 0}, "maze0615000000.jpg"},       // midnight is hour 00
        {{2023, 6, 15, 13, 0, 0, 0}, "maze0615130000.jpg"},      // 1 p.m. is 13
        {{2025, 1, 1, 0, 0, 0, 0}, "maze0101000000.jpg"},        // the first second of the year
        {{2024, 12, 31, 23, 59, 59, 999}, "maze1231235959.jpg"}, // the last; milliseconds never round up
        {{2024, 1, 2, 3, 4, 5, 6}, "maze0102030405.jpg"},
        {{1999, 10, 11, 12, 13, 14, 0}, "maze1011121314.jpg"},
        {{2061, 10, 11, 12, 13, 14, 500}, "maze1011121314.jpg"}, // no year: a later year repeats the name
    };
    for (const Case& c : cases) {
        const std::string name = MazeFileName(c.Time);
        EXPECT_EQ(name, c.Expected);
        EXPECT_EQ(name.size(), 18u) << name;
    }
}

TEST(OutputPathTest, TextAsTypedThenOneSeparatorThenTheName) {
    struct Case {
        std::string Text, Expected;
    };
    const Case cases[] = {
        {"", ExampleName}, // the bare name, for the current directory
        {"out", "out" + Separator + ExampleName},
        {"   ", "   " + Separator + ExampleName}, // blanks only are not empty
        {"out" + Separator, "out" + Separator + Separator + ExampleName},
        {" a b" + Separator + "c ", " a b" + Separator + "c " + Separator + ExampleName}, // no trimming
        {".." + Separator + "mazes", ".." + Separator + "mazes" + Separator + ExampleName},
        {Separator, Separator + Separator + ExampleName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputPath(c.Text, ExampleName), c.Expected) << '"' << c.Text << '"';
}

class GenerateTest : public testing::Test {
protected:
    static constexpr std::uint64_t Seed = 2024;

    LabelFont Font = LabelFont::Find("Terminal", 7, 96);
    Raster Picture;
    MazeRandom Random{Seed};
    GenerateContext Context{Picture, Font, Random, FixedClock(ExampleTime)};
    test::TempDir Dir;
};

class GenerateEveryPresetTest : public GenerateTest, public testing::WithParamInterface<SizeChoice> {};

TEST_P(GenerateEveryPresetTest, WritesOneJpegOfThePictureIntoTheDirectory) {
    const SizePreset& preset = PresetFor(GetParam());
    const std::string path = Generate(Context, GetParam(), Dir.Str());

    EXPECT_EQ(path, Dir.Str() + Separator + ExampleName);
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{ExampleName});
    EXPECT_EQ(Context.Grid.MazeWidth, preset.Width);
    EXPECT_EQ(Context.Grid.MazeHeight, preset.Height);
    EXPECT_EQ(Context.Grid.MazeCells, nullptr);
    ExpectPictureShowsMaze(Picture, preset, Seed);

    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(path);
    EXPECT_EQ(bytes, EncodeJpeg(Picture, MazeJpegQuality)) << "the file is the picture as it stands";
    const test::DecodedJpeg decoded = test::DecodeJpeg(bytes);
    ASSERT_EQ(decoded.Width, preset.Side);
    ASSERT_EQ(decoded.Height, preset.Side);
    EXPECT_EQ(decoded.Components, 3);
    ExpectShowsMaze(preset, MazeCellsFor(preset, Seed),
                    [&](std::int32_t x, std::int32_t y) { return decoded.Luma(x, y) < 128; });
}

std::string SideName(const testing::TestParamInfo<SizeChoice>& choice) {
    return "Side" + std::to_string(PresetFor(choice.param).Side);
}

INSTANTIATE_TEST_SUITE_P(Presets, GenerateEveryPresetTest,
                         testing::Values(SizeChoice::Size512, SizeChoice::Size768, SizeChoice::Size1024),
                         SideName);

TEST_F(GenerateTest, RelativeAndUnusualTextsAreResolvedAgainstTheCurrentDirectory) {
    struct Case {
        std::string Text;
        std::string Directory; // where the file must land, relative to the current directory
    };
    const Case cases[] = {
        {"", ""},
        {"sub", "sub"},
        {"sub" + Separator, "sub"}, // two separators in a row
        {"  ", "  "},               // a directory whose name is two blanks
        {"." + Separator + "sub" + Separator + "deeper", "sub/deeper"},
    };
    const test::ScopedCurrentDir inDir(Dir.Path());
    fs::create_directories(Dir.Path() / "sub" / "deeper");
    fs::create_directory(Dir.Path() / "  ");

    for (const Case& c : cases) {
        SCOPED_TRACE('"' + c.Text + '"');
        const std::string path = Generate(Context, SizeChoice::Size512, c.Text);
        EXPECT_EQ(path, OutputPath(c.Text, ExampleName));

        const fs::path expected = Dir.Path() / c.Directory / ExampleName;
        EXPECT_TRUE(fs::is_regular_file(expected)) << expected;
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(Dir.Path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 1);
        fs::remove(expected);
    }
}

TEST_F(GenerateTest, ReadsTheClockOnceAfterDrawingAndBeforeSaving) {
    const SizePreset& preset = PresetFor(SizeChoice::Size768);
    int reads = 0;
    Context.Clock = [&] {
        ++reads;
        ExpectPictureShowsMaze(Picture, preset, Seed);
        EXPECT_TRUE(Dir.FileNames().empty()) << "the clock is read before the file is made";
        return LocalTime{2024, 12, 31, 23, 59, 59, 999};
    };

    const std::string path = Generate(Context, SizeChoice::Size768, Dir.Str());

    EXPECT_EQ(reads, 1);
    EXPECT_EQ(path, Dir.Str() + Separator + "maze1231235959.jpg");
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{"maze1231235959.jpg"});
}

TEST_F(GenerateTest, MissingDirectoryRaisesEFCreateErrorAndTheNewMazeStaysInThePicture) {
    Generate(Context, SizeChoice::Size1024, Dir.Str());
    const std::vector<std::uint8_t> earlier = test::ReadFileBytes(Dir.Str() + Separator + ExampleName);

    Random = MazeRandom(77);
    const std::string missing = Dir.Str() + Separator + "missing";
    const std::string expectedPath = missing + Separator + ExampleName;
    try {
        Generate(Context, SizeChoice::Size512, missing);
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), "ファイル " + expectedPath + " を作成できません");
    }

    EXPECT_FALSE(fs::exists(missing)) << "a missing directory is never created";
    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{ExampleName});
    EXPECT_EQ(test::ReadFileBytes(Dir.Str() + Separator + ExampleName), earlier);
    EXPECT_EQ(Context.Grid.MazeCells, nullptr);
    EXPECT_EQ(Context.Grid.MazeWidth, 63);
    EXPECT_EQ(Context.Grid.MazeHeight, 61);
    ExpectPictureShowsMaze(Picture, PresetFor(SizeChoice::Size512), 77);
}

TEST_F(GenerateTest, TwoCommandsInOneSecondReplaceTheFile) {
    Generate(Context, SizeChoice::Size512, Dir.Str());
    const std::vector<std::uint8_t> first = test::ReadFileBytes(Dir.Str() + Separator + ExampleName);

    Generate(Context, SizeChoice::Size512, Dir.Str());

    EXPECT_EQ(Dir.FileNames(), std::vector<std::string>{ExampleName});
    const std::vector<std::uint8_t> second = test::ReadFileBytes(Dir.Str() + Separator + ExampleName);
    EXPECT_NE(second, first) << "the second command makes a new maze";
    EXPECT_EQ(second, EncodeJpeg(Picture, MazeJpegQuality));
}

// A link planted at the clock's name in a shared directory: Generate replaces the link and
// writes nothing through it. A FIFO there refuses at once instead of hanging the window.
TEST_F(GenerateTest, ALinkAtTheNameIsReplacedAndAFifoRefused) {
    const test::TempDir outside;
    const fs::path privateFile = outside.Path() / "private.txt";
    { std::ofstream(privateFile) << "private"; }
    const fs::path name = Dir.Path() / ExampleName;
    fs::create_symlink(privateFile, name);

    Generate(Context, SizeChoice::Size512, Dir.Str());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    EXPECT_EQ(test::ReadFileBytes(name.string()), EncodeJpeg(Picture, MazeJpegQuality));
    EXPECT_EQ(fs::file_size(privateFile), 7u);

    fs::remove(name);
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    EXPECT_THROW(Generate(Context, SizeChoice::Size512, Dir.Str()), EFCreateError);
    EXPECT_TRUE(fs::is_fifo(name));
    EXPECT_EQ(test::DirectoryEntries(Dir.Path()), std::vector<std::string>{ExampleName});
}

// ---- The prepared coders ----

// The files through the prepared coders are libjpeg's bytes of the picture, at every size and
// over several mazes; the coder really is the one used (CoderFor gives it for the prepared font).
TEST(GeneratePreparationTest, GenerateThroughThePreparedCodersWritesLibjpegsBytes) {
    GeneratePreparation preparation("Terminal", 7, 96);
    preparation.Wait();
    const LabelFont* font = preparation.Font();
    ASSERT_NE(font, nullptr);
    Raster picture;
    MazeRandom random(31);
    GenerateContext context{picture, *font, random, FixedClock(ExampleTime)};
    context.Prepared = &preparation;
    const test::TempDir dir;
    for (const SizePreset& preset : SizePresets) {
        SCOPED_TRACE(preset.Caption);
        ASSERT_NE(preparation.CoderFor(preset.Shape(), *font), nullptr);
        for (int i = 0; i < 3; ++i) {
            const std::string path = Generate(context, preset.Choice, dir.Str());
            EXPECT_EQ(context.Grid.MazeCells, nullptr);
            ASSERT_EQ(test::ReadFileBytes(path), EncodeJpeg(picture, MazeJpegQuality));
        }
    }
}

// A coder is only for pictures drawn in the font it was made with: another font object, even of
// the same face and size, or another shape gets none, and Generate goes to libjpeg.
TEST(GeneratePreparationTest, NoCoderForAnotherFontOrShape) {
    GeneratePreparation preparation("Terminal", 7, 96);
    preparation.Wait();
    ASSERT_NE(preparation.Font(), nullptr);
    const LabelFont sameFace = LabelFont::Find("Terminal", 7, 96);
    const LabelFont taller = LabelFont::Find("Terminal", 7, 144);
    const MazeShape shape = PresetFor(SizeChoice::Size512).Shape();
    EXPECT_EQ(preparation.CoderFor(shape, sameFace), nullptr);
    EXPECT_EQ(preparation.CoderFor(shape, taller), nullptr);
    EXPECT_EQ(preparation.CoderFor(MazeShape{21, 13}, *preparation.Font()), nullptr);

    Raster picture;
    MazeRandom random(5);
    GenerateContext context{picture, taller, random, FixedClock(ExampleTime)};
    context.Prepared = &preparation;
    const test::TempDir dir;
    const std::string path = Generate(context, SizeChoice::Size512, dir.Str());
    EXPECT_EQ(test::ReadFileBytes(path), EncodeJpeg(picture, MazeJpegQuality));
}

// A face that cannot be found gives no font and no coders; the caller's own lookup raises the
// failure.
TEST(GeneratePreparationTest, AFailedLookupGivesNoFont) {
    GeneratePreparation preparation("Terminal", 0, 96); // 0 points: no face at all
    EXPECT_EQ(preparation.Font(), nullptr);
    preparation.Wait();
    const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    EXPECT_EQ(preparation.CoderFor(PresetFor(SizeChoice::Size512).Shape(), font), nullptr);
    EXPECT_THROW(LabelFont::Find("Terminal", 0, 96), Exception);
}

// Ending while the thread works, or before it started, joins cleanly (a window closed at once).
TEST(GeneratePreparationTest, EndsCleanlyAtAnyTime) {
    { GeneratePreparation unstarted("Terminal", 7, 96); }
    {
        GeneratePreparation started("Terminal", 7, 96);
        started.Start();
        started.Start(); // a second Start changes nothing
    }
    {
        GeneratePreparation withFont("Terminal", 7, 96);
        EXPECT_NE(withFont.Font(), nullptr);
    }
    // Stopped before it started: nothing is prepared and nothing waits.
    GeneratePreparation stopped("Terminal", 7, 96);
    stopped.Stop();
    stopped.Wait();
    EXPECT_EQ(stopped.Font(), nullptr);
}

// The raster writers give the same bytes from the picture the window drew as from bands drawn
// for the grid: the window's Generate and the command write through the same row.
TEST(MazeFormatRowTest, RasterWritersGiveTheSameBytesFromThePictureAsFromBands) {
    const SizePreset& preset = PresetFor(SizeChoice::Size512);
    std::vector<std::uint8_t> cells = MazeCellsFor(preset, 31);
    const MazeGrid grid{preset.Width, preset.Height, cells.data()};
    const std::vector<MazeCell> path = SolveMaze(grid);
    const LabelFont& font = test::Font96();
    for (const MazeFormat format : {MazeFormat::Jpeg, MazeFormat::Png})
        for (const bool key : {false, true}) {
            SCOPED_TRACE(std::string(FormatRow(format).Name) + (key ? " key" : " maze"));
            const MazeDescription maze{preset.Shape(), grid,
                                       key ? std::span<const MazeCell>(path) : std::span<const MazeCell>(),
                                       WallStyle::Block};
            MazeWriters bands;
            bands.Font = &font;
            MemorySink fromBands;
            FormatRow(format).Write(maze, bands, ExampleTime, fromBands);
            Raster picture;
            SetImageSize(picture, preset.Side, preset.Side);
            DrawMaze(picture, grid, font);
            MazeWriters drawn = bands;
            drawn.Picture = &picture;
            MemorySink fromPicture;
            FormatRow(format).Write(maze, drawn, ExampleTime, fromPicture);
            EXPECT_EQ(fromPicture.Bytes, fromBands.Bytes);
        }
}

} // namespace
} // namespace tessarin
