// SPDX-License-Identifier: MIT
// The picture: a plain RGB raster, 3 bytes a pixel (red, green, blue), rows top to bottom, no padding.
#pragma once

#include <cstdint>
#include <vector>

namespace tessarin {

struct Rgb {
    std::uint8_t Red, Green, Blue;
    friend bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Black{0, 0, 0};

class Raster {
public:
    Raster() = default;
    Raster(std::int32_t width, std::int32_t height, Rgb fill = White) { Resize(width, height, fill); }

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::int32_t Stride() const { return FWidth * 3; }

    // A new width x height raster, every pixel `fill`. Precondition: width, height >= 0.
    void Resize(std::int32_t width, std::int32_t height, Rgb fill = White);

    // Paints left <= x < right, top <= y < bottom; what lies outside the raster is not painted.
    void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Rgb colour);

    // Precondition: 0 <= x < Width(), 0 <= y < Height().
    Rgb Pixel(std::int32_t x, std::int32_t y) const {
        const std::uint8_t* p = &FPixels[static_cast<std::size_t>(y) * Stride() + x * 3];
        return {p[0], p[1], p[2]};
    }
    // Paints one pixel; outside the raster it does nothing.
    void PutPixel(std::int32_t x, std::int32_t y, Rgb colour) {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
            return;
        std::uint8_t* p = &FPixels[static_cast<std::size_t>(y) * Stride() + x * 3];
        p[0] = colour.Red;
        p[1] = colour.Green;
        p[2] = colour.Blue;
    }

    // Precondition: 0 <= y < Height().
    const std::uint8_t* Row(std::int32_t y) const {
        return FPixels.data() + static_cast<std::size_t>(y) * Stride();
    }
    std::uint8_t* Row(std::int32_t y) { return FPixels.data() + static_cast<std::size_t>(y) * Stride(); }
    const std::vector<std::uint8_t>& Bytes() const { return FPixels; }

    friend bool operator==(const Raster&, const Raster&) = default;

private:
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::vector<std::uint8_t> FPixels;
};

} // namespace tessarin
