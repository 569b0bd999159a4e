// SPDX-License-Identifier: MIT
// The puzzle book, read back through poppler: its pages (pdfinfo), its words (pdftotext) and its
// mazes rendered at 96 dpi (pdftoppm), compared cell for cell with the mazes of their seeds.
#include "BatchCommand.h"
#include "BatchRun.h"
#include "OutsideReaders.h"
#include "PngFile.h"
#include "TempDir.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::DecodedPng;
using test::Outcome;
using test::PdfInfo;
using test::RunBatchCommand;

// The text of one page, as pdftotext reads it.
std::string PageText(const std::string& path, int page) {
    // The final "-" makes pdftotext write to standard output, which RunTool gathers into `text`. A
    // failed tool is recorded with EXPECT, so the caller still gets back whatever was read and its
    // own checks run on that.
    std::string text;
    EXPECT_TRUE(test::RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                  test::ShellQuoted(path) + " -",
                              &text));
    return text;
}

// The one maze on a rendered page, cell for cell against the maze of `seed` ('#' wall, '.' floor,
// '+' path): found by its frame, the longest dark runs down the page at its left and right.
void ExpectPageShowsMaze(const DecodedPng& page, MazeShape shape, std::uint64_t seed, bool answer) {
    // Walks column x from top to bottom and returns the length of its longest unbroken run of
    // pixels darker than 64, with the run's first and last rows in `top` and `bottom`. The first
    // of equally long runs wins, and a column with no dark pixel returns 0 and leaves `top` and
    // `bottom` as they were.
    const auto darkRun = [&](int x, int& top, int& bottom) {
        int best = 0;
        for (int y = 0, run = 0; y < page.Height; ++y) {
            run = page.At(x, y) < 64 ? run + 1 : 0;
            if (run > best) {
                best = run;
                bottom = y;
                top = y - run + 1;
            }
        }
        return best;
    };
    // -1 means not found yet, and it also keeps the two scans below going until they meet a column
    // that qualifies.
    int left = -1, right = -1, top = 0, bottom = 0;
    // A run must pass a quarter of the page's height to count as the frame, so the short strokes
    // of titles, captions and footers are passed over.
    for (int x = 0; x < page.Width && left < 0; ++x)
        if (darkRun(x, top, bottom) > page.Height / 4)
            left = x;
    // The same search from the right edge. Once `left` is found this scan must succeed too, since
    // at the latest it reaches that same column.
    for (int x = page.Width - 1; x >= 0 && right < 0; --x)
        if (darkRun(x, top, bottom) > page.Height / 4)
            right = x;
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_GE(left, 0) << "no maze frame on the page";
    // The scan from the right overwrote `top` and `bottom` with the runs of the columns it
    // visited, so the left side of the frame is measured again.
    darkRun(left, top, bottom);
    // Both edges are inside the maze, hence the 1 added: edges at 10 and 109 span 100 pixels, or 4
    // pixels a cell for a shape 25 cells wide. The sizes stay fractional so that rounding doesn't
    // add up across the grid.
    const double cellWidth = (right - left + 1.0) / shape.Width;
    const double cellHeight = (bottom - top + 1.0) / shape.Height;
    // The edges are known only to the whole pixel. One pixel spread over, say, 41 cells shifts the
    // cell size by about 0.02, well inside the tolerance.
    EXPECT_NEAR(cellWidth, cellHeight, 0.1) << "the maze keeps its proportions";

    // The expected maze is made afresh from the seed, so the page is compared with the generator's
    // result and not with another file of the run.
    OwnedMazeGrid grid(shape);
    MazeRandom random(seed);
    MakeMaze(grid, random);
    // One character for each cell, row by row, in the same order as grid.Cells(): cell (X, Y)
    // stands at Y * Width + X.
    std::vector<char> want(grid.Cells().size());
    for (std::size_t i = 0; i < want.size(); ++i)
        want[i] = grid.Cells()[i] == WallCell ? '#' : '.';
    // The path is laid over the finished grid, so its cells replace the '.' written above. Without
    // `answer` the page must show plain floor there, and a path drawn on a puzzle page counts as
    // wrong cells.
    if (answer)
        for (const MazeCell cell : SolveMaze(grid))
            want[static_cast<std::size_t>(cell.Y) * shape.Width + cell.X] = '+';
    // Differences are counted and reported once, since a check for each cell could flood the log
    // when the whole maze is shifted.
    int wrong = 0;
    for (int y = 0; y < shape.Height; ++y)
        for (int x = 0; x < shape.Width; ++x) {
            // The half cell added to x and y samples the middle of each cell, away from the
            // blended pixels at its borders. With left 10 and cells of 4 pixels, cell 2 is read at
            // 10 + 2.5 * 4 = 20.
            const int grey = page.At(static_cast<int>(left + (x + 0.5) * cellWidth),
                                     static_cast<int>(top + (y + 0.5) * cellHeight));
            // Three bands of grey: below 64 is wall, above 192 is floor, and 64 to 192 is the
            // answer path. The path's colour in the book must therefore keep a grey value in the
            // middle band.
            const char seen = grey < 64 ? '#' : grey > 192 ? '.' : '+';
            wrong += seen != want[static_cast<std::size_t>(y) * shape.Width + x];
        }
    EXPECT_EQ(wrong, 0) << "cells that differ from the maze of seed " << seed;
}

