// SPDX-License-Identifier: MIT
// The label face fontconfig chose, kept in the user's cache directory with everything the choice
// depended on (the query, the environment that steers it, the state of each file it read and of
// fontconfig's own), so a later run takes the same face without loading fontconfig's
// configuration; and with it the glyphs FreeType rendered when the face was made, with the state
// of FreeType's file, so that run renders nothing either and loads neither library. An entry is
// used only while all of that is as recorded; without a cache nothing fails.
// doc/design.md ("The label face and its cache") has the whole key and the places.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::face_cache {

// One glyph as the labels draw it, from FreeType's monochrome bitmap: Left places its mask in
// columns right of the pen, Top in rows below the text cell's top.
struct Glyph {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Advance = 0;
    std::vector<std::uint8_t> Ink; // Width x Height, row-major, 1 where the glyph is black

    bool operator==(const Glyph&) const = default;
};

// The glyphs rendered when a face is made: the capitals, the face's missing glyph, and the row of
// the baseline the capitals give.
struct Glyphs {
    int Baseline = 0;
    std::array<Glyph, 'Z' - 'A' + 1> Capitals;
    Glyph Missing;

    bool operator==(const Glyphs&) const = default;
};

struct Face {
    std::string File;
    int Index = 0;
    // The glyphs, when kept with the face (Read), or to be kept (Write).
    std::optional<Glyphs> Rendered;
};

// The face kept for the query, when every dependency is as it was when it was kept.
std::optional<Face> Read(const std::string& family, int pixelHeight);

// Keeps `face` for the query with the state of `dependencies` (the paths the lookup read) now,
// and of the face's file, the user's configuration places and the files of FreeType and
// fontconfig (system::LibraryFiles). Never raises: a cache that cannot be
// written is left alone. The entry is written to a temporary and renamed, so a run reading at the
// same time sees the old entry or the new one (the safe writer's temporary and rename).
void Write(const std::string& family, int pixelHeight, const Face& face,
           std::vector<std::string> dependencies);

} // namespace tessarin::face_cache
