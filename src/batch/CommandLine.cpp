// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "ArgumentErrors.h"
#include "BookOptions.h"
#include "Difficulty.h"
#include "HelpFormatter.h"
#include "Messages.h"
#include "Version.h"
#include "formats/MazeBook.h"
#include "formats/MazeFormat.h"
#include "formats/PageFaces.h"
#include "formats/Paper.h"
#include "formats/ShapePictures.h"
#include "maze/MazeDescription.h"
#include "maze/MazeGrid.h"
#include "maze/WallStyle.h"
#include "maze/cells/CellEnds.h"
#include "maze/cells/CellMethods.h"
#include "maze/cells/CellShapes.h"
#include "maze/methods/MazeMethod.h"
#include "maze/methods/MethodChoice.h"
#include "system/Processors.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>

namespace tessarin::batch {

namespace {

// Accepts only plain decimal digits for a value from `lowest` to `highest` and hands the number
// on in its shortest form (CLI11 would otherwise read "010" as octal, "0x10" as hex and "-1" as
// the largest unsigned number).
CLI::Validator DecimalBetween(std::uint64_t lowest, std::uint64_t highest) {
    // from_chars takes no minus sign for an unsigned type and reports overflow as an error, so
    // "-1" and 18446744073709551616, one above the largest 64-bit value, are refused instead of
    // wrapping round.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* const end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || stop != end || error != std::errc{} || value < lowest || value > highest)
                return Tr("expected a whole number from {1} to {2}, got \"{3}\"",
                          {std::to_string(lowest), std::to_string(highest), text});
            // This rewrite, "010" to "10", reaches the option only when the validator is added
            // with transform(); CLI11 runs a validator added with check() on a copy of the text.
            text = std::to_string(value);
            return {};
        },
        "");
}

// "WxH": W and H odd, from FewestCells to MostCells, in plain decimal digits.
CLI::Validator CellsValidator() {
    // Tests the text and leaves it as it is. ReadCommandLine parses it again after parsing and can
    // then dereference the result without another test; the method and paper validators below work
    // the same way.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!ParseMazeShape(text))
                return Tr("expected WxH with W and H odd, from {1} to {2}, got \"{3}\"",
                          {std::to_string(FewestCells), std::to_string(MostCells), text});
            return {};
        },
        "");
}

// A method's name, or growing-tree:N with N from 0 to 100.
CLI::Validator MethodValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!ParseMethodChoice(text))
                return Tr("expected a method's name or growing-tree:N (N from 0 to 100), got \"{1}\"",
                          {text});
            return {};
        },
        "");
}

// A paper name as PaperNamed takes it.
CLI::Validator PaperValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!PaperNamed(text))
                return Tr(
                    "expected a4, a5, letter, legal, WxHmm or WxHin (50 to 2000 mm a side), got \"{1}\"",
                    {text});
            return {};
        },
        "");
}

// A width in millimetres: a number from 1 to 50, decimals allowed.
CLI::Validator MillimetresValidator(double& value) {
    // The number is written straight into the caller's variable, which is held by reference and so
    // must live until parsing is done. The negated range test refuses "nan", which from_chars
    // would read as a number.
    return CLI::Validator(
        [&value](std::string& text) -> std::string {
            const char* const end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || stop != end || error != std::errc{} || !(value >= 1 && value <= 50))
                return Tr("expected millimetres from 1 to 50, got \"{1}\"", {text});
            return {};
        },
        "");
}

// One job a processor this process may use (taskset and cpusets honoured), within --jobs' range.
unsigned DefaultJobs() {
    // The cap repeats the upper end of --jobs because a default does not pass through that
    // option's validator: with 2000 usable processors the default is still 1024. The two limits
    // must be changed together.
    return std::min(UsableProcessors(), 1024u);
}

// The first character of `text` no installed face has, named for a message; empty when none, and
// for a text that is not UTF-8, which the book refuses in its own words.
std::string UncoveredCharacter(PageFaces& faces, const std::string& text) {
    if (!IsUtf8(text))
        return {};
    const std::optional<char32_t> character = faces.Uncovered(text);
    return character ? CharacterName(*character) : std::string();
}

// "a, b or c": each name with its note in brackets, if it has one.
std::string ChoiceList(const std::vector<std::pair<std::string, std::string>>& choices) {
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const auto& [name, note] = choices[i];
        // The separator goes before a name: nothing before the first, " or " before the last, a
        // comma otherwise. One choice gives "a", two give "a or b", three give "a, b or c".
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + name;
        if (!note.empty())
            list += " (" + note + ")";
    }
    return list;
}

