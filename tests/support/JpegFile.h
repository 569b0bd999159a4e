// SPDX-License-Identifier: MIT
// Reading JPEG files back in tests: the marker segments as they stand in the file, and the pixels
// decoded by libjpeg.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessarin::test {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// One marker segment: the marker's second byte (0xD8 for SOI ...) and its payload without the
// length field. After SOS comes one pseudo-segment with Marker 0 holding the entropy-coded data.
struct JpegSegment {
    std::uint8_t Marker = 0;
    std::vector<std::uint8_t> Payload;
};

// Splits a file into its segments. Fails the current test (and returns what it has) when the
// bytes are not a well-formed JPEG stream.
std::vector<JpegSegment> ParseJpegSegments(std::span<const std::uint8_t> bytes);

struct DecodedJpeg {
    int Width = 0;
    int Height = 0;
    int Components = 0;
    std::vector<std::uint8_t> Pixels; // RGB, rows top to bottom

    // 0.299 R + 0.587 G + 0.114 B of one pixel.
    double Luma(int x, int y) const;
};

// Fails the current test unless the file at `path` is a whole JPEG stream: well-formed segments
// up to its end-of-image marker, none cut short.
void ExpectWholeJpeg(const std::string& path);

// Decodes with libjpeg into RGB. Fails the current test on a decoding error.
DecodedJpeg DecodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace tessarin::test
