// SPDX-License-Identifier: MIT
// Books for print and worksheets from the command line, read back by poppler: the options reach
// the pages (boxes, gutter, page numbers, levels in order), the page words come in the locale's
// language or --language's, PNG files at print resolution read back by libpng, SVG titles, and
// the messages of runs that cannot be made or whose book is not written.
#include "BatchCommand.h"
#include "OutsideReaders.h"
#include "PngFile.h"
#include "TempDir.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <locale.h>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::RunBatchCommand;

// Runs the command, then searches what it wrote: books as strings of words and pdfinfo output, PNG
// files pixel by pixel, SVG files and messages as text. The table-driven tests share one body per
// table, which builds the arguments, checks the exit code and then applies the row's own
// expectations. Words puts a space after each word, the last included, so an expected page ending
// carries a trailing space and a page without words gives an empty string. Page numbers passed to
// Words count the PDF's pages from 1, whatever number is printed on them.
std::string Words(const std::string& book, int page) {
    std::string text;
    for (const test::PdfWord& word : test::PdfWords(book, page).Words)
        text += word.Text + " ";
    return text;
}

// The options go before the quoted path. EXPECT is used because ASSERT cannot stand in a function
// that returns a value; after a failed run the caller searches whatever output there was.
std::string Info(const std::string& book, const std::string& options = {}) {
    std::string info;
    EXPECT_TRUE(test::RunTool("pdfinfo " + options + " " + test::ShellQuoted(book), &info));
    return info;
}

struct CommandBookCase {
    const char* Name;
    std::vector<std::string> Arguments; // besides --book and --seed 30
    // Called after a run that ended with 0 and an empty stderr, with the paths of the two files it
    // was asked to write.
    std::function<void(const std::string& book, const std::string& manifest)> Check;
};

class PrintBookTest : public testing::TestWithParam<CommandBookCase> {};

TEST_P(PrintBookTest, TheOptionsReachThePages) {
    const CommandBookCase& c = GetParam();
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string(), manifest = (dir.Path() / "m.csv").string();
    std::vector<std::string> arguments{"--book", book, "--seed", "30", "--manifest", manifest};
    // The row's arguments come after the common ones, so a row can add options but should not
    // repeat --book, --seed or --manifest: the parser refuses an option given twice.
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const Outcome outcome = RunBatchCommand(arguments);
    // Fatal, because Check would otherwise try to read a book that may not exist.
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    // Warnings count as failures here, so a new row needs passages wide enough to avoid the one
    // about a pencil's line.
    EXPECT_EQ(outcome.Err, "");
    c.Check(book, manifest);
}