// One set of options for the book, with the paper and page count that pdfinfo must report for it.
struct BookCase {
    const char* Paper;
    int PerPage;
    int Count;
    bool Answers;
    const char* PageSize; // as pdfinfo gives it
    // Puzzle pages and answer pages together: 5 mazes, 4 to a page, with answers make 2 + 2 = 4.
    int Pages;
};

// The fixture of the TEST_P below. The plain TESTs can share its name because GoogleTest registers
// the instantiated cases under a prefixed suite, PapersAndPlaces/BookTest.
class BookTest : public testing::TestWithParam<BookCase> {};

// Makes one book and checks it from the outside in: the files written, the page count and size,
// the text of each page, the manifest's page columns, and last the drawn maze where a page holds
// just one.
TEST_P(BookTest, PagesHoldTheMazesInOrderWithTheirAnswersAfter) {
    const BookCase& c = GetParam();
    // Rendered pages go to `scratch`, so `dir` holds nothing but what the run itself wrote.
    const test::TempDir dir, scratch;
    const std::string book = (dir.Path() / "book.pdf").string();
    const std::string manifest = (dir.Path() / "m.csv").string();
    // Japanese and Latin letters in one title, so the text read back must come through whole in
    // both scripts.
    const std::string title = "迷路の本 Mazes for Class 3";
    std::vector<std::string> arguments{"--book",     book,
                                       "--paper",    c.Paper,
                                       "--per-page", std::to_string(c.PerPage),
                                       "--title",    title,
                                       "--count",    std::to_string(c.Count),
                                       "--seed",     "500",
                                       "--manifest", manifest};
    if (c.Answers)
        arguments.push_back("--answers");
    const Outcome outcome = RunBatchCommand(arguments);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    // No output directory is among the arguments, so the book's path is the one line printed; the
    // manifest is written but not listed.
    EXPECT_EQ(outcome.OutLines(), std::vector<std::string>{book}) << "a book alone writes only the book";
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"book.pdf", "m.csv"}));

    const std::string info = PdfInfo(book);
    // The spaces are pdfinfo's own column alignment, and the newline ends the number, so that 6
    // pages cannot match 60.
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.Pages) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       " + std::string(c.PageSize)), std::string::npos) << info;

    // Division rounded up: 7 mazes at 6 a page give (7 + 5) / 6 = 2 pages, the second with a
    // single maze.
    const int puzzlePages = (c.Count + c.PerPage - 1) / c.PerPage;
    for (int page = 1; page <= c.Pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string text = PageText(book, page);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(text.rfind(title + "\n", 0), 0u) << "the title heads the page:\n" << text;
        const bool answers = page > puzzlePages;
        // The index from 0 of the page's first maze, counted anew where the answers begin. For 5
        // mazes at 4 a page, page 4 is the second answer page: (4 - 2 - 1) * 4 = 4, the fifth
        // maze, with seed 504.
        const int first = ((answers ? page - puzzlePages : page) - 1) * c.PerPage;
        // The footer: the page, the method and each maze's seed, by its number when the page has
        // several.
        const std::string footer =
            std::string(answers ? "answers · " : "") + "page " + std::to_string(page) + " · toppling-posts" +
            (c.PerPage == 1 ? " · seed " : " · seeds " + std::to_string(first + 1) + ": ") +
            std::to_string(500 + first);
        // Looked for as a part of the text, since on a page of several mazes more seeds may follow
        // the first.
        EXPECT_NE(text.find(footer), std::string::npos) << footer << " in\n" << text;
        if (answers) {
            EXPECT_NE(text.find(title + "\nAnswers\n"), std::string::npos) << "headed \"Answers\":\n" << text;
        }
        // Each puzzle under its number, each key under its puzzle's number and page.
        for (int i = first; i < std::min(first + c.PerPage, c.Count); ++i) {
            // An answer's caption points back to the page of its puzzle: with 4 a page, i = 4
            // gives "Puzzle 5, page 2". A puzzle carries its number alone.
            const std::string caption =
                answers ? "Puzzle " + std::to_string(i + 1) + ", page " + std::to_string(i / c.PerPage + 1)
                        : std::to_string(i + 1);
            EXPECT_NE(text.find(caption + "\n"), std::string::npos) << caption << " in\n" << text;
        }
    }

    // The manifest gives each maze's pages.
    std::ifstream rows(manifest);
    std::string line;
    // The first line is not a maze's row and is dropped, so that the loop's i = 0 meets the row of
    // the first maze.
    std::getline(rows, line);
    for (int i = 0; i < c.Count && std::getline(rows, line); ++i) {
        // The two page columns as they stand in the row: the second of three mazes, one a page
        // with answers, gives "2,5". Without answers the second column is empty and the text ends
        // in its comma, as in "1,".
        const std::string pages = std::to_string(i / c.PerPage + 1) + "," +
                                  (c.Answers ? std::to_string(puzzlePages + i / c.PerPage + 1) : "");
        // The page and answer page, before the method, the three figures and the four of loops and
        // difficulty.
        std::string head = line;
        // Each pass cuts the last comma and all after it, and 1 + 3 + 4 = 8 passes leave the
        // answer page at the end. A column added after the page columns changes this count; one
        // added before them does not.
        for (int field = 0; field < 8; ++field)
            head.erase(head.rfind(','));
        EXPECT_EQ(head.substr(head.size() - pages.size()), pages) << line;
    }

    // ExpectPageShowsMaze takes the outermost long dark columns for one maze's frame, so it can
    // read only pages with a single maze. The second answer page is the one rendered, which also
    // shows that the answers keep the puzzles' order: it must be the maze of seed 501.
    if (c.PerPage == 1) {
        ExpectPageShowsMaze(test::RenderPdfPage(book, 1, scratch.Path()), SizePresets[0].Shape(), 500, false);
        if (c.Answers)
            ExpectPageShowsMaze(test::RenderPdfPage(book, puzzlePages + 2, scratch.Path()),
                                SizePresets[0].Shape(), 501, true);
    }
}

