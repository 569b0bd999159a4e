// SPDX-License-Identifier: MIT
#include "BookOptions.h"

#include "ArgumentErrors.h"
#include "Difficulty.h"
#include "Levels.h"
#include "Messages.h"
#include "PageWords.h"
#include "formats/PngImage.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace tessarin::batch {

namespace {

// A length in millimetres from `lowest` to `highest`, decimals allowed.
CLI::Validator MillimetresBetween(double lowest, double highest) {
    // The bounds are captured by value because the option keeps this validator and runs it during
    // parsing, after this function has returned. CLI11 takes an empty string as acceptance and
    // other text as the error to report.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* const end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // Besides a parse error, this refuses text left over after the number, as in "15mm".
            // The range test is written as a negation so that "nan", which from_chars reads as a
            // double, fails it too: both of its comparisons are false.
            if (text.empty() || stop != end || error != std::errc{} ||
                !(value >= lowest && value <= highest)) {
                char range[2][32];
                std::snprintf(range[0], sizeof range[0], "%g", lowest);
                std::snprintf(range[1], sizeof range[1], "%g", highest);
                return Tr("expected millimetres from {1} to {2}, got \"{3}\"", {range[0], range[1], text});
            }
            return {};
        },
        "");
}

// A whole number from `lowest` to `highest` in plain decimal digits.
CLI::Validator WholeBetween(std::int64_t lowest, std::int64_t highest) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::int64_t value = 0;
            const char* const end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // The minus sign is tested by itself because from_chars accepts one for a signed type,
            // and "-0" would pass as 0 wherever `lowest` is 0. A number too large for 64 bits
            // fails through `error`.
            if (text.empty() || text.front() == '-' || stop != end || error != std::errc{} ||
                value < lowest || value > highest)
                return Tr("expected a whole number from {1} to {2}, got \"{3}\"",
                          {std::to_string(lowest), std::to_string(highest), text});
            text = std::to_string(value);
            return {};
        },
        "");
}

template <class Table> std::vector<std::string> NamesOf(const Table& table) {
    std::vector<std::string> names;
    for (const auto& row : table)
        names.emplace_back(row.Name);
    return names;
}

// Compares text, not pointers, since `name` is a std::string. An unknown name quietly gives the
// first row, so callers pass names that OneOf has checked or a field's default, and the table must
// not be empty.
template <class Table> const auto& RowNamed(const Table& table, const std::string& name) {
    for (const auto& row : table)
        if (name == row.Name)
            return row;
    return table.front();
}

// Tells an option the user typed from one left at its default, which the bound field alone cannot
// show. A name the parser does not know counts as not given instead of raising.
bool Given(const CLI::App& app, const char* name) {
    const CLI::Option* option = app.get_option_no_throw(name);
    return option != nullptr && option->count() > 0;
}

constexpr std::int64_t MostFirstPage = 1000000;

} // namespace

