// SPDX-License-Identifier: MIT
// Reading PNG files back in tests with libpng: the header's facts and the pixels as grey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin::test {

struct DecodedPng {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
    int ColourType = -1; // PNG_COLOR_TYPE_*
    bool HasPhys = false;
    std::uint32_t PixelsPerMetreX = 0, PixelsPerMetreY = 0;
    int PhysUnit = -1;
    // One byte a pixel, rows top to bottom: grey as stored, or the luma of colour pixels
    // (0.299 R + 0.587 G + 0.114 B), composed over white where a pixel is transparent.
    std::vector<std::uint8_t> Grey;

    std::uint8_t At(int x, int y) const { return Grey[static_cast<std::size_t>(y) * Width + x]; }
};

// Decodes the file; fails the current test (and returns what it has) on any libpng error.
DecodedPng DecodePngFile(const std::string& path);

} // namespace tessarin::test
