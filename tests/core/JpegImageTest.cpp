// SPDX-License-Identifier: MIT
#include "formats/JpegImage.h"

#include "Exceptions.h"
#include "JpegFile.h"
#include "TempDir.h"
#include "formats/GreyJpeg.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

// libjpeg's message codes.
#include <jerror.h>

namespace tessarin {
namespace {

using test::DecodedJpeg;
using test::DecodeJpeg;
using test::JpegSegment;
using test::ParseJpegSegments;
using Bytes = std::vector<std::uint8_t>;

// ITU-T T.81 Annex K, Tables K.1 and K.2, in their natural (row by row) order.
constexpr std::array<std::uint8_t, 64> LuminanceQuantisation = {
    16, 11, 10, 16, 24,  40,  51,  61,  //
    12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  //
    14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  //
    24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, //
    72, 92, 95, 98, 112, 100, 103, 99,  //
};
constexpr std::array<std::uint8_t, 64> ChrominanceQuantisation = {
    17, 18, 24, 47, 99, 99, 99, 99, //
    18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, //
    47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
};

// A DQT segment writes its table in zigzag order: the anti-diagonals from the top-left corner,
// alternately running up to the right and down to the left.
Bytes Zigzag(const std::array<std::uint8_t, 64>& natural) {
    Bytes out;
    for (int sum = 0; sum <= 14; ++sum) {
        const int low = sum < 8 ? 0 : sum - 7;
        const int high = sum < 8 ? sum : 7;
        for (int i = 0; i <= high - low; ++i) {
            const int row = sum % 2 == 1 ? low + i : high - i;
            out.push_back(natural[row * 8 + (sum - row)]);
        }
    }
    return out;
}

// Tables K.3 to K.6: the number of codes of each length 1 to 16, then the symbols.
struct HuffmanTable {
    std::array<std::uint8_t, 16> Counts;
    Bytes Symbols;
};

const HuffmanTable LuminanceDc = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable ChrominanceDc = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable LuminanceAc = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
     0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
     0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
     0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
     0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
     0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
     0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
     0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
     0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
     0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanTable ChrominanceAc = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
     0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
     0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
     0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
     0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
     0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
     0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
     0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
     0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
     0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes QuantisationPayload(std::uint8_t tableId, const std::array<std::uint8_t, 64>& natural) {
    return Concat({{tableId}, Zigzag(natural)}); // precision 0 (8 bits) in the high nibble
}

Bytes HuffmanPayload(std::uint8_t classAndId, const HuffmanTable& table) {
    return Concat({{classAndId}, {table.Counts.begin(), table.Counts.end()}, table.Symbols});
}

// One segment as the file should hold it.
struct ExpectedSegment {
    const char* Name;
    std::uint8_t Marker;
    Bytes Payload;
};

std::vector<ExpectedSegment> ExpectedHeaderSegments(int width, int height) {
    const auto hi = [](int v) { return static_cast<std::uint8_t>(v >> 8); };
    const auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    return {
        {"SOI", 0xD8, {}},
        {"APP0 JFIF", 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}},
        {"DQT 0", 0xDB, QuantisationPayload(0, LuminanceQuantisation)},
        {"DQT 1", 0xDB, QuantisationPayload(1, ChrominanceQuantisation)},
        {"SOF0",
         0xC0,
         {8, hi(height), lo(height), hi(width), lo(width), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}},
        {"DHT DC 0", 0xC4, HuffmanPayload(0x00, LuminanceDc)},
        {"DHT AC 0", 0xC4, HuffmanPayload(0x10, LuminanceAc)},
        {"DHT DC 1", 0xC4, HuffmanPayload(0x01, ChrominanceDc)},
        {"DHT AC 1", 0xC4, HuffmanPayload(0x11, ChrominanceAc)},
        {"SOS", 0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}},
    };
}

// A white square with 8 x 8 black blocks at (8x, 8y + 12), as the maze lies in its picture, in an
// irregular pattern that tells top from bottom and left from right.
bool IsBlack(int x, int y) {
    return (x * x + 3 * y + x * y) % 7 < 3;
}
int BlockColumns(int side) {
    return side / 8 - 1;
}
int BlockRows(int side) {
    return side / 8 - 3;
}

