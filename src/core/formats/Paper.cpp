// SPDX-License-Identifier: MIT
#include "formats/Paper.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace tessarin {

namespace {

// A length in millimetres in plain digits with at most one decimal point ("210", "215.9").
std::optional<double> Millimetres(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }) ||
        std::count(text.begin(), text.end(), '.') > 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 50 || value > 2000)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<PaperSize> PaperNamed(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NamedPaper& paper : NamedPapers)
        if (lower == paper.Name)
            return paper.Size;
    const std::string_view text = lower;
    if (text.size() < 2 || text.substr(text.size() - 2) != "mm")
        return std::nullopt;
    const std::string_view sides = text.substr(0, text.size() - 2);
    const std::size_t cross = sides.find('x');
    if (cross == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> width = Millimetres(sides.substr(0, cross));
    const std::optional<double> height = Millimetres(sides.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return PaperSize{*width * PointsPerMillimetre, *height * PointsPerMillimetre};
}

} // namespace tessarin