// Binds the options to this object's fields and keeps a pointer to the parser for ApplyLayout and
// ApplyLevels. The object must therefore stay in place until parsing is over, and the parser must
// outlive those two calls.
void BookOptions::AddTo(CLI::App& app) {
    FApp = &app;
    // get_option raises when the name is not registered, so --book, and likewise --answers,
    // --count, --difficulty and --method below, must be added to the parser before this call.
    CLI::Option* book = app.get_option("--book");
    app.add_option("--margins", FMargins,
                   "The margin of every side of the book's pages, 0 to 100 mm (default: 15)")
        ->type_name("MM")
        ->check(MillimetresBetween(0, 100))
        ->needs(book);
    app.add_option(
           "--gutter", FGutter,
           "Added to the inside margin of the book's pages for the binding, the left of odd pages and "
           "the right of even ones, 0 to 100 mm (default: 0)")
        ->type_name("MM")
        ->check(MillimetresBetween(0, 100))
        ->needs(book);
    app.add_option(
           "--bleed", FBleed,
           "Make each page of the book its paper (the trim size) and MM more on every side, with TrimBox "
           "and BleedBox, and no transparency group on a page where nothing is transparent, for print; "
           "0 to 25 mm (0: the boxes alone)")
        ->type_name("MM")
        ->check(MillimetresBetween(0, 25))
        ->needs(book);
    app.add_option("--first-page", FFirstPage,
                   "The number of the book's first page, for front matter before it: page numbers, the PDF's "
                   "page labels and the answers' \"Puzzle N, page P\" count from it (default: 1)")
        ->type_name("N")
        ->check(WholeBetween(1, MostFirstPage))
        ->needs(book);
    app.add_option(
           "--footer", FFooter,
           "What the footer of the book's pages gives: full (the page, the method and the seeds), page "
           "(the page alone) or none (default: full)")
        ->type_name("WHAT")
        ->check(OneOf(NamesOf(Footers)))
        ->needs(book);
    app.add_flag("--answers-on-right", FAnswersOnRight,
                 "Start the book's answers on a right-hand (odd) page, after a blank page where needed")
        ->needs(book)
        ->needs(app.get_option("--answers"));
    // The list is not checked here: ApplyLevels parses it once the grid is settled. It excludes
    // the three options whose values the parts bring themselves, which also means that a run has
    // either --levels or --difficulty, not both.
    app.add_option("--levels", FLevels,
                   "Make the mazes in parts, in this order, each at its level by the rules of --difficulty: "
                   "easy:N,medium:N,hard:N, in any order and counts; their total replaces --count")
        ->type_name("LIST")
        ->excludes(app.get_option("--count"))
        ->excludes(app.get_option("--difficulty"))
        ->excludes(app.get_option("--method"));
    // Its need for --levels or --difficulty is an either-or across two options, so ApplyLayout
    // tests it after parsing instead of a needs() here.
    app.add_option(
           "--show-level", FShowLevel,
           "Print each puzzle's level (from --levels or --difficulty) beside its number in the book: as "
           "its word or as one to three stars; the manifest gives it in a level column")
        ->type_name("word|stars")
        ->check(OneOf(NamesOf(LevelMarkStyles)))
        ->needs(book);
    app.add_option(
           "--labels", FLabels,
           "START and GOAL in the book for worksheets: as words that grow with the passages (never below "
           "9 points, never taller than a passage), as arrows into the entrance and out of the exit, or "
           "both")
        ->type_name("STYLE")
        ->check(OneOf(NamesOf(LabelStyles)))
        ->needs(book);
    app.add_option("--language", FLanguage,
                   "The language of the book's page words, as its catalog is named (en, ja); default: the "
                   "user's locale, as the messages")
        ->type_name("LL")
        ->needs(book);
    // Unlike the rest of the group this has no tie to --book, since it concerns the mazes' own
    // files. ApplyLayout refuses it for other formats and for a book alone.
    app.add_option(
           "--ppi", FPixelsPerInch,
           "Draw PNG files for N pixels an inch, 96 to 1200: the same picture, as many inches wide, its "
           "pHYs chunk saying so (default: 96)")
        ->type_name("N")
        ->check(WholeBetween(FewestPixelsPerInch, MostPixelsPerInch));
}

std::string BookOptions::ApplyLayout(BatchOptions& options) const {
    BookLayout& book = options.Book;
    // Lengths are typed in millimetres but the layout counts in PDF points, 72 to the inch: the
    // default margin of 15 mm becomes about 42.5 points.
    book.Margin = FMargins * PointsPerMillimetre;
    book.Gutter = FGutter * PointsPerMillimetre;
    // Set only when typed, because --bleed 0 asks for the page boxes alone and must stay distinct
    // from no bleed at all.
    if (Given(*FApp, "--bleed"))
        book.Bleed = FBleed * PointsPerMillimetre;
    book.FirstPage = FFirstPage;
    book.Footer = RowNamed(Footers, FFooter).Is;
    book.AnswersOnRight = FAnswersOnRight;
    // An empty text means the option was not given; the layout then keeps its own default for the
    // labels, and for the level marks below.
    if (!FLabels.empty())
        book.Labels = RowNamed(LabelStyles, FLabels).Is;
    if (!FShowLevel.empty())
        book.Levels = RowNamed(LevelMarkStyles, FShowLevel).Is;
    book.Walls = options.Walls;
    options.PixelsPerInch = FPixelsPerInch;
    // Asks whether the option was typed, not whether its value differs from the default, so --ppi
    // 96 with a JPEG run is refused as well.
    if (Given(*FApp, "--ppi") && options.Format != MazeFormat::Png)
        return Tr("--ppi is for png files");
    if (Given(*FApp, "--ppi") && !options.SingleFiles)
        return Tr("--ppi is for png files; a book alone writes none");
    if (!FShowLevel.empty() && FLevels.empty() && !Given(*FApp, "--difficulty"))
        return Tr("--show-level needs --levels or --difficulty");
    // The words are looked up for a book alone. A --language without a catalog raises here, which
    // ReadCommandLine reports as a usage error.
    if (!options.BookPath.empty() || Given(*FApp, "--book"))
        book.Words = BookPageWords(FLanguage);
    return {};
}