// The newline in the a5 size requires that no paper name follows the measures, while the other
// sizes include the name pdfinfo prints. The counts 3, 5, 7 and 3 leave the last page part empty
// wherever a page holds several mazes.
INSTANTIATE_TEST_SUITE_P(PapersAndPlaces, BookTest,
                         testing::Values(BookCase{"a4", 1, 3, true, "595.276 x 841.89 pts (A4)", 6},
                                         BookCase{"letter", 4, 5, true, "612 x 792 pts (letter)", 4},
                                         BookCase{"a5", 6, 7, false, "419.528 x 595.276 pts\n", 2},
                                         BookCase{"a4", 2, 3, false, "595.276 x 841.89 pts (A4)", 2}),
                         [](const testing::TestParamInfo<BookCase>& param) {
                             // GoogleTest needs names that are unique and made of letters, digits
                             // and underscores. a4 occurs twice, so the number per page is what
                             // tells its cases apart: a4_1_a_page and a4_2_a_page.
                             return std::string(param.param.Paper) + "_" +
                                    std::to_string(param.param.PerPage) + "_a_page";
                         });

TEST(BookTest, WithADirectoryTheSingleFilesAreWrittenToo) {
    const test::TempDir dir, out;
    const std::string book = (dir.Path() / "book.pdf").string();
    const Outcome outcome = RunBatchCommand(
        {"--book", book, "--format", "png", "--count", "2", "--answers", "--seed", "3", out.Str()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::vector<std::string> lines = outcome.OutLines();
    // Two mazes, each with a puzzle and an answer image, make four lines, and the book is the
    // fifth. ASSERT, because back() below needs a line to exist.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), book) << "the book last, once it is complete";
    EXPECT_EQ(out.FileNames().size(), 4u);
    EXPECT_NE(PdfInfo(book).find("Pages:           4\n"), std::string::npos);
}

// The book's bytes, its creation date blanked.
std::string BookBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string date = "/CreationDate (";
    // The date is overwritten in place up to its closing parenthesis and never cut out, so the
    // length and the position of each other byte stay the same. A book with no such entry comes
    // back unchanged.
    for (std::size_t at = bytes.find(date); at != std::string::npos; at = bytes.find(date, at + 1))
        for (std::size_t i = at + date.size(); i < bytes.size() && bytes[i] != ')'; ++i)
            bytes[i] = '0';
    return bytes;
}

// Page order and content must not depend on which thread finishes first. Each option set is run
// with 1, 4 and 15 jobs and the same seed, and the books are compared byte for byte.
TEST(BookTest, AnyJobsWriteTheSameBook) {
    // The book alone: its pages are finished on as many threads as the run has jobs.
    const std::vector<std::vector<std::string>> runs = {
        {"--size", "512", "--count", "9", "--answers", "--per-page", "4", "--walls", "thin"},
        {"--cells", "41x41", "--shape", "heart", "--count", "5", "--answers", "--per-page", "2"},
        {"--grid", "hex", "--rooms", "15x12", "--count", "4", "--answers", "--per-page", "4"},
    };
    for (const std::vector<std::string>& run : runs) {
        // The options joined by spaces, used only to label failures.
        std::string books;
        for (const std::string& part : run)
            books += part + " ";
        SCOPED_TRACE(books);
        // Holds the book of the first run, the one with a single job, against which the later two
        // are compared.
        std::string first;
        for (const char* jobs : {"1", "4", "15"}) {
            // A new directory for each run, so that no book is written over the one before it.
            const test::TempDir out;
            const std::string book = (out.Path() / "b.pdf").string();
            std::vector<std::string> arguments = run;
            arguments.insert(arguments.end(), {"--seed", "7", "--jobs", jobs, "--book", book});
            const Outcome outcome = RunBatchCommand(arguments);
            ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
            // Compared through EXPECT_TRUE further down, which keeps a mismatch from printing two
            // whole PDFs into the log.
            const std::string bytes = BookBytes(book);
            if (first.empty())
                first = bytes;
            else
                EXPECT_TRUE(bytes == first) << "--jobs " << jobs << " against --jobs 1";
        }
    }
}

// `count` words `word` between spaces.
std::string LongText(const std::string& word, int count) {
    // Starts with one word and adds the rest, so no space is left at either end; a count below 1
    // still gives one word.
    std::string text = word;
    for (int i = 1; i < count; ++i)
        text += " " + word;
    return text;
}

// Runs the command with one bad set of options after another in the same directory. Each must fail
// with its own kind of error and leave no file, which is also what lets the next case start from
// the same state.
TEST(BookTest, WhatTheBookNeedsIsCheckedBeforeAnyMaze) {
    const test::TempDir dir;
    // A directory standing where the book should go.
    fs::create_directory(dir.Path() / "taken.pdf");
    const std::string missing = (dir.Path() / "missing" / "b.pdf").string();
    const std::string taken = (dir.Path() / "taken.pdf").string();
    const std::string manifest = (dir.Path() / "m.csv").string();
    const std::string link = (dir.Path() / "link.pdf").string();
    // The link's target does not exist, so a book written through the link would turn up as
    // nowhere.pdf.
    fs::create_symlink(dir.Path() / "nowhere.pdf", link);
    struct Case {
        std::vector<std::string> Arguments;
        std::string Message; // how the error begins (a reason may follow); empty: an argument error
    };
    // Messages are compared as prefixes: one that ends in a newline also fixes the end of its
    // line, while the others leave room for a reason. The byte strings each break UTF-8 in another
    // way: ED A0 80 would decode to U+D800, F4 90 80 80 to 0x110000, C0 AF is a two-byte form of
    // "/", and E3 81 lacks its third byte.
    const std::vector<Case> cases{
        {{"--book", missing}, "tessarin-batch: cannot create file " + missing},
        {{"--book", taken}, "tessarin-batch: cannot create file " + taken},
        {{"--book", ""}, ""}, // an empty name is an argument error
        {{"--book", link}, "tessarin-batch: cannot create file " + link}, // a link is not replaced
        {{"--book", manifest, "--manifest", manifest},
         "tessarin-batch: the manifest and the book cannot be the same file: " + manifest},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "\xff\xfe"},
         "tessarin-batch: the title is not UTF-8 text"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "a surrogate \xed\xa0\x80"},
         "tessarin-batch: the title is not UTF-8 text"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "past U+10FFFF \xf4\x90\x80\x80"},
         "tessarin-batch: the title is not UTF-8 text"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "overlong \xc0\xaf \xe0\x80\xaf"},
         "tessarin-batch: the title is not UTF-8 text"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "cut short \xe3\x81"},
         "tessarin-batch: the title is not UTF-8 text"},
        // Texts too long to leave the mazes room are named, and told from a paper too small.
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", std::string(100000, 'a')},
         "tessarin-batch: the title is too long: it leaves no room on the page for 1 mazes a page\n"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", std::string(100000, 'a'), "--corridor", "5"},
         "tessarin-batch: the title is too long: it leaves no room on the page for 1 mazes a page\n"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "Mazes", "--instructions",
          LongText("go", 20000)},
         "tessarin-batch: the instructions are too long: under the title they leave no room on the page for "
         "1 "
         "mazes a page\n"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--paper", "80x80mm", "--per-page", "16", "--title",
          "Mazes"},
         "tessarin-batch: the paper is too small for 16 mazes a page\n"},
        {{"--book", (dir.Path() / "b.pdf").string(), "--paper", "b5"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--per-page", "17"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--answers-per-page", "4"}, ""}, // without --answers
        {{"--book", (dir.Path() / "b.pdf").string(), "--answers", "--answers-per-page", "0"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--paper", "a3"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--paper", "20x297mm"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--walls", "hairline"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--corridor", "5", "--size", "768"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--corridor", "5", "--cells", "41x21"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--corridor", "0.5"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--corridor", "40", "--per-page", "16"},
         ""},                                                                             // no grid fits
        {{"--book", (dir.Path() / "b.pdf").string(), "--title", "Mazes \U0010FFFD"}, ""}, // no face has it
        {{"--book", (dir.Path() / "b.pdf").string(), "--instructions", "\U0010FFFD"}, ""},
        {{"--walls", "thin", dir.Str()}, ""}, // the JPEG keeps its blocks
        {{"--corridor", "5"}, ""},
        {{"--no-seed"}, ""},
        {{"--name-line"}, ""},
        {{"--instructions", "Go"}, ""},
        {{"--landscape"}, ""},
        {{"--book", (dir.Path() / "b.pdf").string(), "--per-page", "0"}, ""},
        {{"--title", "Mazes"}, ""},
        {{"--paper", "a4"}, ""},
        {{"--per-page", "2"}, ""},
    };
    for (const Case& c : cases) {
        // With a manifest, which is made only once the book's file is.
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.end(), {"--count", "2"});
        // A case that names its own manifest keeps it; the others get one here, so that a manifest
        // made too early would show up in the file list.
        if (std::find(c.Arguments.begin(), c.Arguments.end(), "--manifest") == c.Arguments.end())
            arguments.insert(arguments.end(), {"--manifest", manifest});
        const Outcome outcome = RunBatchCommand(arguments);
        // Some cases are a single flag, such as --no-seed, and have no second argument to show.
        SCOPED_TRACE(c.Arguments.front() + " " + (c.Arguments.size() > 1 ? c.Arguments[1] : ""));
        // An argument error has an exit code other than 0 and 1; code 1 belongs to the failures
        // that come with a message.
        if (c.Message.empty()) {
            EXPECT_NE(outcome.ExitCode, 0);
            EXPECT_NE(outcome.ExitCode, 1);
        } else {
            EXPECT_EQ(outcome.ExitCode, 1);
            EXPECT_EQ(outcome.Err.rfind(c.Message, 0), 0u) << outcome.Err;
        }
        EXPECT_EQ(outcome.Out, "");
        // The list must be empty although taken.pdf and link.pdf were made above, so this relies
        // on FileNames passing over directories and dangling links.
        EXPECT_EQ(dir.FileNames(), std::vector<std::string>{}) << "nothing written, not even a temporary";
    }
}