Raster BlockPicture(int side) {
    Raster picture(side, side);
    for (int y = 0; y < BlockRows(side); ++y)
        for (int x = 0; x < BlockColumns(side); ++x)
            if (IsBlack(x, y))
                picture.FillRect(8 * x, 8 * y + 12, 8 * x + 8, 8 * y + 20, Black);
    return picture;
}

class JpegImageTest : public ::testing::Test {
protected:
    static constexpr int Side = 512;
    const Raster Picture = BlockPicture(Side);
};

// Both encoders: libjpeg's own, and the grey pictures' with the coefficients computed here.
struct Encoder {
    const char* Name;
    Bytes (*Encode)(const Raster& picture, int quality);
};
const Encoder Encoders[] = {{"EncodeJpeg", EncodeJpeg}, {"EncodeGreyJpeg", EncodeGreyJpeg}};

// Every segment of the stream, in order, against the table: markers, lengths and contents.
TEST_F(JpegImageTest, StreamHoldsExactlyTheBaselineJfifSegments) {
    for (const Encoder& encoder : Encoders) {
        SCOPED_TRACE(encoder.Name);
        const Bytes bytes = encoder.Encode(Picture, 50);
        const std::vector<JpegSegment> segments = ParseJpegSegments(bytes);
        const std::vector<ExpectedSegment> expected = ExpectedHeaderSegments(Side, Side);

        // The header segments, then the entropy-coded data, then EOI: nothing else.
        ASSERT_EQ(segments.size(), expected.size() + 2);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].Name);
            EXPECT_EQ(segments[i].Marker, expected[i].Marker);
            EXPECT_EQ(segments[i].Payload, expected[i].Payload);
        }
        EXPECT_EQ(segments[expected.size()].Marker, 0x00);
        EXPECT_FALSE(segments[expected.size()].Payload.empty());
        EXPECT_EQ(segments.back().Marker, 0xD9);
        EXPECT_TRUE(segments.back().Payload.empty());
    }
}

// The lengths as the standard states them; a payload of the right bytes implies them, but the
// numbers are the table's own and worth seeing in one place.
TEST_F(JpegImageTest, SegmentLengthsAreThoseOfTheTable) {
    const Bytes bytes = EncodeJpeg(Picture, 50);
    const std::vector<JpegSegment> segments = ParseJpegSegments(bytes);
    const std::vector<std::size_t> lengths = {16, 67, 67, 17, 31, 181, 31, 181, 12};
    ASSERT_GE(segments.size(), lengths.size() + 1);
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(segments[i + 1].Payload.size() + 2, lengths[i]) << "segment " << i + 2;
}

// One scan with no restart markers: inside the entropy-coded data every FF byte is a stuffed
// data byte (FF 00), never the start of a marker.
TEST_F(JpegImageTest, EntropyCodedDataHoldsNoMarkers) {
    const Bytes bytes = EncodeJpeg(Picture, 50);
    const std::vector<JpegSegment> segments = ParseJpegSegments(bytes);
    ASSERT_EQ(segments.size(), 12u);
    const Bytes& data = segments[10].Payload;
    ASSERT_EQ(segments[10].Marker, 0x00);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != 0xFF)
            continue;
        ASSERT_LT(i + 1, data.size());
        EXPECT_EQ(data[i + 1], 0x00) << "marker FF " << std::hex << int{data[i + 1]} << " at byte "
                                     << std::dec << i;
        ++i;
    }
}

struct FrameCase {
    int Width, Height;
};

class JpegFrameTest : public ::testing::TestWithParam<FrameCase> {};