const CommandBookCase CommandBookCases[] = {
    {"SixByNineForPrint",
     {"--paper", "6x9in", "--bleed", "3.175", "--gutter", "10", "--first-page", "2", "--count", "2",
      "--answers", "--answers-on-right", "--footer", "page", "--cells", "21x31"},
     [](const std::string& book, const std::string& manifest) {
         // With -f and -l pdfinfo prints the boxes page by page, in the "Page    1 TrimBox:" form
         // searched for below.
         const std::string info = Info(book, "-box -f 1 -l 5");
         EXPECT_NE(info.find("Pages:           5\n"), std::string::npos)
             << "pages 2 and 3, a blank 4, answers on 5 and 6";
         // 6 by 9 inches is 432 by 648 points and a bleed of 3.175 mm is 9 points. The trimmed
         // page therefore runs from 9 to 9 + 432 = 441 across and from 9 to 9 + 648 = 657 up.
         EXPECT_NE(info.find("Page    1 TrimBox:       9.00     9.00   441.00   657.00"), std::string::npos)
             << info;
         // The bleed adds 9 points on both sides: 432 + 18 = 450 and 648 + 18 = 666. Checking the
         // last page shows that the answers have the same boxes as the puzzles.
         EXPECT_NE(info.find("Page    5 BleedBox:      0.00     0.00   450.00   666.00"), std::string::npos)
             << info;
         // Numbering starts at 2, so the printed number is the PDF page plus one.
         EXPECT_TRUE(Words(book, 1).ends_with(" page 2 ")) << Words(book, 1);
         // The blank page that moves the answers to a right-hand page carries no footer either.
         EXPECT_EQ(Words(book, 3), "");
         // PDF page 4 is printed page 5. Its key refers to the puzzle by the printed page 2, not
         // by its place in the PDF.
         EXPECT_NE(Words(book, 4).find("Puzzle 1, page 2"), std::string::npos) << Words(book, 4);
         EXPECT_TRUE(Words(book, 4).ends_with(" answers · page 5 ")) << Words(book, 4);
         // The gutter: inside on the right of page 2, on the left of page 3.
         const auto leftmost = [&](int page) {
             // Larger than any position on the page; a page without words would return it and fail
             // the comparison.
             double left = 1e9;
             for (const test::PdfWord& word : test::PdfWords(book, page).Words)
                 left = std::min(left, word.XMin);
             return left;
         };
         // Page 3 starts further right than page 2 by the gutter: 10 mm is 10 * 72 / 25.4 = 28.35
         // points, and a difference of up to 1.5 points passes.
         EXPECT_NEAR(leftmost(2) - leftmost(1), 10 * 72 / 25.4, 1.5);
         std::ifstream rows(manifest);
         std::string header, first;
         std::getline(rows, header);
         std::getline(rows, first);
         // The manifest too gives printed page numbers. The commas at both ends make this match
         // whole fields: a page 12 would not pass for 2.
         EXPECT_NE(first.find(",2,5,toppling-posts,"), std::string::npos)
             << "page and answer page: " << first;
     }},
    {"LevelsInTheirOrder",
     {"--levels", "hard:1,easy:2", "--show-level", "word", "--answers", "--per-page", "3", "--cells",
      "21x21"},
     [](const std::string& book, const std::string& manifest) {
         const std::string puzzles = Words(book, 1);
         const std::size_t hard = puzzles.find("hard"), easy = puzzles.find("easy"),
                           again = puzzles.find("easy", easy + 1);
         // A missing word gives npos, the largest value. A missing "hard" or first "easy" fails
         // one of the comparisons, but a missing second "easy" would pass easy < again, hence the
         // separate check.
         EXPECT_TRUE(hard < easy && easy < again && again != std::string::npos) << puzzles;
         // The two algorithms follow the order of the levels, and prim is named once though two
         // mazes use it.
         EXPECT_NE(puzzles.find("· backtracker, prim ·"), std::string::npos) << puzzles;
         std::ifstream rows(manifest);
         std::string line;
         std::getline(rows, line);
         EXPECT_TRUE(line.ends_with(",false_branch_depth,level")) << line;
         std::vector<std::string> levels;
         while (std::getline(rows, line)) {
             // The level is the last column, as the header check above makes sure, so the text
             // after the last comma is enough.
             levels.push_back(line.substr(line.rfind(',') + 1));
             // Ties the level to the algorithm in the same row: backtracker for hard, prim for the
             // others.
             EXPECT_NE(line.find(levels.back() == "hard" ? ",backtracker," : ",prim,"), std::string::npos)
                 << line;
         }
         // hard:1,easy:2 gives 1 + 2 = 3 rows in the order written on the command line, not sorted
         // by difficulty.
         EXPECT_EQ(levels, (std::vector<std::string>{"hard", "easy", "easy"}));
     }},
    {"DifficultyAsStars",
     {"--difficulty", "medium", "--show-level", "stars", "--count", "1", "--labels", "arrows"},
     [](const std::string& book, const std::string&) {
         const std::string words = Words(book, 1);
         // The space is the one Words adds, so the word has to end with the two stars.
         EXPECT_NE(words.find("★★ "), std::string::npos) << words;
         EXPECT_EQ(words.find("START"), std::string::npos) << "arrows alone: " << words;
     }},
};

INSTANTIATE_TEST_SUITE_P(Books, PrintBookTest, testing::ValuesIn(CommandBookCases),
                         [](const testing::TestParamInfo<CommandBookCase>& param) {
                             return std::string(param.param.Name);
                         });

// The page words in the locale's language, or --language's whatever the locale.
struct WordsCase {
    const char* Name;
    const char* Locale;
    std::vector<std::string> Language; // --language and its value, or nothing
    const char* Answers;               // the answer page's heading
    const char* Caption;               // over the key
    const char* Message;               // an argument error's hint, in the locale's language
};

class PageWordsTest : public testing::TestWithParam<WordsCase> {};

