// SPDX-License-Identifier: MIT
#include "maze/MazeDescription.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tessarin {

// Turns "WxH" text into a range-checked maze shape, and a shape into the name messages show, using
// a preset's caption when the table lookup finds one.
std::optional<MazeShape> ParseMazeShape(std::string_view text) {
    const auto number = [](std::string_view digits, std::int32_t& value) {
        const char* const end = digits.data() + digits.size();
        const auto [stop, error] = std::from_chars(digits.data(), end, value);
        // from_chars stops at the first non-digit, so stop == end refuses trailing text: "41x31x5"
        // splits at its first x, and "31x5" fails as the height. A number too large for int32
        // fails through error.
        return !digits.empty() && digits.front() != '-' && digits.front() != '+' && stop == end &&
               error == std::errc{};
    };
    const std::string_view::size_type x = text.find('x');
    MazeShape shape;
    if (x == std::string_view::npos || !number(text.substr(0, x), shape.Width) ||
        !number(text.substr(x + 1), shape.Height) || !IsMazeShape(shape))
        return std::nullopt;
    return shape;
}

const SizePreset* PresetForShape(MazeShape shape) {
    const auto* row = std::find_if(SizePresets.begin(), SizePresets.end(),
                                   [shape](const SizePreset& preset) { return preset.Shape() == shape; });
    return row == SizePresets.end() ? nullptr : row;
}

std::string MazeShapeCaption(MazeShape shape) {
    // Preset captions give the picture's pixels, not cells: 63x61 becomes "512x512", which
    // ParseMazeShape refuses because 512 is even.
    if (const SizePreset* preset = PresetForShape(shape))
        return preset->Caption;
    return std::to_string(shape.Width) + "x" + std::to_string(shape.Height) + " cells";
}

} // namespace tessarin
