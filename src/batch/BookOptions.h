// SPDX-License-Identifier: MIT
// The options of books for print and for worksheets, and of files at print resolution: margins,
// gutter and bleed, page numbers and footers, the answers on a right-hand page, levels, labels,
// the page words' language, PNG resolution and SVG titles. Added to the command's parser as one
// group, after the options they work with (--book, --count, --method, --difficulty, --format,
// --answers), and applied to the run's options once it has parsed.
#pragma once

#include "BatchRun.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessarin::batch {

// The names --footer, --labels and --show-level take, in their tables' order.
template <class Value> struct NamedValue {
    const char* Name;
    Value Is;
};
inline constexpr std::array<NamedValue<BookFooter>, 3> Footers{{
    {"full", BookFooter::Full},
    {"page", BookFooter::Page},
    {"none", BookFooter::None},
}};
inline constexpr std::array<NamedValue<BookLabels>, 3> LabelStyles{{
    {"words", BookLabels::Words},
    {"arrows", BookLabels::Arrows},
    {"both", BookLabels::Both},
}};
inline constexpr std::array<NamedValue<LevelMarks>, 2> LevelMarkStyles{{
    {"word", LevelMarks::Words},
    {"stars", LevelMarks::Stars},
}};

class BookOptions {
public:
    // Adds the group's options to `app`, which has --book, --count, --method, --difficulty,
    // --min-solution, --max-solution, --format, --answers and --title already.
    void AddTo(CLI::App& app);

    // Puts the parsed values of the layout into `options` (its Format, Walls and Book already
    // set), and the page words in the user's language or --language's: before the grid is chosen
    // for --corridor, which the margins and labels change. Returns a usage error's text, or empty.
    // Raises Exception when --language names a language without a catalog.
    std::string ApplyLayout(BatchOptions& options) const;

    // Puts --levels into `options` once its Shape is final (each level's range is its grid's),
    // and the level of a --difficulty run. Returns a usage error's text, or empty.
    std::string ApplyLevels(BatchOptions& options) const;

    // Whether the manifest gives each maze's level.
    bool ManifestLevels() const;

    // The warning for a book whose passages are narrower than a pencil's line, with the
    // --corridor that would fit; empty when they are wide enough or there is no book.
    static std::string NarrowPassageWarning(const BatchOptions& options);

private:
    CLI::App* FApp = nullptr;
    double FMargins = 15, FGutter = 0, FBleed = 0;
    std::int64_t FFirstPage = 1;
    std::string FFooter = "full", FLabels, FShowLevel, FLevels, FLanguage, FDifficulty;
    bool FAnswersOnRight = false;
    int FPixelsPerInch = 96;
};

} // namespace tessarin::batch