// Two runs per row: one makes a book and reads its answer page, the other fails on purpose.
// Together they show that --language changes the words on the page while the messages still follow
// the locale.
TEST_P(PageWordsTest, TheBooksWordsComeFromTheCatalog) {
    const WordsCase& c = GetParam();
    const locale_t wanted = newlocale(LC_ALL_MASK, c.Locale, nullptr);
    // Checked before the command runs, so that a locale missing from the machine is reported as
    // such and not as wrong words in the book.
    ASSERT_NE(wanted, nullptr) << c.Locale << " is not installed: script/bootstrap test makes it";
    freelocale(wanted);
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    std::vector<std::string> arguments{"--book", book, "--answers", "--seed", "3", "--name-line"};
    arguments.insert(arguments.end(), c.Language.begin(), c.Language.end());
    const Outcome outcome = RunBatchCommand(arguments, {}, false, {}, {}, c.Locale);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    // Without --count the book has one puzzle, on page 1, so its answers are on page 2.
    const std::string answers = Words(book, 2);
    // Searching backwards from position 0 can match at the very start and nowhere else, so the
    // heading has to be the page's first word.
    EXPECT_EQ(answers.rfind(std::string(c.Answers) + " ", 0), 0u) << answers;
    EXPECT_NE(answers.find(c.Caption), std::string::npos) << answers;

    // No language is called xx, so this is an argument error, ending with 2 and the hint.
    const Outcome wrong = RunBatchCommand({"--book", book, "--language", "xx"}, {}, false, {}, {}, c.Locale);
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_NE(wrong.Err.find(c.Message), std::string::npos) << wrong.Err;
}

// The last two rows set the language against the locale: Japanese pages with an English hint, then
// English pages with a Japanese one.
const WordsCase WordsCases[] = {
    {"C", "C", {}, "Answers", "Puzzle 1, page 1", "Try 'tessarin-batch --help'"},
    {"Japanese", "ja_JP.UTF-8", {}, "こたえ", "もんだい 1（1 ページ）", "詳しくは"},
    {"JapaneseInC",
     "C",
     {"--language", "ja"},
     "こたえ",
     "もんだい 1（1 ページ）",
     "Try 'tessarin-batch --help'"},
    {"EnglishInJapanese", "ja_JP.UTF-8", {"--language", "en"}, "Answers", "Puzzle 1, page 1", "詳しくは"},
};

INSTANTIATE_TEST_SUITE_P(Languages, PageWordsTest, testing::ValuesIn(WordsCases),
                         [](const testing::TestParamInfo<WordsCase>& param) {
                             return std::string(param.param.Name);
                         });

// A PNG drawn for 300 pixels an inch: as many inches, each pixel the 96 ppi picture's pixel its
// middle falls in.
TEST(PrintResolutionTest, PngAtThreeHundredPixelsAnInch) {
    const test::TempDir screen, print;
    // The same seed and cells go into both directories, so the resolution is the one thing that
    // differs between the two runs.
    for (const auto& [dir, ppi] : {std::pair{&screen, "96"}, std::pair{&print, "300"}}) {
        const Outcome outcome = RunBatchCommand(
            {"--cells", "41x21", "--format", "png", "--seed", "9", "--answers", "--ppi", ppi, dir->Str()});
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    }
    // Two files in each directory, the maze and its answer key. They are paired by their place in
    // the list, which relies on both directories giving matching names in the same order.
    for (std::size_t i = 0; i < 2; ++i) {
        const test::DecodedPng small = test::DecodePngFile((screen.Path() / screen.FileNames()[i]).string());
        const test::DecodedPng large = test::DecodePngFile((print.Path() / print.FileNames()[i]).string());
        EXPECT_EQ(small.Width, 336);
        // 336 pixels at 96 to the inch are 3.5 inches, and 3.5 * 300 = 1050. Fatal, like the
        // height, because the loop below reads pixels by these sizes.
        ASSERT_EQ(large.Width, 1050);
        ASSERT_EQ(large.Height, 600);
        // PNG stores its resolution per metre: 300 / 0.0254 = 11811.02, kept as a whole number.
        EXPECT_EQ(large.PixelsPerMetreX, 11811u);
        EXPECT_EQ(large.PixelsPerMetreY, 11811u);
        EXPECT_EQ(large.PhysUnit, PNG_RESOLUTION_METER);
        EXPECT_EQ(large.BitDepth, small.BitDepth) << "the same levels";
        // Counted and checked once, as an expectation per pixel could print up to 1050 * 600 =
        // 630,000 failures.
        int wrong = 0;
        // The middle of pixel x is x + 0.5, which scaled by 96 / 300 is (2x + 1) * 96 / 600 in
        // whole numbers. Pixel 5 gives 1056 / 600 = 1, and the last, 1049, gives 335, the small
        // picture's last column.
        for (int y = 0; y < large.Height; ++y)
            for (int x = 0; x < large.Width; ++x)
                wrong += large.At(x, y) != small.At((2 * x + 1) * 96 / 600, (2 * y + 1) * 96 / 600);
        EXPECT_EQ(wrong, 0);
    }
}