// The rows' names and notes, as ChoiceList takes them.
template <class Table, class Note>
std::vector<std::pair<std::string, std::string>> Choices(const Table& table, Note note) {
    // `note` is called with the whole row, so each caller decides what stands in the brackets;
    // returning an empty text leaves them out.
    std::vector<std::pair<std::string, std::string>> choices;
    for (const auto& row : table)
        choices.emplace_back(row.Name, note(row));
    return choices;
}

template <class Table> std::vector<std::string> Names(const Table& table) {
    std::vector<std::string> names;
    for (const auto& row : table)
        names.emplace_back(row.Name);
    return names;
}

// The sides keep the order of the presets, whose first one is the default in ReadCommandLine.
std::vector<int> Sides() {
    std::vector<int> sides;
    for (const SizePreset& preset : SizePresets)
        sides.push_back(preset.Side);
    return sides;
}

// Argument errors as other tools give them: the problem, a hint, exit code 2.
CommandExit UsageError(const std::string& message) {
    // The three fields are the exit code, the text for standard output and the text for standard
    // error, so a usage error prints nothing on standard output.
    return {2,
            {},
            std::string(ProgramName) + ": " + message + '\n' +
                Tr("Try '{1} --help' for more information.", {ProgramName}) + '\n'};
}

// Exit code 1 marks a failure met while carrying out a well-formed request, such as trouble with
// the book's faces, as against 2 for wrong arguments.
CommandExit Failure(const Exception& error) {
    return {1, {}, FailureText(error)};
}

// The block grid whose picture is about that of a grid of cells: the size BatchOptions::Shape
// stands for on such a grid.
MazeShape BlockShapeOf(const CellGrid& grid) {
    // Brings a count to an odd number by taking one off an even one, 64 to 63, and then into the
    // range of the block grid. Results below the range, negative ones included, end at
    // FewestCells.
    const auto odd = [](std::int32_t cells) {
        return std::clamp(cells % 2 == 1 ? cells : cells - 1, FewestCells, MostCells);
    };
    // Inverts the picture size of the block grid, 8(W + 1) by 8(H + 3) pixels: a picture of 512 by
    // 512 gives 63 by 61 cells.
    return {odd(grid.PictureWidth() / 8 - 1), odd(grid.PictureHeight() / 8 - 3)};
}

} // namespace

// Gives one line, "program: message: reason", leaving out the last colon and reason when the error
// has none.
std::string FailureText(const Exception& error) {
    const std::string reason = SaidReason(error);
    return std::string(ProgramName) + ": " + SaidMessage(error) + (reason.empty() ? "" : ": " + reason) +
           '\n';
}

// The names come from the tables that ReadCommandLine checks its options against, so a new row
// shows up in both. Forms with a free part, such as growing-tree:N or a paper given as WxHmm, are
// accepted there but not listed here.
std::vector<NamedChoices> OptionChoices() {
    std::vector<std::string> sides;
    for (const int side : Sides())
        sides.push_back(std::to_string(side));
    return {
        {"--size", sides},
        {"--grid", Names(GridKinds)},
        {"--format", Names(MazeFormats)},
        {"--method", Names(MazeMethods)},
        {"--difficulty", Names(Difficulties)},
        {"--paper", Names(NamedPapers)},
        {"--walls", Names(WallStyles)},
        {"--footer", Names(Footers)},
        {"--labels", Names(LabelStyles)},
        {"--show-level", Names(LevelMarkStyles)},
        {"--ends", Names(EndsRules)},
    };
}

