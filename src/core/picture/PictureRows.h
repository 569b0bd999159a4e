// SPDX-License-Identifier: MIT
// A picture handed to an encoder a band of rows at a time, top to bottom, so the encoder never
// needs the whole picture in memory: a maze drawn band by band (MazeBands), or a whole raster.
#pragma once

#include "picture/Raster.h"

#include <cstdint>

namespace tessarin {

class PictureRows {
public:
    virtual ~PictureRows() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The rows from `top` down: row 0 of the raster is the picture's row `top`, and it holds at
    // least one row, those past the picture's bottom not counting. Valid until the next call.
    // Precondition: 0 <= top < Height(); a reader asks for the rows in order, top to bottom, and
    // may start again at 0.
    virtual const Raster& RowsFrom(std::int32_t top) = 0;
};

// A whole raster as its own single band, read in place.
class RasterRows final : public PictureRows {
public:
    explicit RasterRows(const Raster& picture) : FPicture(picture) {}
    std::int32_t Width() const override { return FPicture.Width(); }
    std::int32_t Height() const override { return FPicture.Height(); }
    const Raster& RowsFrom(std::int32_t) override { return FPicture; }

private:
    const Raster& FPicture;
};

} // namespace tessarin
