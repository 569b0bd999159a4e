/*
 * Sizes a raster of three bytes a pixel, in the order red, green, blue, and fills rectangles
 * clipped to it. Resize stores the new size first, because FillRect clips against it.
 */
#include "Raster.h"

#include <algorithm>

namespace tessarin {

void Raster::Resize(std::int32_t width, std::int32_t height, Rgb fill) {
    FWidth = width;
    FHeight = height;
    // For a grey this already sets every byte; other colours need the fill below.
    FPixels.assign(static_cast<std::size_t>(width) * height * 3, fill.Red);
    if (fill.Green != fill.Red || fill.Blue != fill.Red)
        FillRect(0, 0, width, height, fill);
}

void Raster::FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Rgb colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, FWidth);
    bottom = std::min(bottom, FHeight);
    // Right and bottom are exclusive, so a rectangle wholly outside is empty after clipping.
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