// Registers the options on local variables, parses, and then turns the texts into checked values
// in an order that matters: grid and rooms, difficulty, page layout, the grid for --corridor,
// levels, and last the mask on the final grid. An early return carries a CommandExit with its
// message; the options themselves are handed on at the very end.
std::variant<CommandOptions, CommandExit> ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandOptions command;
    BatchOptions& options = command.Run;
    // Set before the options are registered, because an option that is left out keeps whatever its
    // variable holds.
    options.Jobs = DefaultJobs();
    int side = SizePresets.front().Side;

    CLI::App app{"Makes maze pictures and saves them as JPEG, PNG, SVG or PDF files (or JSON descriptions) "
                 "named maze + "
                 "MMDDhhmmss, "
                 "with answer keys if asked, and lays them out in PDF puzzle books.",
                 ProgramName};
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_version_flag("--version", std::string(ProgramName) + " " + Version);
    std::vector<std::pair<std::string, std::string>> sideChoices;
    std::vector<std::string> sideNames;
    for (const int choice : Sides()) {
        sideChoices.emplace_back(std::to_string(choice), "");
        sideNames.push_back(std::to_string(choice));
    }
    // CLI11 runs a transform before the checks, so "0512" has become "512" by the time it is
    // compared with the preset sides. The pointer is kept so that the options that replace --size
    // can exclude it.
    CLI::Option* sizeOption = app.add_option("--size", side,
                                             "Picture side in pixels: " + ChoiceList(sideChoices) +
                                                 " (default: " + std::to_string(side) + ")")
                                  ->type_name("SIDE")
                                  ->transform(DecimalBetween(0, std::numeric_limits<std::int32_t>::max()))
                                  ->check(OneOf(sideNames));
    std::string cells;
    CLI::Option* cellsOption =
        app.add_option(
               "--cells", cells,
               "Grid of W x H cells instead of --size, both odd, 5 to 4001; the picture is 8(W + 1) x "
               "8(H + 3) pixels (--size S is --cells (S/8 - 1)x(S/8 - 3))")
            ->type_name("WxH")
            ->check(CellsValidator())
            ->excludes(sizeOption);
    // The default's name is looked up from the value in BatchOptions, as for the format, method
    // and walls below, so the help text and the parsed default follow a change made there.
    std::string gridName = KindRow(options.Grid).Name;
    app.add_option(
           "--grid", gridName,
           "The grid of cells: " + ChoiceList(Choices(GridKinds, [](const GridKindRow&) { return ""; })) +
               "; hexagons, triangles and a circle of rings take the general methods and thin walls "
               "(default: " +
               gridName + ")")
        ->type_name("GRID")
        ->check(OneOf(Names(GridKinds)));
    // No validator is attached, because the valid form depends on --grid, which may come later on
    // the command line: N rings on the polar grid, WxH elsewhere. The text is parsed once the grid
    // is known.
    std::string roomsText;
    CLI::Option* roomsOption =
        app.add_option(
               "--rooms", roomsText,
               "Rooms across and down, 2 to 2000 each, instead of --size (on the polar grid N rings, the "
               "centre cell the first, 2 to 1000; on the square grid --rooms WxH is --cells "
               "(2W+1)x(2H+1))")
            ->type_name("WxH|N")
            ->excludes(sizeOption)
            ->excludes(cellsOption);
    std::string shapeName;
    std::string shapeNames;
    for (const std::string& name : Names(BuiltInShapes))
        shapeNames += name + ", ";
    // The name is not checked during parsing: it may be a built-in shape or a picture file, and it
    // can only be fitted once the grid's final size is known, at the end of this function.
    CLI::Option* shapeOption =
        app.add_option(
               "--shape", shapeName,
               "The mazes in a shape: " + shapeNames +
                   "or a PNG picture, whose dark pixels (below half luminance, transparent ones light) "
                   "are inside; the cells whose middles lie inside, the shape fitted into the grid with "
                   "its proportions kept, and parts that do not touch joined by bridges of cells (not on "
                   "the polar grid, which is its own circle)")
            ->type_name("SHAPE|FILE.png");
    std::string shapeText;
    CLI::Option* shapeTextOption =
        app.add_option("--shape-text", shapeText,
                       "The mazes in the shape of TEXT's letters (UTF-8, one line: a child's name) in the "
                       "book's face, bold, the letters joined by bridges")
            ->type_name("TEXT")
            ->excludes(shapeOption);
    app.add_option("--loops", options.LoopsPercent,
                   "Open PERCENT of the dead ends, 0 to 100, into a neighbour once the maze is made, as the "
                   "braid does, so that the maze has loops and a hand on the wall no longer leads "
                   "through; the answer key shows a shortest way (default: 0, perfect mazes)")
        ->type_name("PERCENT")
        ->transform(DecimalBetween(0, 100));
    // Stays empty unless the option is given. The help names a default that depends on the grid,
    // so options.Ends is then left unset instead of being given a fixed rule here.
    std::string ends;
    const CLI::Option* endsOption =
        app.add_option("--ends", ends,
                       "Where START and GOAL are: corners (the top left and the bottom right of the outline; "
                       "the default but on the polar grid), longest (the two cells of the outline furthest "
                       "apart along the passages), random (two cells of the outline drawn from the seed, at "
                       "least half the longest apart) or centre (GOAL at the cell nearest the middle, marked "
                       "there; the polar grid's default)")
            ->type_name("RULE")
            ->check(OneOf(Names(EndsRules)));
    std::string format = FormatRow(options.Format).Name;
    app.add_option("--format", format,
                   "File format of the mazes and their answer keys: " +
                       ChoiceList(Choices(MazeFormats, [](const MazeFormatRow& row) { return row.Note; })) +
                       " (default: " + format + ")")
        ->type_name("FORMAT")
        ->transform(OneOf(Names(MazeFormats), true));
    app.add_option("--count", options.Count, "Number of mazes (default: 1)")
        ->type_name("N")
        ->transform(DecimalBetween(1, std::numeric_limits<std::uint64_t>::max()));
    app.add_option("--jobs", options.Jobs,
                   "Mazes made at the same time, 1 to 1024 (default: the number of cores)")
        ->type_name("N")
        ->transform(DecimalBetween(1, 1024));
    // Kept for its count: a typed --seed 0 and a missing --seed both leave options.Seed at 0, and
    // SeedGiven tells the caller which it was.
    const CLI::Option* seedOption =
        app.add_option(
               "--seed", options.Seed,
               "Run seed: the i-th maze drawn (from 0) has seed + i as its own seed, so the same options "
               "give the same files, and --seed S --count 1 makes the maze of seed S again (default: "
               "drawn from the system's entropy)")
            ->type_name("N")
            ->transform(DecimalBetween(0, std::numeric_limits<std::uint64_t>::max()));
    std::string method = MethodRow(options.Method).Name;
    std::string methodNames;
    for (const std::string& name : Names(MazeMethods))
        methodNames += (methodNames.empty() ? "" : ", ") + name;
    // Checked but not rewritten, so the share in growing-tree:N stays in the text until
    // ParseMethodChoice splits it into a method and a share.
    CLI::Option* methodOption =
        app.add_option("--method", method,
                       "How the mazes are made: " + methodNames +
                           "; growing-tree:N takes the newest room N per cent of the steps, 0 to 100 "
                           "(growing-tree is growing-tree:50); the same seed, grid and method make the same "
                           "maze (default: " +
                           method + ", as the window makes them; on the other grids " +
                           MethodRow(MazeMethod::Backtracker).Name + ", and only " + CellMethodNames() +
                           " work there)")
            ->type_name("NAME")
            ->check(MethodValidator());
    std::string difficulty;
    const CLI::Option* difficultyOption =
        app.add_option(
               "--difficulty", difficulty,
               "Pick the method and keep the mazes by their difficulty score (the solution's share of "
               "the rooms, the decisions on it and the deepest false branch, measured on the run's "
               "own grid and shape): " +
                   ChoiceList(Choices(Difficulties,
                                      [](const DifficultyRow& row) {
                                          return std::string(MethodRow(row.Method).Name) + ", " + row.Note;
                                      })) +
                   "; --min-solution and --max-solution narrow it further")
            ->type_name("LEVEL")
            ->check(OneOf(Names(Difficulties)))
            ->excludes(methodOption);
    app.add_flag(
        "--answers", options.Answers,
        "Also write each maze's answer key, its path shaded grey, named like the maze with "
        "\"-answer\" before the extension (\".jpg\"); with --format json none, as the solution is in the "
        "description");
    // Read into a local text first, because ManifestPath being set at all means that a manifest is
    // wanted. It is copied over only when the option was given.
    std::string manifestPath;
    const CLI::Option* manifestOption =
        app.add_option(
               "--manifest", manifestPath,
               "Write a CSV row for every maze as its files are written: maze file, answer file, size, "
               "seed, solution length, dead ends, junctions, width, height, page, answer page, method, "
               "dead-end share, solution share (per cent of the rooms), decisions on the solution, loops "
               "(walls opened), perfect (yes or no), score (the difficulty score) and the deepest false "
               "branch (rooms); \"-\" prints it on standard output, and the paths are then not listed")
            ->type_name("FILE")
            ->check(NonEmptyName());
    // The validator works on unsigned numbers but the bounds of the range are signed. This limit
    // keeps an accepted text within what a signed 64-bit field can hold.
    constexpr std::uint64_t longestRange = std::numeric_limits<std::int64_t>::max();
    app.add_option("--min-solution", options.MinSolution,
                   "Keep only mazes whose solution has at least N cells, the entrance and exit included; "
                   "others are drawn in their place")
        ->type_name("N")
        ->transform(DecimalBetween(0, longestRange));
    app.add_option("--max-solution", options.MaxSolution,
                   "Keep only mazes whose solution has at most N cells")
        ->type_name("N")
        ->transform(DecimalBetween(0, longestRange));
    CLI::Option* bookOption =
        app.add_option(
               "--book", options.BookPath,
               "Also lay out every maze on the pages of one PDF, the puzzle book (with --answers, the answer "
               "pages follow all the puzzles); without DIR no other file is written")
            ->type_name("FILE.pdf")
            ->check(NonEmptyName());
    std::string paper = NamedPapers.front().Name;
    std::string paperNames;
    for (const std::string& name : Names(NamedPapers))
        paperNames += name + ", ";
    // Each name was added with ", " after it, so the last two characters are cut off before the
    // list goes into the help text.
    const CLI::Option* paperOption =
        app.add_option("--paper", paper,
                       "The book's paper, or a PDF maze's (centred within 15 mm margins): " +
                           paperNames.substr(0, paperNames.size() - 2) +
                           ", WxHmm or WxHin (6x9in, 8.5x11in), in any case (default: " + paper + ")")
            ->type_name("PAPER")
            ->check(PaperValidator());
    bool landscape = false;
    const CLI::Option* landscapeOption =
        app.add_flag("--landscape", landscape, "Turn the paper of the book or of a PDF maze on its side");
    // Indexes the table by the enum's value, so the rows of WallStyles must stand in the order of
    // the enumerators.
    std::string walls = WallStyles[static_cast<int>(options.Walls)].Name;
    const CLI::Option* wallsOption =
        app.add_option("--walls", walls,
                       "How walls are drawn in the book and in png, svg and pdf files: " +
                           ChoiceList(Choices(WallStyles, [](const WallStyleRow& row) { return row.Note; })) +
                           " (default: " + walls + ")")
            ->type_name("STYLE")
            ->check(OneOf(Names(WallStyles)));
    // Stored in the book's layout even when there is no book; for SVG files it is copied to
    // SvgTitle after parsing.
    const CLI::Option* titleOption =
        app.add_option("--title", options.Book.Title,
                       "The heading of every page of the book, and the <title> of svg files (UTF-8)")
            ->type_name("TEXT");
    app.add_option("--instructions", options.Book.Instructions,
                   "A line of instructions under the heading of the book's puzzle pages (UTF-8)")
        ->type_name("TEXT")
        ->needs(bookOption);
    app.add_flag("--name-line", options.Book.NameLine,
                 "A \"Name ______  Date ______\" line under the heading of the book's puzzle pages")
        ->needs(bookOption);
    // A flag can only switch something on, so the wish is taken in the negative and turned round
    // when Book.Seeds is set.
    bool noSeed = false;
    app.add_flag("--no-seed", noSeed, "Keep the seeds off the book's pages, the puzzles' and the answers'")
        ->needs(bookOption);
    const std::string perPageRange = "1 to " + std::to_string(MostPerPage);
    app.add_option("--per-page", options.Book.PerPage,
                   "Mazes on one page of the book, " + perPageRange +
                       ", in the columns and rows that make them largest (default: 1)")
        ->type_name("N")
        ->transform(DecimalBetween(1, MostPerPage))
        ->needs(bookOption);
    const CLI::Option* answersPerPageOption =
        app.add_option("--answers-per-page", options.Book.AnswersPerPage,
                       "Answer keys on one page of the book, " + perPageRange + " (default: as --per-page)")
            ->type_name("N")
            ->transform(DecimalBetween(1, MostPerPage))
            ->needs(bookOption);
    double corridor = 0;
    // Chooses the grid's size from the paper, so it excludes the three options that set the size
    // directly. The search itself has to wait until the margins and labels have been applied.
    const CLI::Option* corridorOption =
        app.add_option(
               "--corridor", corridor,
               "Passages MM millimetres wide or a little wider: the book's grid is chosen to fill its "
               "places (instead of --size or --cells)")
            ->type_name("MM")
            ->check(MillimetresValidator(corridor))
            ->needs(bookOption)
            ->excludes(sizeOption)
            ->excludes(cellsOption)
            ->excludes(roomsOption);
    // Books for print and worksheets, files at print resolution: one group.
    BookOptions bookOptions;
    // Must come after the options it looks up by name, --book, --answers, --count, --difficulty
    // and --method, are registered. It also has to come before the parse, which writes into the
    // fields of bookOptions.
    bookOptions.AddTo(app);

    app.add_flag("-0,--null", command.NullEnded,
                 "End each listed path with a NUL byte instead of a line end, as find -print0 does, for "
                 "directory names that hold line ends");
    app.add_flag("-p,--parents", options.Parents,
                 "Create DIR, and the directories of the book and the manifest, with any missing parents, as "
                 "mkdir -p does");
    const CLI::Option* directoryOption =
        app.add_option(
               "DIR", options.DirectoryText,
               "Output directory; it must exist unless --parents is given (default: the current directory)")
            ->type_name("");

    // --help and --version answer whatever else is given, as other tools do.
    if (const FirstAnswer answer = AnswerAsked(arguments); answer != FirstAnswer::None)
        return CommandExit{0, answer == FirstAnswer::Help ? app.help() : app.version() + '\n', {}};
    try {
        // The parser is given an argument array in the manner of main, built over copies so that
        // the caller's strings stay untouched. CLI11 skips the first entry as the program's name,
        // so `arguments` must begin with it.
        std::vector<std::string> copies = arguments;
        std::vector<char*> pointers;
        // The pointers are gathered once the vector of copies is complete; adding to it afterwards
        // could move the strings and leave the pointers dangling.
        for (std::string& argument : copies)
            pointers.push_back(argument.data());
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        // CLI11 also raises for requests that are not errors, such as help, and gives those exit
        // code 0. Real mistakes are reworded and end with code 2, whichever code CLI11 has for
        // them.
        if (error.get_exit_code() != 0)
            return UsageError(ArgumentErrorText(error, app));
        // The parser's own text is collected in strings instead of being printed, so that printing
        // is left to the caller.
        std::ostringstream output, errors;
        const int code = app.exit(error, output, errors);
        return CommandExit{code, output.str(), errors.str()};
    }

    command.SeedGiven = seedOption->count() > 0;
    // The lookups here are dereferenced without a test because the validators let through only
    // texts that they accept, and the defaults come from the same tables.
    options.Format = *FormatNamed(format);
    options.Walls = *WallStyleNamed(walls);
    PaperSize paperSize = *PaperNamed(paper);
    // Turned before either use, so the book's pages and a single PDF maze get the same
    // orientation.
    if (landscape)
        paperSize = paperSize.Landscape();
    options.Book.Paper = paperSize;
    options.Book.Seeds = !noSeed;
    const bool book = bookOption->count() > 0;
    // A book alone writes only the book; with a directory, the single files too.
    options.SingleFiles = !book || directoryOption->count() > 0;
    // A provisional size: --rooms, another grid or --corridor replaces it further down.
    options.Shape = cellsOption->count() > 0 ? *ParseMazeShape(cells) : PresetForSide(side)->Shape();
    const MethodChoice methodChoice = *ParseMethodChoice(method);
    options.Method = methodChoice.Method;
    options.GrowingShare = methodChoice.GrowingShare;
    options.Grid = GridKindNamed(gridName)->Kind;
    const bool shaped = shapeOption->count() > 0 || shapeTextOption->count() > 0;
    if (endsOption->count() > 0)
        options.Ends = EndsRuleNamed(ends);
    // Tested before the shape is looked at, so a wrong combination is reported even when the
    // picture could not be read.
    if (shaped && options.Grid == GridKind::Polar)
        return UsageError(Tr("--shape and --shape-text are for the square, hex and triangle grids; the polar "
                             "grid is its own circle"));
    // A shape, loops or other ends on the square grid: its mazes are made on cells, drawn with
    // thin walls, by the methods that work on every grid.
    const bool squareCells =
        options.Grid == GridKind::Square &&
        (shaped || options.LoopsPercent > 0 || (options.Ends && *options.Ends != EndsRule::Corners));
    if (squareCells) {
        // Only the default method is replaced. One the user typed is kept and judged by the next
        // test, so it is refused with a message instead of being silently swapped.
        if (methodOption->count() == 0)
            options.Method = MazeMethod::Backtracker; // or the difficulty's
        if (CellMethodFor(options.Method) == nullptr)
            return UsageError(
                Tr("--method {1} makes no shapes, loops or other ends; the methods that do: {2}",
                   {MethodRow(options.Method).Name, CellMethodNames()}));
        // Only a typed --walls block is a contradiction; when the option is missing, the default
        // of block walls simply gives way to thin ones below.
        if (wallsOption->count() > 0 && *WallStyleNamed(walls) == WallStyle::Block)
            return UsageError(
                Tr("--walls block draws the square grid's blocks, which take no shapes, loops or "
                   "other ends; their walls are thin"));
        options.Walls = WallStyle::Thin;
    }
    std::optional<GridRooms> rooms;
    // The assignment inside the condition is intended: `rooms` stays empty when the option is
    // missing, and an empty result for a given text is the error. Later code can therefore read an
    // empty `rooms` as "not asked for".
    if (roomsOption->count() > 0 && !(rooms = ParseGridRooms(options.Grid, roomsText)))
        return UsageError(
            options.Grid == GridKind::Polar
                ? Tr("--rooms: expected N rings, from {1} to {2}, on the polar grid, got \"{3}\"",
                     {std::to_string(FewestRooms), std::to_string(MostRings), roomsText})
                : Tr("--rooms: expected WxH rooms, W and H from {1} to {2}, got \"{3}\"",
                     {std::to_string(FewestRooms), std::to_string(MostRooms), roomsText}));
    if (options.Grid == GridKind::Square) {
        // In the block grid the rooms are separated by wall cells and enclosed by them, so W rooms
        // need 2W + 1 cells: 10x8 rooms make 21x17 cells, and the smallest, 2x2, makes 5x5.
        if (rooms)
            options.Shape = {2 * rooms->Across + 1, 2 * rooms->Down + 1};
    } else {
        const char* const gridCaption = KindRow(options.Grid).Name;
        // --cells counts blocks, which the other grids do not have, so it is refused here instead
        // of being ignored.
        if (cellsOption->count() > 0)
            return UsageError(
                Tr("--cells is for the square grid; --rooms gives the {1} grid's size", {gridCaption}));
        // The same rule as for shapes on the square grid: the default gives way, a typed method
        // has to pass the test below. It stands before ApplyDifficulty so that a level's own
        // method replaces this one.
        if (methodOption->count() == 0)
            options.Method = MazeMethod::Backtracker; // or the difficulty's
        if (CellMethodFor(options.Method) == nullptr)
            return UsageError(Tr("--method {1} works on the square grid only; on the {2} grid: {3}",
                                 {MethodRow(options.Method).Name, gridCaption, CellMethodNames()}));
        if (wallsOption->count() > 0 && *WallStyleNamed(walls) == WallStyle::Block)
            return UsageError(
                Tr("--walls block is for the square grid; the {1} grid's walls are thin", {gridCaption}));
        options.Walls = WallStyle::Thin;
        // Without --rooms the number of rooms is derived from the picture side, so --size, or its
        // default, still sets the scale on these grids.
        options.Rooms = rooms ? *rooms : RoomsForSide(options.Grid, side);
        options.Shape = BlockShapeOf(*MakeCellGrid(options.Grid, options.Rooms));
    }
    if (difficultyOption->count() > 0)
        ApplyDifficulty(*DifficultyNamed(difficulty), options);
    if (manifestOption->count() > 0)
        options.ManifestPath = manifestPath;

    // Tests whether the options were typed, since `paper` holds a name even when nothing was
    // given.
    if ((paperOption->count() > 0 || landscapeOption->count() > 0) && !book &&
        options.Format != MazeFormat::Pdf)
        return UsageError(Tr("--paper and --landscape need --book or --format pdf"));
    // Set on request alone: a PDF maze without --paper or --landscape keeps a page of its own
    // size, although the book's layout has a default paper.
    if (options.Format == MazeFormat::Pdf && (paperOption->count() > 0 || landscapeOption->count() > 0))
        options.Paper = paperSize;
    // Applies to the square grid's block mazes alone. The other grids and mazes made on cells were
    // switched to thin walls above and may still be written as JPEG. A book alone passes as well,
    // since it writes no JPEG even though that is the default format.
    if (options.Walls == WallStyle::Thin && options.SingleFiles && options.Format == MazeFormat::Jpeg &&
        options.Grid == GridKind::Square && !squareCells)
        return UsageError(
            Tr("--walls thin is for the book and for png, svg and pdf files; the JPEG keeps its blocks"));
    if (answersPerPageOption->count() > 0 && !options.Answers)
        return UsageError(Tr("--answers-per-page needs --answers"));
    if (titleOption->count() > 0 && !book && options.Format != MazeFormat::Svg)
        return UsageError(Tr("--title needs --book or --format svg"));
    if (options.Format == MazeFormat::Svg)
        options.SvgTitle = options.Book.Title;
    try {
        // Must precede the search for --corridor, since margins, gutter and labels change the room
        // a maze has on the page. It also needs the format, walls and SingleFiles, which are
        // settled by now.
        if (const std::string error = bookOptions.ApplyLayout(options); !error.empty())
            return UsageError(error);
    } catch (const Exception& error) {
        return UsageError(SaidMessage(error));
    }
    if (book) {
        try {
            // Looking for the faces can itself raise; that ends the command with code 1, because
            // the arguments were not at fault.
            PageFaces faces;
            // Both texts are tested before any maze is made, so a character that cannot be printed
            // ends the command here and not in the middle of a run. The pair carries the option's
            // name for the message.
            for (const auto& [what, text] : {std::pair{"--title", &options.Book.Title},
                                             std::pair{"--instructions", &options.Book.Instructions}})
                if (const std::string missing = UncoveredCharacter(faces, *text); !missing.empty())
                    return UsageError(Tr("{1}: no installed face has the character {2}", {what, missing}));
            if (corridorOption->count() > 0 && options.Grid != GridKind::Square) {
                // The layout has to know the grid's kind before the search, because passages on
                // hexagons, triangles and rings are measured differently from those between
                // blocks.
                options.Book.Grid = options.Grid;
                const std::optional<GridRooms> corridorRooms =
                    MazeBook::RoomsForCorridor(options.Book, options.Grid, corridor);
                if (!corridorRooms) {
                    char millimetres[32];
                    std::snprintf(millimetres, sizeof millimetres, "%g", corridor);
                    return UsageError(
                        Tr("--corridor: no {1} grid has passages of {2} mm in the book's places",
                           {KindRow(options.Grid).Name, millimetres}));
                }
                // Replaces the rooms that --size implied, so the block grid of about the same
                // picture has to be worked out again from the new ones.
                options.Rooms = *corridorRooms;
                options.Shape = BlockShapeOf(*MakeCellGrid(options.Grid, options.Rooms));
            } else if (corridorOption->count() > 0) {
                // The walls are passed along because their style has a part in how wide a passage
                // comes out; they must have their final value, thin for mazes made on cells, by
                // this point.
                const std::optional<MazeShape> shape =
                    MazeBook::ShapeForCorridor(options.Book, options.Walls, corridor);
                if (!shape) {
                    char millimetres[32];
                    std::snprintf(millimetres, sizeof millimetres, "%g", corridor);
                    return UsageError(
                        Tr("--corridor: no grid of {1} to {2} cells a side has passages of {3} mm "
                           "in the book's places",
                           {std::to_string(FewestCells), std::to_string(MostCells), millimetres}));
                }
                options.Shape = *shape;
            }
        } catch (const Exception& error) {
            return Failure(error);
        }
    }
    // Placed after the --corridor search because each level's solution range depends on the size
    // of the grid, which is final only now.
    if (const std::string error = bookOptions.ApplyLevels(options); !error.empty())
        return UsageError(error);
    options.ManifestLevels = bookOptions.ManifestLevels();
    if (book) {
        try {
            // Narrow passages are no error: the text travels with the options and the run goes
            // ahead. Only an exception raised while measuring ends the command.
            command.Warning = BookOptions::NarrowPassageWarning(options);
        } catch (const Exception& error) {
            return Failure(error);
        }
    }
    // The reverse of 2W + 1, taken after --corridor has had its say: 63x61 cells hold 31x30 rooms.
    // The mask below is built on these rooms, so this has to come first.
    if (squareCells)
        options.Rooms = {(options.Shape.Width - 1) / 2, (options.Shape.Height - 1) / 2};
    if (shaped) {
        // The shape read and fitted now, on the grid the run makes, so a picture that cannot be
        // read, a text no face can set or a shape that holds no maze ends the command here.
        ShapeChoice shape;
        try {
            if (shapeOption->count() > 0) {
                shape = ShapeNamed(shapeName);
            } else {
                // Tested separately because UncoveredCharacter returns an empty text for input
                // that is not UTF-8, which would look here like a text with no missing character.
                if (!IsUtf8(shapeText))
                    return UsageError(Tr("--shape-text: the text is not UTF-8"));
                // The bold weight is asked for because the letters of the shape are set in bold; a
                // character found only in another weight would not help.
                PageFaces faces(PageFaces::Weight::Bold);
                if (const std::string missing = UncoveredCharacter(faces, shapeText); !missing.empty())
                    return UsageError(Tr("--shape-text: no installed face has the character {1}", {missing}));
                shape.Picture = std::make_shared<const ShapePicture>(TextShape(shapeText));
            }
            // The mask is built from the same grid and rooms that the options carry, so it matches
            // the cells of the run. It is shared and constant, so copies of the options refer to
            // one mask instead of duplicating it.
            options.Mask = std::make_shared<const CellMask>(
                ShapeMask(*MakeCellGrid(options.Grid, options.Rooms), shape));
        } catch (const Exception& error) {
            // Exceptions from reading the picture or fitting the shape count as usage errors, code
            // 2, and the name of the option is put in front because the message alone may not show
            // which one was meant.
            return UsageError((shapeOption->count() > 0 ? "--shape: " : "--shape-text: ") +
                              SaidMessage(error));
        }
    }
    return command;
}

} // namespace tessarin::batch