// Grids of cells too: the picture as many inches wide, the SVG titled.
TEST(PrintResolutionTest, GridsOfCellsAtPrintResolution) {
    const test::TempDir screen, print, svg;
    ASSERT_EQ(
        RunBatchCommand({"--grid", "hex", "--rooms", "9x7", "--format", "png", "--seed", "2", screen.Str()})
            .ExitCode,
        0);
    ASSERT_EQ(RunBatchCommand({"--grid", "hex", "--rooms", "9x7", "--format", "png", "--seed", "2", "--ppi",
                               "300", print.Str()})
                  .ExitCode,
              0);
    const test::DecodedPng small = test::DecodePngFile((screen.Path() / screen.FileNames()[0]).string());
    const test::DecodedPng large = test::DecodePngFile((print.Path() / print.FileNames()[0]).string());
    // Adding 48, half of 96, rounds to the nearest pixel: a width of 101 would give 30348 / 96 =
    // 316 for an exact 315.6.
    EXPECT_EQ(large.Width, (small.Width * 300 + 48) / 96);
    EXPECT_EQ(large.Height, (small.Height * 300 + 48) / 96);
    EXPECT_EQ(large.PixelsPerMetreX, 11811u);
    ASSERT_EQ(
        RunBatchCommand({"--grid", "polar", "--rooms", "5", "--format", "svg", "--title", "Rings", svg.Str()})
            .ExitCode,
        0);
    EXPECT_NE(test::ReadText(svg.Path() / svg.FileNames()[0]).find("<title>Rings</title>"),
              std::string::npos);
}

TEST(PrintResolutionTest, SvgFilesCarryTheTitle) {
    const test::TempDir titled, plain;
    ASSERT_EQ(RunBatchCommand({"--format", "svg", "--title", "Mazes & <more>", titled.Str()}).ExitCode, 0);
    ASSERT_EQ(RunBatchCommand({"--format", "svg", plain.Str()}).ExitCode, 0);
    const std::string withTitle = test::ReadText(titled.Path() / titled.FileNames()[0]);
    // The title is escaped, since a bare & or < would make the SVG invalid XML. The leading ">"
    // and line break require the title to come straight after a tag, on a line of its own.
    EXPECT_NE(withTitle.find(">\n<title>Mazes &amp; &lt;more&gt;</title>"), std::string::npos)
        << withTitle.substr(0, 400);
    // Without --title the element is left out, not written empty.
    EXPECT_EQ(test::ReadText(plain.Path() / plain.FileNames()[0]).find("<title>"), std::string::npos);
}

// Refused with a message and nothing written: usage errors with 2, a layout the paper cannot
// hold with 1, as a paper too small for --per-page.
struct RefusedCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Message;
    // Rows for usage errors leave this out; MarginsTooWide sets 1, because its options are valid
    // one by one and fail when the page is laid out.
    int ExitCode = 2;
};

class RefusedPrintOptionTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPrintOptionTest, RefusedBeforeAnyFile) {
    const RefusedCase& c = GetParam();
    const test::TempDir dir;
    // The rows give b.pdf as a relative path or name no output, so a file written by mistake would
    // land in this directory.
    const test::ScopedCurrentDir inside(dir.Path());
    const Outcome outcome = RunBatchCommand(c.Arguments);
    EXPECT_EQ(outcome.ExitCode, c.ExitCode);
    EXPECT_NE(outcome.Err.find(c.Message), std::string::npos) << outcome.Err;
    EXPECT_TRUE(test::DirectoryEntries(dir.Path()).empty());
}

