// SPDX-License-Identifier: MIT
// The file formats a maze can be written in: one row each, with the name the command line uses,
// the file name's extension and whether its writer needs the picture's pixels.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tessarin {

enum class MazeFormat { Jpeg, Png, Svg, Pdf };

struct MazeFormatRow {
    MazeFormat Format;
    const char* Name;      // "jpeg", as --format takes it
    const char* Extension; // ".jpg"
    bool NeedsPicture;     // false: the writer reads the grid (vector formats)
};

inline constexpr std::array<MazeFormatRow, 4> MazeFormats{{
    {MazeFormat::Jpeg, "jpeg", ".jpg", true},
    {MazeFormat::Png, "png", ".png", true},
    {MazeFormat::Svg, "svg", ".svg", false},
    {MazeFormat::Pdf, "pdf", ".pdf", false},
}};

constexpr const MazeFormatRow& FormatRow(MazeFormat format) {
    return MazeFormats[static_cast<int>(format)];
}

// The row named `name` ("png"), or nullptr.
const MazeFormatRow* FormatNamed(std::string_view name);

// `fileName` with its extension (from its last dot) replaced by the format's: maze0101.jpg → maze0101.png.
std::string WithExtension(const std::string& fileName, MazeFormat format);

} // namespace tessarin
