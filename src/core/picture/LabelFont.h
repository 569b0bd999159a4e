// SPDX-License-Identifier: MIT
// The face the picture's labels are drawn in: FreeType, monochrome (pure black glyph pixels, no
// grey), found through fontconfig. Each glyph is rendered once: the capitals when the font is
// made, every other character on its first use (under a lock); after that TextOut only reads
// them, so one LabelFont may serve several threads at once.
#pragma once

#include "picture/FaceCache.h"
#include "picture/Raster.h"

#include <memory>
#include <string>
#include <string_view>

namespace tessarin {

// The labels' face, as the window and the command draw them: "Terminal" at 7 points.
inline constexpr std::string_view LabelFamily = "Terminal";
inline constexpr int LabelPoints = 7;

class LabelFont {
public:
    // Size in points to character height in pixels: points * pixelsPerInch / 72, rounded to the
    // nearest, halves away from zero (7 points: 9 pixels at 96, 12 at 120).
    static int PixelHeightFor(int points, int pixelsPerInch);

    // Where Find reads fontconfig's configuration from. Own: one loaded for the lookup and released
    // after it (most of a lookup's cost), leaving the rest of the process alone. Shared: the
    // process's current one, which a toolkit (the window's) has loaded already; fontconfig keeps
    // it to the end of the process.
    enum class Configuration { Own, Shared };

    // The face `family` at `points` points (the labels: LabelFamily, LabelPoints) for a screen of
    // pixelsPerInch; where no face of that family is installed, DejaVu Sans Mono, and only where
    // that is missing too, the system's monospace face. Raises Exception when no usable face is
    // found.
    static LabelFont Find(std::string_view family, int points, int pixelsPerInch,
                          Configuration configuration = Configuration::Own);

    // Face `faceIndex` of `fontFile` with characters `pixelHeight` pixels high (the em, internal
    // leading not included). Raises Exception when the face cannot be loaded at that height.
    LabelFont(const std::string& fontFile, int pixelHeight, int faceIndex = 0);

    LabelFont(LabelFont&&) noexcept;
    LabelFont& operator=(LabelFont&&) noexcept;
    ~LabelFont();

    int PixelHeight() const;
    const std::string& FontFile() const;
    int FaceIndex() const;
    // Rows from the text cell's top down to the baseline: where a vector writer puts the baseline
    // so its capitals stand where TextOut draws them.
    int Baseline() const;

    // The width of the text cell of `text`: the sum of its glyphs' advances.
    int TextWidth(std::string_view text) const;

    // Draws `text` (ASCII) in `colour` with the top-left corner of its text cell at (x, y), only
    // the glyph pixels painted, clipped at the raster's edges. The cell is TextWidth(text) wide and
    // PixelHeight() high; its top is the top of the capitals, so capitals start in row y. Capitals
    // and digits stay inside the cell; a few marks taller than the capitals (brackets, "|", the
    // lower-case ascenders and dots) may rise a pixel above it.
    void TextOut(Raster& picture, int x, int y, std::string_view text, Rgb colour = Black) const;

private:
    // A face whose capitals were rendered before (FaceCache.h): FreeType opens it only for
    // another character.
    LabelFont(const std::string& fontFile, int pixelHeight, int faceIndex, face_cache::Glyphs glyphs);
    void Take(const std::string& fontFile, int pixelHeight, int faceIndex, face_cache::Glyphs glyphs);
    // The glyphs to keep with the face.
    face_cache::Glyphs Kept() const;

    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace tessarin
