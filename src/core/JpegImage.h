// JPEG encoding with libjpeg: baseline JFIF, 4:2:0, floating-point DCT, the standard tables.
#pragma once

#include "Raster.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

// Encodes the raster completely in memory, rows top to bottom, read in place. Raises EJPEG
// "JPEG エラー #%d" with libjpeg's message code when libjpeg fails (an empty raster, or memory
// running out inside the library or while the output grows). Precondition: 1 <= quality <= 100.
std::vector<std::uint8_t> EncodeJpeg(const Raster& picture, int quality);

// The JPEG image object: holds a copy of a picture and a compression quality, and saves itself.
class JpegImage {
public:
    // Takes over a copy of the picture's pixels and size; the picture is left unchanged.
    void Assign(const Raster& picture) { FPicture = picture; }
    void SetCompressionQuality(int quality) { FQuality = quality; }
    int CompressionQuality() const { return FQuality; }

    std::vector<std::uint8_t> Encode() const { return EncodeJpeg(FPicture, FQuality); }

    // Encodes in memory first, then writes the bytes to `path` (see WriteOutputFile): a failed
    // encoding leaves the file system untouched.
    void SaveToFile(const std::string& path) const;

private:
    Raster FPicture;
    int FQuality = 75;
};

} // namespace tessarin
