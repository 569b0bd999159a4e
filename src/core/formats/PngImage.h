// SPDX-License-Identifier: MIT
// PNG encoding with libpng: the picture pixel for pixel, lossless.
#pragma once

#include "files/ByteSink.h"
#include "picture/PictureRows.h"
#include "picture/Raster.h"

#include <cstdint>
#include <vector>

namespace tessarin {

// The pixels per inch a PNG states (its pHYs chunk): the screen the picture's geometry is made for.
inline constexpr int PngPixelsPerInch = 96;

// The resolutions a PNG may be drawn for (--ppi): the picture's own, up to a fine printer's.
inline constexpr int FewestPixelsPerInch = 96;
inline constexpr int MostPixelsPerInch = 1200;

// The side of a picture of `side` pixels at 96 an inch when drawn for `pixelsPerInch`: the same
// inches, rounded to whole pixels.
std::int64_t SideAtResolution(std::int64_t side, int pixelsPerInch);

// Encodes the raster as PNG into `sink`: grey at the smallest bit depth that holds every pixel's
// level (1 for black and white, 8 with the answer key's grey), RGB only when some pixel has colour;
// non-interlaced, with a pHYs chunk of PngPixelsPerInch. Raises Exception "PNG エラー: ..." when
// libpng fails (an empty raster), EOutOfMemory when memory runs out, and passes on what the sink
// raises.
void EncodePng(const Raster& picture, ByteSink& sink);

// The same bytes, the picture read a band at a time, twice (the levels first, then the rows).
// At another `pixelsPerInch` (FewestPixelsPerInch to MostPixelsPerInch) the picture is drawn for
// that resolution: each of its pixels covers the pixels of the larger picture whose middles fall
// in it (the same blocks, only finer), and the pHYs chunk says so; memory stays a band's.
void EncodePng(PictureRows& picture, ByteSink& sink, int pixelsPerInch = PngPixelsPerInch);

// EncodePng into memory.
std::vector<std::uint8_t> EncodePng(const Raster& picture);

} // namespace tessarin
