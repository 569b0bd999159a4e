// SPDX-License-Identifier: MIT
// JPEG encoding of grey pictures (every pixel R = G = B, as in an answer key) with EncodeJpeg's
// settings, the coefficients worked out here (FloatDct) and the scan written by JpegStream, so the
// bytes are the same on every machine: those of libjpeg's plain C code. Only the header comes from
// the linked libjpeg (doc/design.md, "The JPEG coder").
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
