// SPDX-License-Identifier: MIT
#include "formats/MazeFormat.h"

#include <algorithm>

namespace tessarin {

// Both functions here read the MazeFormats table; names match exactly, case included, so "PNG"
// finds no row.
const MazeFormatRow* FormatNamed(std::string_view name) {
    const auto* row = std::find_if(MazeFormats.begin(), MazeFormats.end(),
                                   [name](const MazeFormatRow& format) { return format.Name == name; });
    return row == MazeFormats.end() ? nullptr : row;
}

std::string WithExtension(const std::string& fileName, MazeFormat format) {
    const std::string::size_type dot = fileName.rfind('.');
    // Without a dot the whole name is kept and the extension appended: "maze" becomes "maze.png".
    return fileName.substr(0, dot == std::string::npos ? fileName.size() : dot) + FormatRow(format).Extension;
}

} // namespace tessarin
