// SPDX-License-Identifier: MIT
#include "formats/Paper.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace tessarin {

namespace {

// A number in plain digits with at most one decimal point ("210", "215.9").
std::optional<double> PlainNumber(std::string_view text) {
    // from_chars alone would also take a minus sign, an exponent, "inf" or "nan", so the
    // characters are checked first; ".5" and "5." are refused too.
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }) ||
        std::count(text.begin(), text.end(), '.') > 1)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still fail here: a number too large for a double comes back as an error.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The sides' units: a side's length in millimetres is its number times Millimetres.
struct PaperUnit {
    std::string_view Suffix;
    // The value 1 also tells PaperNamed that the sides are in millimetres.
    double Millimetres;
};
constexpr std::array<PaperUnit, 2> PaperUnits{{{"mm", 1}, {"in", 25.4}}};

} // namespace

std::optional<PaperSize> PaperNamed(std::string_view name) {
    std::string lower(name);
    // Lower case throughout, so "A4" meets the table's "a4" and "8.5X11IN" has the 'x' and the
    // suffix looked for below.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NamedPaper& paper : NamedPapers)
        if (lower == paper.Name)
            return paper.Size;
    const std::string_view text = lower;
    for (const PaperUnit& unit : PaperUnits) {
        // Text without a unit, such as "210x297", passes over both entries and ends at the last
        // nullopt.
        if (text.size() < unit.Suffix.size() || text.substr(text.size() - unit.Suffix.size()) != unit.Suffix)
            continue;
        const std::string_view sides = text.substr(0, text.size() - unit.Suffix.size());
        // The first 'x' divides the sides; a second one stays in the height, as "9x2" from
        // "6x9x2in", and PlainNumber refuses it.
        const std::size_t cross = sides.find('x');
        if (cross == std::string_view::npos)
            return std::nullopt;
        const std::optional<double> width = PlainNumber(sides.substr(0, cross));
        const std::optional<double> height = PlainNumber(sides.substr(cross + 1));
        if (!width || !height)
            return std::nullopt;
        // The limits are in millimetres for either unit: 2in is 50.8 and passes, 1.9in is 48.26
        // and does not.
        const double across = *width * unit.Millimetres, down = *height * unit.Millimetres;
        if (across < 50 || across > 2000 || down < 50 || down > 2000)
            return std::nullopt;
        // Inches straight to points, so 8.5x11in is letter's 612 x 792 exactly.
        return unit.Millimetres == 1 ? PaperSize{across * PointsPerMillimetre, down * PointsPerMillimetre}
                                     : PaperSize{*width * 72, *height * 72};
    }
    return std::nullopt;
}

} // namespace tessarin
