// SPDX-License-Identifier: MIT
// tessarin-batch: the Generate command without a window, for scripts and machines without a
// display. Writes the same files as the window's Generate and prints each path on its own line.
#include "BatchRun.h"
#include "BookOptions.h"
#include "Difficulty.h"
#include "Directories.h"
#include "Exceptions.h"
#include "HelpFormatter.h"
#include "Manifest.h"
#include "Messages.h"
#include "Progress.h"
#include "Version.h"
#include "files/StartUp.h"
#include "formats/MazeBook.h"
#include "formats/MazeFormat.h"
#include "formats/PageFaces.h"
#include "formats/Paper.h"
#include "maze/MazeDescription.h"
#include "maze/MazeGrid.h"
#include "maze/methods/MazeMethod.h"
#include "system/Console.h"
#include "system/Processors.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using tessarin::batch::BatchOptions;
using tessarin::batch::Tr;

constexpr const char* ProgramName = "tessarin-batch";

// Accepts only plain decimal digits for a value from `lowest` to `highest` and hands the number
// on in its shortest form (CLI11 would otherwise read "010" as octal, "0x10" as hex and "-1" as
// the largest unsigned number).
CLI::Validator DecimalBetween(std::uint64_t lowest, std::uint64_t highest) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* const end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (text.empty() || stop != end || error != std::errc{} || value < lowest || value > highest)
                return Tr("expected a whole number from {1} to {2}, got \"{3}\"",
                          {std::to_string(lowest), std::to_string(highest), text});
            text = std::to_string(value);
            return {};
        },
        "");
}

// "WxH": W and H odd, from FewestCells to MostCells, in plain decimal digits.
CLI::Validator CellsValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!tessarin::ParseMazeShape(text))
                return Tr("expected WxH with W and H odd, from {1} to {2}, got \"{3}\"",
                          {std::to_string(tessarin::FewestCells), std::to_string(tessarin::MostCells), text});
            return {};
        },
        "");
}

// One job a processor this process may use (taskset and cpusets honoured), within --jobs' range.
unsigned DefaultJobs() {
    return std::min(tessarin::UsableProcessors(), 1024u);
}

// A stop request (tessarin::CatchStopSignals) lets the file being written finish, and the run
// stops before the next one, so an interrupted run leaves no partial file.
void CatchStopSignals() {
    tessarin::CatchStopSignals();
    // Past a file size limit (ulimit -f) a write fails, as on a full disk; onto a closed pipe too.
    tessarin::IgnoreFileSizeSignal();
    tessarin::IgnoreBrokenPipeSignal();
}

// Raised between two files once a stop signal has come.
class Interrupted : public tessarin::Exception {
public:
    explicit Interrupted(bool listCut)
        : Exception(listCut ? Tr("interrupted; the files written so far stay, the last of them not listed: "
                                 "standard output took no more")
                            : Tr("interrupted; the files written so far stay")) {}
};

// Set once a stop signal came while standard output took nothing: nothing more is listed.
bool ListCut = false;

// Prints `paths` at once, each followed by `end` (a line end, or NUL for --null). A list that
// misses a written file is a failure of the run like any other, except after a stop signal,
// when a reader that takes nothing (a stalled pipe) must not hold the run up: the list is then
// cut. Written past the C library's buffer, so nothing is left behind to block the exit.
void ListPaths(std::initializer_list<const std::string*> paths, char end) {
    std::string list;
    for (const std::string* path : paths)
        if (!path->empty())
            list += *path + end;
    if (!ListCut && !list.empty() &&
        !tessarin::WriteStandardOutput(list)) // none for a maze on a page of the book only
        ListCut = true;
}

// "tessarin-batch: <what failed>: <the reason>" in the user's language.
int Fail(const tessarin::Exception& error) {
    std::fflush(stdout);
    const std::string reason = tessarin::batch::SaidReason(error);
    std::cerr << ProgramName << ": " << tessarin::batch::SaidMessage(error)
              << (reason.empty() ? "" : ": " + reason) << '\n';
    return 1;
}