// The manifest and the book named by two paths of one directory, through a link or a bind mount:
// still one file, refused before anything is written.
TEST(BookTest, TheManifestAndTheBookAreComparedAsFilesNotPaths) {
    const test::TempDir dir;
    const fs::path real = dir.Path() / "real", linked = dir.Path() / "linked",
                   mounted = dir.Path() / "mounted";
    fs::create_directory(real);
    fs::create_directory(mounted);
    fs::create_directory_symlink(real, linked);
    // A bind mount needs privileges that an ordinary user lacks, so a failure here is expected and
    // only narrows what is checked.
    const bool bound = mount(real.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // Undoes the mount however the test ends. It is declared after `dir` and `mounted`, so it is
    // destroyed before them: the mount is gone before the temporary directory is, and the
    // reference to the path is still valid.
    struct Unmount {
        const fs::path& Path;
        bool Bound;
        ~Unmount() {
            if (Bound)
                umount(Path.c_str());
        }
    } unmount{mounted, bound};
    std::vector<fs::path> others{linked};
    if (bound)
        others.push_back(mounted);
    for (const fs::path& other : others) {
        SCOPED_TRACE(other.filename().string());
        // Neither x.pdf exists yet, so there are no two files to compare; that they are the same
        // has to be found from their directories and the shared name.
        const std::string manifest = (other / "x.pdf").string();
        const Outcome outcome = RunBatchCommand(
            {"--count", "2", "--manifest", manifest, "--book", (real / "x.pdf").string(), dir.Str()});
        EXPECT_EQ(outcome.ExitCode, 1);
        EXPECT_EQ(outcome.Err,
                  "tessarin-batch: the manifest and the book cannot be the same file: " + manifest + "\n");
        // `real` is what the link and the mount both lead to, so a file made through any of the
        // paths would show here.
        EXPECT_TRUE(fs::is_empty(real));
        EXPECT_TRUE(dir.FileNames().empty());
    }
    // Comes last, after the link has been checked. A failure recorded earlier still counts as a
    // failure, not as a skip.
    if (!bound)
        GTEST_SKIP() << "no bind mount here: checked through the link only";
}

// A run stopped part way leaves no book, not even a torn one, and the book of an earlier run
// stands as it was.
TEST(BookTest, AStoppedRunLeavesTheEarlierBookAsItWas) {
    const test::TempDir dir;
    const fs::path book = dir.Path() / "book.pdf";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the run starts.
    std::ofstream(book) << "an earlier book";
    // 100000 large mazes keep the run busy long enough for the signal to reach it part way.
    const Outcome outcome = RunBatchCommand(
        {"--book", book.string(), "--size", "1024", "--count", "100000", "--answers", "--jobs", "2"},
        [&](pid_t pid, const fs::path&) {
            // The book's temporary is made once the run is under way, its signals caught.
            test::WaitUntil(pid, [&] {
                // The temporary is known by its prefix, the book's name between dots, whatever
                // follows. Its presence shows that the signal arrives with a book already begun.
                for (const auto& entry : fs::directory_iterator(dir.Path()))
                    if (entry.path().filename().string().starts_with(".book.pdf."))
                        return true;
                return false;
            });
            kill(pid, SIGTERM);
        });
    // 128 plus the signal's number, the shell's way to report a death by signal: 143 for SIGTERM.
    EXPECT_EQ(outcome.ExitCode, 128 + SIGTERM) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
    EXPECT_EQ(test::ReadText(book), "an earlier book");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"book.pdf"}) << "no temporary left behind";
}

