// SPDX-License-Identifier: MIT
// Paper for the printed formats (the puzzle book, a single PDF on paper): its size in points,
// the names --paper takes, and the margins every page keeps.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessarin {

struct PaperSize {
    double Width = 0; // points
    double Height = 0;

    PaperSize Landscape() const { return Width < Height ? PaperSize{Height, Width} : *this; }
};

inline constexpr PaperSize A4Paper{595.2756, 841.8898};

// The papers --paper takes by name, portrait.
struct NamedPaper {
    const char* Name;
    PaperSize Size;
};

inline constexpr std::array<NamedPaper, 4> NamedPapers{{
    {"a4", A4Paper},
    {"a5", {419.5276, 595.2756}},
    {"letter", {612, 792}},
    {"legal", {612, 1008}},
}};

// The paper `name` stands for, portrait: "a4", "a5", "letter", "legal" in any case, or
// "WxHmm" ("210x297mm") or "WxHin" ("6x9in", "8.5x11in"), decimals allowed, of 50 to 2000 mm a
// side; nullopt for any other text.
std::optional<PaperSize> PaperNamed(std::string_view name);

// The margins of every page: 15 mm.
inline constexpr double PageMargin = 15 / 25.4 * 72;

// One millimetre in points.
inline constexpr double PointsPerMillimetre = 72 / 25.4;

} // namespace tessarin