// The frame gives the picture's height, then its width; every size of the table, and one that is
// neither square nor a multiple of 16, which the encoder must still describe exactly.
TEST_P(JpegFrameTest, FrameSizeIsThePictureSize) {
    const auto [width, height] = GetParam();
    const Bytes bytes = EncodeJpeg(Raster(width, height), 50);
    const std::vector<JpegSegment> segments = ParseJpegSegments(bytes);
    ASSERT_EQ(segments.size(), 12u);
    EXPECT_EQ(segments[4].Payload, ExpectedHeaderSegments(width, height)[4].Payload);

    const DecodedJpeg decoded = DecodeJpeg(bytes);
    EXPECT_EQ(decoded.Width, width);
    EXPECT_EQ(decoded.Height, height);
    EXPECT_EQ(decoded.Components, 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegFrameTest,
                         ::testing::Values(FrameCase{512, 512}, FrameCase{768, 768}, FrameCase{1024, 1024},
                                           FrameCase{37, 300}, FrameCase{1, 1}),
                         [](const testing::TestParamInfo<FrameCase>& param) {
                             return std::to_string(param.param.Width) + "x" +
                                    std::to_string(param.param.Height);
                         });

// Decoded again, each wall block comes back dark and each room light, at its own place: rows
// top to bottom and columns left to right, the blocks straddling the 16-pixel units as in a maze.
TEST_F(JpegImageTest, DecodedPictureShowsTheBlocksWhereTheyWere) {
    const DecodedJpeg decoded = DecodeJpeg(EncodeJpeg(Picture, 50));
    ASSERT_EQ(decoded.Width, Side);
    ASSERT_EQ(decoded.Height, Side);

    for (int y = 0; y < BlockRows(Side); ++y) {
        for (int x = 0; x < BlockColumns(Side); ++x) {
            double sum = 0;
            for (int py = 0; py < 8; ++py)
                for (int px = 0; px < 8; ++px)
                    sum += decoded.Luma(8 * x + px, 8 * y + 12 + py);
            const int mean = static_cast<int>(sum / 64);
            if (IsBlack(x, y)) {
                EXPECT_LT(mean, 32) << "wall block (" << x << ", " << y << ")";
            } else {
                EXPECT_GT(mean, 223) << "room (" << x << ", " << y << ")";
            }
            // The centre of each block is unambiguous.
            const double centre = decoded.Luma(8 * x + 3, 8 * y + 15);
            if (IsBlack(x, y))
                EXPECT_LT(centre, 64) << "wall block (" << x << ", " << y << ")";
            else
                EXPECT_GT(centre, 191) << "room (" << x << ", " << y << ")";
        }
    }
    // The margin above the first row of blocks and the strip below the last stay white.
    for (int x = 0; x < Side; x += 5) {
        EXPECT_GT(decoded.Luma(x, 2), 223) << "top margin at x " << x;
        EXPECT_GT(decoded.Luma(x, Side - 3), 223) << "bottom strip at x " << x;
    }
}

// The encoder reads red, green, blue in that order: a swapped byte order would turn red blue.
TEST(JpegColourTest, ColoursSurviveInTheirChannels) {
    struct Case {
        Rgb Colour;
        const char* Name;
    };
    const Case cases[] = {{{255, 0, 0}, "red"},      {{0, 255, 0}, "green"}, {{0, 0, 255}, "blue"},
                          {{255, 255, 0}, "yellow"}, {White, "white"},       {Black, "black"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const DecodedJpeg decoded = DecodeJpeg(EncodeJpeg(Raster(32, 32, c.Colour), 50));
        ASSERT_EQ(decoded.Pixels.size(), 32u * 32u * 3u);
        const std::uint8_t* p = &decoded.Pixels[(16 * 32 + 16) * 3];
        EXPECT_NEAR(p[0], c.Colour.Red, 12);
        EXPECT_NEAR(p[1], c.Colour.Green, 12);
        EXPECT_NEAR(p[2], c.Colour.Blue, 12);
    }
}

// An empty picture, or one too wide or tall for a JPEG file, is libjpeg's own error, raised as
// EJPEG with the library's code, by either encoder.
TEST(JpegErrorTest, EmptyOrHugePictureRaisesEjpegWithTheLibrarysCode) {
    struct Case {
        int Width, Height, Code;
    };
    for (const Encoder& encoder : Encoders)
        for (const Case c :
             {Case{0, 0, JERR_EMPTY_IMAGE}, Case{0, 16, JERR_EMPTY_IMAGE}, Case{16, 0, JERR_EMPTY_IMAGE},
              Case{65501, 1, JERR_IMAGE_TOO_BIG}, Case{1, 65501, JERR_IMAGE_TOO_BIG}}) {
            SCOPED_TRACE(std::string(encoder.Name) + " " + std::to_string(c.Width) + " x " +
                         std::to_string(c.Height));
            try {
                encoder.Encode(Raster(c.Width, c.Height), 50);
                ADD_FAILURE() << "no exception";
            } catch (const EJPEG& error) {
                EXPECT_EQ(error.MessageCode(), c.Code);
                EXPECT_EQ(error.Message(), "JPEG エラー #" + std::to_string(c.Code));
                EXPECT_STREQ(error.what(), error.Message().c_str());
            }
        }
}

// EncodeGreyJpeg takes grey pictures only: one coloured pixel anywhere, the last one too, is an
// error rather than a picture coded as grey.
TEST(JpegErrorTest, GreyEncoderRefusesAColouredPixel) {
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{20, 9}, std::pair{36, 16}}) {
        Raster picture(37, 17, {128, 128, 128});
        picture.PutPixel(x, y, {128, 128, 129});
        EXPECT_THROW(EncodeGreyJpeg(picture, 50), std::invalid_argument) << x << ", " << y;
    }
}

