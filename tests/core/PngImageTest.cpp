// SPDX-License-Identifier: MIT
#include "formats/PngImage.h"

#include "Exceptions.h"
#include "PngFile.h"
#include "TempDir.h"
#include "files/ByteSink.h"
#include "files/FileSink.h"
#include "files/OutputFile.h"
#include "picture/Raster.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#endif

namespace tessarin {
namespace {

// A picture with vertical stripes of the given colours, 3 pixels each, over 37 x 5 pixels (a width
// that leaves a part byte at every depth below 8).
Raster Stripes(const std::vector<Rgb>& colours) {
    Raster picture(37, 5);
    // Column x takes colour x / 3, wrapping at the end of the list: with four colours, columns 12
    // to 14 start again at the first. The list must not be empty, since its size is the divisor.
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
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const test::DecodedPng png = test::DecodePngFile(path);
    EXPECT_EQ(png.BitDepth, c.BitDepth);
    EXPECT_EQ(png.ColourType, c.ColourType);
    EXPECT_TRUE(png.HasPhys);
    // 96 / 0.0254 is about 3779.5, and pHYs holds whole pixels per metre, hence 3780.
    EXPECT_EQ(png.PixelsPerMetreX, 3780u) << "96 per inch";
    EXPECT_EQ(png.PixelsPerMetreY, 3780u);
    EXPECT_EQ(png.PhysUnit, PNG_RESOLUTION_METER);
    ASSERT_EQ(png.Width, picture.Width());
    ASSERT_EQ(png.Height, picture.Height());
    // Only Red is compared below, which is enough for grey, where all three channels are equal;
    // the RGB case ends here, after its format and size.
    if (c.ColourType != PNG_COLOR_TYPE_GRAY)
        return;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x)
            ASSERT_EQ(png.At(x, y), picture.Pixel(x, y).Red) << x << "," << y;
}

// A grey depth of n bits holds only multiples of 255 / (2^n - 1): 255 for one bit, 85 for two, 17
// for four. So 85 needs two bits and 17 needs four, while 128 lies between 119 and 136 and needs
// eight. Unequal channels, as in 200, 10, 10, need RGB.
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

#ifndef _WIN32
// A file that cannot be written to its end: a full disk (a tmpfs of 16 KiB, which only root may
// mount, and only where the container allows it) or a file size limit of 16 KiB (SIGXFSZ
// ignored, the limit given back afterwards). The picture is noise that deflate cannot shrink, far
// larger than the file sink's buffer, so the failure comes from libpng's write callback in the
// middle of the picture. It reaches the caller as the sink's own EWriteError with the system's
// reason, no temporary stays, and no exception is left half handled (a handler left by a long
// jump keeps its exception for good: the sanitizer build reports it as a leak at exit).
struct StopCase {
    const char* Name;
    bool FullDisk;
    const char* Reason;
};

class PngStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(PngStopTest, AWriteThatFailsHalfWayIsTheSinksFailure) {
    const test::TempDir dir;
    const std::filesystem::path disk = dir.Path() / "disk";
    std::filesystem::create_directory(disk);
    struct Unmount {
        const std::filesystem::path* Disk = nullptr;
        ~Unmount() {
            if (Disk != nullptr)
                umount(Disk->c_str());
        }
    } unmount;
    struct Unlimit {
        rlimit Before{};
        bool Set = false;
        ~Unlimit() {
            if (Set) {
                setrlimit(RLIMIT_FSIZE, &Before);
                std::signal(SIGXFSZ, SIG_DFL);
            }
        }
    } unlimit;
    if (GetParam().FullDisk) {
        if (mount("tessarin-test", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (only root may, where the container allows it)";
        unmount.Disk = &disk;
    } else {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimit.Before), 0);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = unlimit.Before;
        limit.rlim_cur = 16 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        unlimit.Set = true;
    }

    Raster noise(300, 300);
    std::uint32_t state = 1;
    for (std::int32_t y = 0; y < noise.Height(); ++y)
        for (std::int32_t x = 0; x < noise.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.PutPixel(x, y,
                           {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                            static_cast<std::uint8_t>(state >> 8)});
        }
    const OutputDirectory directory = OutputDirectory::Open(disk.string());
    const std::string path = directory.PathOf("maze.png");
    bool raised = false;
    try {
        PendingFile file(directory, "maze.png", path);
        FileSink sink(file);
        EncodePng(noise, sink);
        sink.Flush();
    } catch (const EWriteError& error) {
        raised = true;
        EXPECT_EQ(error.Message(), EWriteError(path).Message());
        EXPECT_EQ(error.Reason(), GetParam().Reason);
    }
    EXPECT_TRUE(raised) << "the whole picture was written";
    EXPECT_EQ(std::current_exception(), nullptr) << "an exception is still being handled";
    EXPECT_EQ(test::DirectoryEntries(disk), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stops, PngStopTest,
                         testing::Values(StopCase{"FullDisk", true, "No space left on device"},
                                         StopCase{"FileSizeLimit", false, "File too large"}),
                         [](const testing::TestParamInfo<StopCase>& param) {
                             return std::string(param.param.Name);
                         });
#endif

} // namespace
} // namespace tessarin
