// The face the picture's labels are drawn in: FreeType, monochrome (pure black glyph pixels, no
// grey), found through fontconfig. Not thread-safe: give each thread its own LabelFont.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Raster.h"

namespace tessarin {

class LabelFont {
public:
    // Size in points to character height in pixels: points * pixelsPerInch / 72, rounded to the
    // nearest, halves away from zero (7 points: 9 pixels at 96, 12 at 120).
    static int PixelHeightFor(int points, int pixelsPerInch);

    // The face `family` at `points` points (the labels: "Terminal", 7) for a screen of
    // pixelsPerInch; where no face of that family is installed, the system's monospace face.
    // Raises Exception when no usable face is found.
    static LabelFont Find(std::string_view family, int points, int pixelsPerInch);

    // The face in `fontFile` with characters `pixelHeight` pixels high (the em, internal leading
    // not included). Raises Exception when the file cannot be loaded.
    LabelFont(const std::string& fontFile, int pixelHeight);

    LabelFont(LabelFont&&) noexcept;
    LabelFont& operator=(LabelFont&&) noexcept;
    ~LabelFont();

    int PixelHeight() const;
    const std::string& FontFile() const;

    // Draws `text` (ASCII) in `colour` with the top-left corner of its text cell at (x, y), only
    // the glyph pixels painted, clipped at the raster's edges. The cell's top is the top of the
    // capitals, so capitals start in row y.
    void TextOut(Raster& picture, int x, int y, std::string_view text, Rgb colour = Black) const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace tessarin