// The object encodes the picture assigned to it and leaves it unchanged; with none assigned it
// fails like an empty picture.
TEST_F(JpegImageTest, EncodesTheAssignedPictureAndLeavesItAlone) {
    JpegImage jpeg;
    jpeg.SetCompressionQuality(50);
    EXPECT_THROW(jpeg.Encode(), EJPEG);

    const Raster picture = Picture;
    jpeg.Assign(picture);
    const Bytes bytes = jpeg.Encode();
    EXPECT_EQ(picture, Picture);
    EXPECT_EQ(bytes, EncodeJpeg(Picture, 50));
}

// The quality set on the object is the one the encoding uses: 50 gives the standard's tables
// unscaled, 75 (the object's default) halves them.
TEST_F(JpegImageTest, CompressionQualityReachesTheEncoder) {
    JpegImage jpeg;
    jpeg.Assign(Picture);
    EXPECT_EQ(jpeg.CompressionQuality(), 75);

    const auto firstTable = [](const Bytes& bytes) {
        const std::vector<JpegSegment> segments = ParseJpegSegments(bytes);
        return segments.size() > 2 ? segments[2].Payload : Bytes{};
    };
    std::array<std::uint8_t, 64> halved{};
    for (std::size_t i = 0; i < 64; ++i)
        halved[i] = static_cast<std::uint8_t>((LuminanceQuantisation[i] * 50 + 50) / 100);
    EXPECT_EQ(firstTable(jpeg.Encode()), QuantisationPayload(0, halved));

    jpeg.SetCompressionQuality(50);
    EXPECT_EQ(jpeg.CompressionQuality(), 50);
    EXPECT_EQ(firstTable(jpeg.Encode()), QuantisationPayload(0, LuminanceQuantisation));
}

// SaveToFile writes the encoded bytes, all of them and nothing more.
TEST_F(JpegImageTest, SaveToFileWritesTheEncodedBytes) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "maze0307210503.jpg").string();
    JpegImage jpeg;
    jpeg.Assign(Picture);
    jpeg.SetCompressionQuality(50);
    jpeg.SaveToFile(path);
    EXPECT_EQ(test::ReadFileBytes(path), jpeg.Encode());
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"maze0307210503.jpg"});
}

// Independent readers accept the file, when they are installed.
TEST_F(JpegImageTest, ExternalToolsAcceptTheFile) {
    const bool jpeginfo = std::system("command -v jpeginfo >/dev/null 2>&1") == 0;
    const bool djpeg = std::system("command -v djpeg >/dev/null 2>&1") == 0;
    if (!jpeginfo && !djpeg)
        GTEST_SKIP() << "neither jpeginfo nor djpeg is installed";
    test::TempDir dir;
    const std::string path = (dir.Path() / "maze.jpg").string();
    JpegImage jpeg;
    jpeg.Assign(Picture);
    jpeg.SetCompressionQuality(50);
    jpeg.SaveToFile(path);
    if (jpeginfo) {
        EXPECT_EQ(std::system(("jpeginfo -c '" + path + "' >/dev/null").c_str()), 0);
    }
    if (djpeg) {
        EXPECT_EQ(std::system(("djpeg -strict '" + path + "' >/dev/null").c_str()), 0);
    }
}

} // namespace
} // namespace tessarin
