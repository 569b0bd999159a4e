// SPDX-License-Identifier: MIT
#include "picture/Raster.h"

#include <algorithm>

namespace tessarin {

void Raster::Resize(std::int32_t width, std::int32_t height, Rgb fill) {
    // Within the memory it has the raster is refilled in place; more memory is taken before anything
    // changes, so when it cannot be had the raster stays as it was.
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (size <= FPixels.capacity()) {
        FPixels.assign(size, fill.Red);
    } else {
        std::vector<std::uint8_t> pixels(size, fill.Red);
        FPixels.swap(pixels);
    }
    FWidth = width;
    FHeight = height;
    if (fill.Green != fill.Red || fill.Blue != fill.Red)
        FillRect(0, 0, width, height, fill);
}

void Raster::FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                      Rgb colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, FWidth);
    bottom = std::min(bottom, FHeight);
    if (left >= right || top >= bottom)
        return;
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint8_t* p = Row(y) + left * 3;
        if (colour.Red == colour.Green && colour.Green == colour.Blue) {
            std::fill_n(p, (right - left) * 3, colour.Red);
            continue;
        }
        for (std::int32_t x = left; x < right; ++x, p += 3) {
            p[0] = colour.Red;
            p[1] = colour.Green;
            p[2] = colour.Blue;
        }
    }
}

} // namespace tessarin
