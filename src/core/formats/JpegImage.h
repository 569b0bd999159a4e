// SPDX-License-Identifier: MIT
// JPEG encoding with libjpeg: baseline JFIF, 4:2:0, floating-point DCT, the standard tables.
#pragma once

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

// The same stream for a grey picture (every pixel R = G = B, as an answer key), but with the DCT
// coefficients computed here by IJG libjpeg's rule for its float DCT (FloatDct) rather than by the
// libjpeg build that is linked, so the bytes are the same on every machine: EncodeJpeg's bytes
// when libjpeg runs its plain C code (JSIMD_FORCENONE=1 for libjpeg-turbo). libjpeg writes the
// stream from the coefficients, which it holds for the whole picture (3 bytes a pixel).
// Raises EJPEG as EncodeJpeg does, and std::invalid_argument for a pixel that is not grey.
std::vector<std::uint8_t> EncodeGreyJpeg(const Raster& picture, int quality);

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
