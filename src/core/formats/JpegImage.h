// SPDX-License-Identifier: MIT
// JPEG encoding with libjpeg: baseline JFIF, 4:2:0, floating-point DCT, the standard tables.
#pragma once

#include "files/ByteSink.h"
#include "picture/PictureRows.h"
#include "picture/Raster.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

// The JPEG quality of every saved maze.
inline constexpr int MazeJpegQuality = 50;

// Encodes the raster completely in memory, rows top to bottom, read in place. Raises EJPEG
// "JPEG エラー #%d" with libjpeg's message code when libjpeg fails (an empty raster, or memory
// running out inside the library or while the output grows). Precondition: 1 <= quality <= 100.
std::vector<std::uint8_t> EncodeJpeg(const Raster& picture, int quality);

// The same bytes, the picture read a band at a time and the bytes handed on to `sink` as they are
// made (a buffer of 64 KiB at a time). Raises EJPEG as above, and passes on what the sink raises;
// the sink may then hold the first part of the stream.
void EncodeJpeg(PictureRows& picture, int quality, ByteSink& sink);

// The bytes EncodeJpeg writes before the entropy-coded data of a width x height picture (SOI to
// the end of SOS), found by libjpeg from its first row: the same for every picture of that size.
// Raises EJPEG as EncodeJpeg does. Precondition: a picture of at least 16 rows, so the first row
// writes no data.
std::vector<std::uint8_t> JpegHeader(std::int32_t width, std::int32_t height, int quality);

// The JPEG image object: a picture and a compression quality, saved as one file. It reads the
// picture in place when it encodes (a copy of the pixels would add a few percent to every save),
// so the picture must outlive the object and stay as it is until then. With no picture assigned,
// encoding fails as for an empty one.
class JpegImage {
public:
    // Takes the picture's pixels and size for the next encoding; the picture is left unchanged.
    void Assign(const Raster& picture) { FPicture = &picture; }
    void Assign(const Raster&&) = delete;
    void SetCompressionQuality(int quality) { FQuality = quality; }
    int CompressionQuality() const { return FQuality; }

    std::vector<std::uint8_t> Encode() const;

    // Encodes in memory first, then writes the bytes to `path` (see WriteOutputFile): a failed
    // encoding leaves the file system untouched.
    void SaveToFile(const std::string& path) const;

private:
    const Raster* FPicture = nullptr;
    int FQuality = 75;
};

} // namespace tessarin
