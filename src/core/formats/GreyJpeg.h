// SPDX-License-Identifier: MIT
// JPEG encoding of grey pictures (every pixel R = G = B, as in an answer key) with the same
// settings as EncodeJpeg, but the DCT coefficients worked out here by IJG libjpeg's rule for its
// float DCT (FloatDct) and the scan written by JpegStream, so the bytes are the same on every
// machine: those EncodeJpeg gives when libjpeg runs its plain C code (JSIMD_FORCENONE=1 for
// libjpeg-turbo), whose SIMD code rounds some coefficients of grey blocks differently. Only the
// header (JpegHeader) comes from the linked libjpeg.
#pragma once

#include "files/ByteSink.h"
#include "picture/PictureRows.h"
#include "picture/Raster.h"

#include <cstdint>
#include <vector>

namespace tessarin {

// The whole stream in memory. Raises EJPEG as EncodeJpeg does (an empty picture, one too large for
// JPEG), and std::invalid_argument at a pixel that is not grey. Precondition: 1 <= quality <= 100.
std::vector<std::uint8_t> EncodeGreyJpeg(const Raster& picture, int quality);

// The same bytes, the picture read a band at a time and the bytes handed on to `sink` as they are
// made. Raises as above, and passes on what the sink raises; the sink may then hold the first part
// of the stream.
void EncodeGreyJpeg(PictureRows& picture, int quality, ByteSink& sink);

} // namespace tessarin