std::string BookOptions::ApplyLevels(BatchOptions& options) const {
    // The name has passed the option's check, so the lookup is dereferenced directly. Difficulty
    // values count from 0 while Level keeps 0 for "none", hence the 1 added: easy becomes 1 and
    // hard 3.
    if (Given(*FApp, "--difficulty"))
        options.Level =
            static_cast<int>(*DifficultyNamed(FApp->get_option("--difficulty")->as<std::string>())) + 1;
    if (FLevels.empty())
        return {};
    const std::optional<std::vector<LevelCount>> levels =
        ParseLevels(FLevels, std::numeric_limits<std::uint64_t>::max());
    if (!levels)
        return Tr(
            "--levels: expected easy:N,medium:N,hard:N (any of them, in any order, N from 1), got \"{1}\"",
            {FLevels});
    // The total is rebuilt from the parts, replacing the default Count of 1: easy:10,hard:5 gives
    // a part of level 1 with 10 mazes, a part of level 3 with 5, and a Count of 15.
    options.Levels.clear();
    options.Count = 0;
    for (const LevelCount& level : *levels) {
        // ApplyDifficulty works on a fresh copy, so the method and range of one part do not leak
        // into the next or into the run. The copy carries the run's grid and the user's own
        // solution range into the calculation.
        BatchOptions part = options;
        ApplyDifficulty(level.Level, part);
        options.Levels.push_back({static_cast<int>(level.Level) + 1, part.Method, part.MinSolution,
                                  part.MaxSolution, level.Count});
        options.Count += level.Count;
    }
    return {};
}

// --difficulty by itself does not add the level column; it takes --levels or --show-level.
bool BookOptions::ManifestLevels() const {
    return !FLevels.empty() || !FShowLevel.empty();
}

std::string BookOptions::NarrowPassageWarning(const BatchOptions& options) {
    if (options.BookPath.empty())
        return {};
    // The grid and its size are held in the run's options, so they are put into a copy of the
    // layout before measuring. The caller's layout stays untouched.
    BookLayout layout = options.Book;
    layout.Shape = options.Shape;
    layout.Walls = options.Walls;
    layout.Grid = options.Grid;
    layout.Rooms = options.Rooms;
    const double width = MazeBook::PassageWidth(layout);
    if (width >= NarrowestPassage)
        return {};
    char measured[32], narrowest[32];
    std::snprintf(measured, sizeof measured, "%.1f", width);
    std::snprintf(narrowest, sizeof narrowest, "%g", NarrowestPassage);
    if (options.Grid != GridKind::Square) {
        // The square grid's size is given in cells and the other grids' in rooms, hence two
        // searches. They are the ones --corridor uses itself, and when they find nothing the
        // warning leaves out the advice.
        if (!MazeBook::RoomsForCorridor(layout, options.Grid, NarrowestPassage))
            return Tr("warning: the book's passages are {1} mm wide, narrower than a pencil's line ({2} mm)",
                      {measured, narrowest});
        return Tr("warning: the book's passages are {1} mm wide, narrower than a pencil's line ({2} mm); "
                  "--corridor {2} makes them fit",
                  {measured, narrowest});
    }
    // Here the search also gives the block grid it found, so the message can name its size beside
    // the --corridor value.
    const std::optional<MazeShape> fits = MazeBook::ShapeForCorridor(layout, options.Walls, NarrowestPassage);
    if (!fits)
        return Tr("warning: the book's passages are {1} mm wide, narrower than a pencil's line ({2} mm)",
                  {measured, narrowest});
    return Tr("warning: the book's passages are {1} mm wide, narrower than a pencil's line ({2} mm); "
              "--corridor {2} gives {3}x{4} cells whose passages fit",
              {measured, narrowest, std::to_string(fits->Width), std::to_string(fits->Height)});
}

} // namespace tessarin::batch