// Message is a part of the expected text. PpiOutOfRange is one above the limit, LevelsMisspelt has
// a valid first level before the wrong one, and MarginsTooWide asks for 200 mm of margins on A5,
// which is 148 mm wide.
const RefusedCase RefusedCases[] = {
    {"PpiForJpeg", {"--ppi", "300"}, "--ppi is for png files"},
    {"PpiOutOfRange", {"--ppi", "1201", "--format", "png"}, "from 96 to 1200"},
    {"LevelsWithCount",
     {"--book", "b.pdf", "--levels", "easy:2", "--count", "2"},
     "--count and --levels cannot be given together"},
    {"LevelsMisspelt", {"--book", "b.pdf", "--levels", "easy:2,tricky:1"}, "--levels: expected easy:N"},
    {"LevelWithoutLevels", {"--book", "b.pdf", "--show-level", "word"}, "--show-level needs --levels"},
    {"TitleForJpeg", {"--title", "T"}, "--title needs --book or --format svg"},
    {"RightWithoutAnswers", {"--book", "b.pdf", "--answers-on-right"}, "--answers-on-right needs --answers"},
    {"PaperInFeet", {"--book", "b.pdf", "--paper", "1x1ft"}, "WxHin"},
    {"MarginsTooWide", {"--book", "b.pdf", "--margins", "100", "--paper", "a5"}, "leave no room", 1},
    {"UnknownLanguage", {"--book", "b.pdf", "--language", "de"}, "no catalog of page words"},
};

INSTANTIATE_TEST_SUITE_P(Options, RefusedPrintOptionTest, testing::ValuesIn(RefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& param) {
                             return std::string(param.param.Name);
                         });

TEST(PrintMessagesTest, ARunWhoseBookIsNotWrittenSaysSo) {
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    // The book alone: the message gives the reason and counts the mazes made for the book.
    const Outcome alone =
        RunBatchCommand({"--count", "2", "--seed", "5", "--min-solution", "1861", "--book", book});
    EXPECT_EQ(alone.ExitCode, 1);
    EXPECT_EQ(alone.Err, "tessarin-batch: none of 1000 mazes drawn in a row had a solution of at least 1861 "
                         "cells; the book was not written (0 of its 2 mazes were made)\n");
    // With a directory as well, the message counts the mazes written as files and mentions the
    // book separately.
    const Outcome both =
        RunBatchCommand({"--count", "2", "--seed", "5", "--min-solution", "1861", "--book", book, dir.Str()});
    EXPECT_NE(both.Err.find("0 of 2 mazes were written, the book was not\n"), std::string::npos) << both.Err;
    // The book and the mazes' files share this directory, so one look covers both runs.
    EXPECT_TRUE(dir.FileNames().empty());
}

TEST(PrintMessagesTest, NarrowPassagesAreWarnedOfWithTheCorridorThatFits) {
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    // The three runs use the same path, each over the book of the run before. A warning does not
    // stop a run: the exit code is 0 every time.
    const Outcome narrow = RunBatchCommand({"--book", book, "--size", "1024"});
    ASSERT_EQ(narrow.ExitCode, 0) << narrow.Err;
    EXPECT_EQ(narrow.Err,
              "tessarin-batch: warning: the book's passages are 1.4 mm wide, narrower than a pencil's "
              "line (2 mm); --corridor 2 gives 89x117 cells whose passages fit\n");
    // On a grid of cells the corridor gives rooms, not cells.
    const Outcome hex = RunBatchCommand({"--book", book, "--grid", "hex", "--rooms", "101x101"});
    ASSERT_EQ(hex.ExitCode, 0) << hex.Err;
    EXPECT_EQ(hex.Err,
              "tessarin-batch: warning: the book's passages are 1.5 mm wide, narrower than a pencil's "
              "line (2 mm); --corridor 2 makes them fit\n");
    // Thin walls leave the same grid wide passages.
    const Outcome thin = RunBatchCommand({"--book", book, "--size", "1024", "--walls", "thin"});
    ASSERT_EQ(thin.ExitCode, 0) << thin.Err;
    // The whole of stderr is empty, so this run raised no other warning either.
    EXPECT_EQ(thin.Err, "");
}

} // namespace
} // namespace tessarin