TEST(BookTest, PagesOfAPuzzleAndItsAnswer) {
    // Mazes are counted from 0 and pages from 1: with 6 a page, maze 5 is the last on page 1 and
    // maze 6 the first on page 2.
    EXPECT_EQ(PuzzlePage(0, 1), 1);
    EXPECT_EQ(PuzzlePage(5, 6), 1);
    EXPECT_EQ(PuzzlePage(6, 6), 2);
    // The arguments are the maze, the number of mazes, the puzzles a page and the answers a page.
    // Seven puzzles at 6 a page fill 2 pages, so the answers start on page 3 and maze 6 is on page
    // 4.
    EXPECT_EQ(AnswerPage(0, 7, 6, 6), 3);
    EXPECT_EQ(AnswerPage(6, 7, 6, 6), 4);
    EXPECT_EQ(AnswerPage(29, 30, 1, 1), 60);
    // Puzzles and answers may be packed differently: 30 puzzle pages come first, then 12 answers a
    // page, so mazes 0 to 11 share page 31 and maze 12 opens page 32.
    EXPECT_EQ(AnswerPage(0, 30, 1, 12), 31) << "compact keys";
    EXPECT_EQ(AnswerPage(11, 30, 1, 12), 31);
    EXPECT_EQ(AnswerPage(12, 30, 1, 12), 32);
}

} // namespace
} // namespace tessarin