// Argument errors as other tools give them: the problem, a hint, exit code 2. --help and
// --version print their text and end with 0.
int UsageError(const std::string& message) {
    std::fflush(stdout);
    std::cerr << ProgramName << ": " << message << '\n'
              << Tr("Try '{1} --help' for more information.", {ProgramName}) << '\n';
    return 2;
}

int ArgumentError(const CLI::App& app, const CLI::ParseError& error) {
    if (error.get_exit_code() == 0)
        return app.exit(error);
    return UsageError(error.what());
}

// A paper name as tessarin::PaperNamed takes it.
CLI::Validator PaperValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!tessarin::PaperNamed(text))
                return Tr(
                    "expected a4, a5, letter, legal, WxHmm or WxHin (50 to 2000 mm a side), got \"{1}\"",
                    {text});
            return {};
        },
        "");
}

// A width in millimetres: a number from 1 to 50, decimals allowed.
CLI::Validator MillimetresValidator(double& value) {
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

// The first character of `text` no installed face has, named for a message; empty when none, and
// for a text that is not UTF-8, which the book refuses in its own words.
std::string UncoveredCharacter(tessarin::PageFaces& faces, const std::string& text) {
    if (!tessarin::IsUtf8(text))
        return {};
    const std::optional<char32_t> character = faces.Uncovered(text);
    return character ? tessarin::CharacterName(*character) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    tessarin::OpenMissingStandardStreams();
    tessarin::UseUtf8Console();
    // Messages and the system's reasons for failures in the user's language.
    tessarin::batch::SetUpMessages(argc > 0 ? argv[0] : nullptr);
    BatchOptions options;
    options.Jobs = DefaultJobs();
    int side = 512;
    std::uint64_t seed = 0;

    CLI::App app{"Makes maze pictures and saves them as JPEG, PNG, SVG or PDF files named maze + MMDDhhmmss, "
                 "with answer keys if asked, and lays them out in PDF puzzle books.",
                 ProgramName};
    app.formatter(std::make_shared<tessarin::batch::HelpFormatter>());
    app.set_version_flag("--version", std::string(ProgramName) + " " + tessarin::Version);
    CLI::Option* sizeOption =
        app.add_option("--size", side, "Picture side in pixels: 512, 768 or 1024 (default: 512)")
            ->type_name("SIDE")
            ->transform(DecimalBetween(0, std::numeric_limits<std::int32_t>::max()))
            ->check(CLI::IsMember({512, 768, 1024}).description(""));
    std::string cells;
    CLI::Option* cellsOption =
        app.add_option(
               "--cells", cells,
               "Grid of W x H cells instead of --size, both odd, 5 to 4001; the picture is 8(W + 1) x "
               "8(H + 3) pixels (--size S is --cells (S/8 - 1)x(S/8 - 3))")
            ->type_name("WxH")
            ->check(CellsValidator())
            ->excludes(sizeOption);
    std::string format = "jpeg";
    app.add_option(
           "--format", format,
           "File format of the mazes and their answer keys: jpeg (quality 50, as the window saves), png "
           "(lossless, grey), svg or pdf (vector, one picture pixel a CSS pixel, 96 per inch) (default: "
           "jpeg)")
        ->type_name("FORMAT")
        ->transform(CLI::IsMember({"jpeg", "png", "svg", "pdf"}, CLI::ignore_case).description(""));
    app.add_option("--count", options.Count, "Number of mazes (default: 1)")
        ->type_name("N")
        ->transform(DecimalBetween(1, std::numeric_limits<std::uint64_t>::max()));
    app.add_option("--jobs", options.Jobs,
                   "Mazes made at the same time, 1 to 1024 (default: the number of cores)")
        ->type_name("N")
        ->transform(DecimalBetween(1, 1024));
    const CLI::Option* seedOption =
        app.add_option(
               "--seed", seed,
               "Run seed: the i-th maze drawn (from 0) has seed + i as its own seed, so the same options "
               "give the same files, and --seed S --count 1 makes the maze of seed S again (default: "
               "drawn from the system's entropy)")
            ->type_name("N")
            ->transform(DecimalBetween(0, std::numeric_limits<std::uint64_t>::max()));
    std::string method = "toppling-posts";
    std::string methodNames;
    std::vector<std::string> methodChoices;
    for (const tessarin::MazeMethodRow& row : tessarin::MazeMethods) {
        methodNames += (methodNames.empty() ? "" : ", ") + std::string(row.Name);
        methodChoices.emplace_back(row.Name);
    }
    CLI::Option* methodOption =
        app.add_option("--method", method,
                       "How the mazes are made: " + methodNames +
                           "; the same seed and method make the same maze (default: toppling-posts, as the "
                           "window makes them)")
            ->type_name("NAME")
            ->check(CLI::IsMember(methodChoices).description(""));
    std::string difficulty;
    const CLI::Option* difficultyOption =
        app.add_option(
               "--difficulty", difficulty,
               "Pick the method, and on grids from the 512 preset's size up a solution range, by how hard "
               "the mazes should be: easy (prim, solution at most 1.5 times the shortest possible), medium "
               "(wilson, longer than that) or hard (backtracker, at least 4.5 times the shortest, so at "
               "least three times an easy one's); --min-solution and --max-solution replace its bounds")
            ->type_name("LEVEL")
            ->check(CLI::IsMember({"easy", "medium", "hard"}).description(""))
            ->excludes(methodOption);
    app.add_flag("--answers", options.Answers,
                 "Also write each maze's answer key, its path shaded grey, named like the maze with "
                 "\"-answer\" before the extension (\".jpg\")");
    std::string manifestPath;
    const CLI::Option* manifestOption =
        app.add_option(
               "--manifest", manifestPath,
               "Write a CSV row for every maze as its files are written: maze file, answer file, size, "
               "seed, solution length, dead ends, junctions, width, height, page, answer page, method, "
               "dead-end share, solution share (per cent of the rooms), decisions on the solution")
            ->type_name("FILE");
    constexpr std::uint64_t longestRange = std::numeric_limits<std::int64_t>::max();
    const CLI::Option* minOption =
        app.add_option("--min-solution", options.MinSolution,
                       "Keep only mazes whose solution has at least N cells, the entrance and exit included; "
                       "others are drawn in their place")
            ->type_name("N")
            ->transform(DecimalBetween(0, longestRange));
    const CLI::Option* maxOption = app.add_option("--max-solution", options.MaxSolution,
                                                  "Keep only mazes whose solution has at most N cells")
                                       ->type_name("N")
                                       ->transform(DecimalBetween(0, longestRange));
    CLI::Option* bookOption =
        app.add_option(
               "--book", options.BookPath,
               "Also lay out every maze on the pages of one PDF, the puzzle book (with --answers, the answer "
               "pages follow all the puzzles); without DIR no other file is written")
            ->type_name("FILE.pdf");
    std::string paper = "a4";
    const CLI::Option* paperOption =
        app.add_option(
               "--paper", paper,
               "The book's paper, or a PDF maze's (centred within 15 mm margins): a4, a5, letter, legal, "
               "WxHmm or WxHin (6x9in, 8.5x11in), in any case (default: a4)")
            ->type_name("PAPER")
            ->check(PaperValidator());
    bool landscape = false;
    const CLI::Option* landscapeOption =
        app.add_flag("--landscape", landscape, "Turn the paper of the book or of a PDF maze on its side");
    std::string walls = "block";
    app.add_option(
           "--walls", walls,
           "How walls are drawn in the book and in png, svg and pdf files: block (the picture's blocks) "
           "or thin (lines a fifth of a passage wide, for print) (default: block)")
        ->type_name("STYLE")
        ->check(CLI::IsMember({"block", "thin"}).description(""));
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
    bool noSeed = false;
    app.add_flag("--no-seed", noSeed, "Keep the seeds off the book's pages, the puzzles' and the answers'")
        ->needs(bookOption);
    const std::string perPageRange = "1 to " + std::to_string(tessarin::MostPerPage);
    app.add_option("--per-page", options.Book.PerPage,
                   "Mazes on one page of the book, " + perPageRange +
                       ", in the columns and rows that make them largest (default: 1)")
        ->type_name("N")
        ->transform(DecimalBetween(1, tessarin::MostPerPage))
        ->needs(bookOption);
    const CLI::Option* answersPerPageOption =
        app.add_option("--answers-per-page", options.Book.AnswersPerPage,
                       "Answer keys on one page of the book, " + perPageRange + " (default: as --per-page)")
            ->type_name("N")
            ->transform(DecimalBetween(1, tessarin::MostPerPage))
            ->needs(bookOption);
    double corridor = 0;
    const CLI::Option* corridorOption =
        app.add_option(
               "--corridor", corridor,
               "Passages MM millimetres wide or a little wider: the book's grid is chosen to fill its "
               "places (instead of --size or --cells)")
            ->type_name("MM")
            ->check(MillimetresValidator(corridor))
            ->needs(bookOption)
            ->excludes(sizeOption)
            ->excludes(cellsOption);
    // Books for print and worksheets, files at print resolution: one group.
    tessarin::batch::BookOptions bookOptions;
    bookOptions.AddTo(app);

    bool nullEnded = false;
    app.add_flag("-0,--null", nullEnded,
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

    try {
        // UTF-8 on every system: on Windows from the wide command line.
        std::vector<std::string> arguments = tessarin::CommandLineArguments(argc, argv);
        std::vector<char*> pointers;
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        return ArgumentError(app, error);
    }

    options.Format = tessarin::FormatNamed(format)->Format;
    tessarin::WallStyleNamed(walls, options.Walls);
    tessarin::PaperSize paperSize = *tessarin::PaperNamed(paper);
    if (landscape)
        paperSize = paperSize.Landscape();
    options.Book.Paper = paperSize;
    options.Book.Seeds = !noSeed;
    // A book alone writes only the book; with a directory, the single files too.
    options.SingleFiles = bookOption->count() == 0 || directoryOption->count() > 0;
    options.Shape =
        cellsOption->count() > 0 ? *tessarin::ParseMazeShape(cells) : tessarin::PresetForSide(side)->Shape();
    options.Method = tessarin::MethodNamed(method)->Method;
    if (difficultyOption->count() > 0)
        tessarin::batch::ApplyDifficulty(tessarin::batch::DifficultyNamed(difficulty)->Level,
                                         minOption->count() > 0, maxOption->count() > 0, options);
    // Given, even as an empty text: the file must be made, or the run fails.
    options.Figures = manifestOption->count() > 0;

    const bool book = bookOption->count() > 0;
    if (titleOption->count() > 0 && !book && options.Format != tessarin::MazeFormat::Svg)
        return UsageError(Tr("--title needs --book or --format svg"));
    if (options.Format == tessarin::MazeFormat::Svg)
        options.SvgTitle = options.Book.Title;
    try {
        if (const std::string error = bookOptions.ApplyLayout(options); !error.empty())
            return UsageError(error);
    } catch (const tessarin::Exception& error) {
        return UsageError(tessarin::batch::SaidMessage(error));
    }
    if ((paperOption->count() > 0 || landscapeOption->count() > 0) && !book &&
        options.Format != tessarin::MazeFormat::Pdf)
        return UsageError(Tr("--paper and --landscape need --book or --format pdf"));
    if (options.Format == tessarin::MazeFormat::Pdf &&
        (paperOption->count() > 0 || landscapeOption->count() > 0))
        options.Paper = paperSize;
    if (options.Walls == tessarin::WallStyle::Thin && options.SingleFiles &&
        options.Format == tessarin::MazeFormat::Jpeg)
        return UsageError(
            Tr("--walls thin is for the book and for png, svg and pdf files; the JPEG keeps its blocks"));
    if (answersPerPageOption->count() > 0 && !options.Answers)
        return UsageError(Tr("--answers-per-page needs --answers"));
    if (book) {
        try {
            tessarin::PageFaces faces;
            for (const auto& [what, text] : {std::pair{"--title", &options.Book.Title},
                                             std::pair{"--instructions", &options.Book.Instructions}})
                if (const std::string missing = UncoveredCharacter(faces, *text); !missing.empty())
                    return UsageError(Tr("{1}: no installed face has the character {2}", {what, missing}));
            if (corridorOption->count() > 0) {
                const std::optional<tessarin::MazeShape> shape =
                    tessarin::MazeBook::ShapeForCorridor(options.Book, options.Walls, corridor);
                if (!shape) {
                    char millimetres[32];
                    std::snprintf(millimetres, sizeof millimetres, "%g", corridor);
                    return UsageError(
                        Tr("--corridor: no grid of {1} to {2} cells a side has passages of {3} mm "
                           "in the book's places",
                           {std::to_string(tessarin::FewestCells), std::to_string(tessarin::MostCells),
                            millimetres}));
                }
                options.Shape = *shape;
            }
        } catch (const tessarin::Exception& error) {
            return Fail(error);
        }
    }
    if (const std::string error = bookOptions.ApplyLevels(options); !error.empty())
        return UsageError(error);
    if (book) {
        try {
            if (const std::string warning = tessarin::batch::BookOptions::NarrowPassageWarning(options);
                !warning.empty())
                std::cerr << ProgramName << ": " << warning << '\n';
        } catch (const tessarin::Exception& error) {
            return Fail(error);
        }
    }

    CatchStopSignals();
    try {
        options.Seed = seedOption->count() > 0 ? seed : tessarin::SeedFromSystem();
        // The manifest is made beside its name once the run has all it needs (a range some maze
        // can meet, the directory, the font), so a manifest that cannot be written fails the run
        // before any maze; it takes its name with the first maze's row, once that maze's files
        // are in place, so a run that writes no maze leaves an old manifest as it is. Each row is
        // in it before its maze is listed; a maze whose row cannot be written is removed again
        // with its key.
        std::unique_ptr<tessarin::batch::Manifest> manifest;
        if (options.Figures) {
            options.ManifestPath = manifestPath;
            options.Ready = [&] {
                if (options.Parents)
                    tessarin::batch::MakeDirectories(tessarin::DirectoryTextOf(manifestPath));
                manifest =
                    std::make_unique<tessarin::batch::Manifest>(manifestPath, bookOptions.ManifestLevels());
            };
            options.Record = [&](const tessarin::batch::WrittenMaze& maze) { manifest->Add(maze); };
        }
        if (bookOption->count() > 0) {
            // Given, even as an empty text: the book must be made, or the run fails.
            if (options.BookPath.empty())
                throw tessarin::EFCreateError(options.BookPath);
        }
        options.StopRequested = [] { return tessarin::StopSignal() != 0; };

        tessarin::batch::ProgressBar progress(options.Count,
                                              options.Count > 1 && tessarin::StderrIsTerminal());
        std::uint64_t written = 0;
        progress.Show(0);
        const bool finished =
            tessarin::batch::RunBatch(options, [&](const tessarin::batch::WrittenMaze& maze) {
                progress.Clear();
                ListPaths({&maze.MazePath, &maze.AnswerPath}, nullEnded ? '\0' : '\n');
                progress.Show(++written);
            });
        progress.Clear();
        if (finished && bookOption->count() > 0)
            ListPaths({&options.BookPath}, nullEnded ? '\0' : '\n');
        if (manifest)
            manifest->Close();
        // A signal during the last maze, or the book's last pages, still ends the run as a stop.
        if (!finished || tessarin::StopSignal() != 0)
            throw Interrupted(ListCut);
    } catch (const Interrupted& interrupted) {
        Fail(interrupted);
        return 128 + tessarin::StopSignal();
    } catch (const tessarin::EAbort&) {
        return 1;
    } catch (const tessarin::Exception& error) {
        Fail(error);
        if (!options.Parents && error.Reason() == tessarin::SystemReason(ENOENT)) {
            const bool missing =
                tessarin::batch::DirectoryIsMissing(options.DirectoryText) ||
                (bookOption->count() > 0 &&
                 tessarin::batch::DirectoryIsMissing(tessarin::DirectoryTextOf(options.BookPath))) ||
                (options.Figures &&
                 tessarin::batch::DirectoryIsMissing(tessarin::DirectoryTextOf(manifestPath)));
            if (missing)
                std::cerr << ProgramName << ": " << Tr("use --parents (-p) to create missing directories")
                          << '\n';
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return Fail(tessarin::EOutOfMemory());
    } catch (const std::exception& error) {
        return Fail(tessarin::Exception(error.what()));
    }
    return 0;
}
