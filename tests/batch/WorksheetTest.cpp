// SPDX-License-Identifier: MIT
// Books as worksheets, read back through poppler: text sizes and places (pdftotext -bbox), the
// arrangement of the places for the maze's shape, the share of ink on a rendered page, the
// outline (pdftohtml -xml), the worksheet's parts, the faces and the grid --corridor chooses.
#include "BatchCommand.h"
#include "JpegFile.h"
#include "OutsideReaders.h"
#include "PngFile.h"
#include "TempDir.h"
#include "maze/MazeGrid.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::PdfPageWords;
using test::PdfWord;
using test::RunBatchCommand;

std::vector<PdfWord> WordsOf(const PdfPageWords& page, const std::string& text) {
    std::vector<PdfWord> words;
    std::copy_if(page.Words.begin(), page.Words.end(), std::back_inserter(words),
                 [&](const PdfWord& word) { return word.Text == text; });
    return words;
}

// Distinct values, a point apart at least.
std::size_t Distinct(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t count = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        count += i == 0 || values[i] - values[i - 1] > 1;
    return count;
}

// The fields of the manifest's rows under its header's names, one map a row.
std::vector<std::map<std::string, std::string>> ManifestRows(const std::string& path) {
    std::ifstream file(path);
    const auto fields = [](const std::string& line) {
        std::vector<std::string> found;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, ',');)
            found.push_back(field);
        return found;
    };
    std::string line;
    std::getline(file, line);
    const std::vector<std::string> names = fields(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(file, line)) {
        const std::vector<std::string> values = fields(line);
        std::map<std::string, std::string>& row = rows.emplace_back();
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
            row[names[i]] = values[i];
    }
    return rows;
}

// The faces a PDF embeds, as pdffonts names them without the subset's tag: "DejaVuSans".
std::set<std::string> FacesOf(const std::string& book) {
    std::string list;
    EXPECT_TRUE(test::RunTool("pdffonts " + test::ShellQuoted(book), &list));
    std::set<std::string> names;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t plus = line.find('+'); plus == 6)
            names.insert(line.substr(plus + 1, line.find(' ') - plus - 1));
    return names;
}

// The share of ink on a page rendered at 96 dpi: its darkness, summed and divided by the area.
double InkShare(const test::DecodedPng& page) {
    double ink = 0;
    for (const std::uint8_t grey : page.Grey)
        ink += (255 - grey) / 255.0;
    return ink / static_cast<double>(page.Grey.size());
}

struct LayoutCase {
    const char* Paper;
    bool Landscape;
    int PerPage;
    MazeShape Shape;
    int Columns; // the arrangement that makes this shape largest
    int Rows;
};

std::string ShapeText(MazeShape shape) {
    return std::to_string(shape.Width) + "x" + std::to_string(shape.Height);
}

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.Paper << (c.Landscape ? " landscape, " : ", ") << c.PerPage << " a page, "
         << ShapeText(c.Shape);
}

class BookLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Every puzzle page: START and GOAL 8 points high at least, beside the grid's top left and bottom
// right; numbers and footer 9 points at least; nothing off the page; the places in the columns
// and rows that make the maze largest. The answer page's keys likewise, under "Puzzle N, page P".
TEST_P(BookLayoutTest, TextsAreReadableAndPlacesFollowTheShape) {
    const LayoutCase& c = GetParam();
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    std::vector<std::string> arguments{"--book",     book,
                                       "--paper",    c.Paper,
                                       "--per-page", std::to_string(c.PerPage),
                                       "--cells",    ShapeText(c.Shape),
                                       "--count",    std::to_string(c.PerPage),
                                       "--seed",     "1000",
                                       "--walls",    "thin",
                                       "--answers",  "--title",
                                       "Mazes"};
    if (c.Landscape)
        arguments.push_back("--landscape");
    const Outcome outcome = RunBatchCommand(arguments);
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;

    for (const int pageNumber : {1, 2}) {
        SCOPED_TRACE("page " + std::to_string(pageNumber));
        const PdfPageWords page = test::PdfWords(book, pageNumber);
        EXPECT_EQ(page.Width > page.Height, c.Landscape);
        for (const PdfWord& word : page.Words) {
            EXPECT_GE(word.XMin, 0) << word.Text;
            EXPECT_LE(word.XMax, page.Width) << word.Text;
            EXPECT_LE(word.YMax, page.Height) << word.Text;
        }
        const std::vector<PdfWord> starts = WordsOf(page, "START"), goals = WordsOf(page, "GOAL");
        ASSERT_EQ(starts.size(), static_cast<std::size_t>(c.PerPage));
        ASSERT_EQ(goals.size(), starts.size());
        std::vector<double> columns, rows;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            EXPECT_GE(starts[i].Height(), 8);
            EXPECT_GE(goals[i].Height(), 8);
            // Reading order: each GOAL is its START's, below it and to its right.
            EXPECT_GT(goals[i].YMin, starts[i].YMax);
            EXPECT_GT(goals[i].XMax, starts[i].XMax);
            columns.push_back(starts[i].XMin);
            rows.push_back(starts[i].YMin);
        }
        EXPECT_EQ(Distinct(columns), static_cast<std::size_t>(c.Columns));
        EXPECT_EQ(Distinct(rows), static_cast<std::size_t>(c.Rows));
        for (const PdfWord& word : page.Words)
            if (word.Text != "START" && word.Text != "GOAL") {
                EXPECT_GE(word.Height(), 9) << word.Text;
            }
        // Each grid's caption just above its START: the number, or on the answer page "Puzzle N,".
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::string caption = pageNumber == 1 ? std::to_string(i + 1) : "Puzzle";
            EXPECT_TRUE(std::any_of(page.Words.begin(), page.Words.end(),
                                    [&](const PdfWord& word) {
                                        return word.Text == caption &&
                                               std::abs(word.XMin - starts[i].XMin) < 1 &&
                                               word.YMax <= starts[i].YMin + 1 &&
                                               word.YMax > starts[i].YMin - 12;
                                    }))
                << caption << " over START " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PapersPlacesAndShapes, BookLayoutTest,
    testing::Values(
        LayoutCase{"a4", false, 1, {63, 61}, 1, 1}, LayoutCase{"a4", false, 1, {201, 51}, 1, 1},
        LayoutCase{"a4", false, 1, {51, 201}, 1, 1}, LayoutCase{"a4", false, 4, {63, 61}, 2, 2},
        LayoutCase{"a4", false, 4, {201, 51}, 1, 4}, LayoutCase{"a4", false, 4, {51, 201}, 4, 1},
        LayoutCase{"a4", false, 6, {63, 61}, 2, 3}, LayoutCase{"a4", false, 6, {201, 51}, 1, 6},
        LayoutCase{"a4", false, 6, {51, 201}, 3, 2}, LayoutCase{"Letter", false, 1, {63, 61}, 1, 1},
        LayoutCase{"Letter", false, 4, {201, 51}, 1, 4}, LayoutCase{"Letter", false, 6, {51, 201}, 6, 1},
        LayoutCase{"A5", false, 1, {201, 51}, 1, 1}, LayoutCase{"A5", false, 4, {63, 61}, 2, 2},
        LayoutCase{"A5", false, 6, {63, 61}, 2, 3}, LayoutCase{"A5", false, 6, {201, 51}, 2, 3},
        LayoutCase{"a4", true, 4, {63, 61}, 2, 2}, LayoutCase{"a4", true, 6, {63, 61}, 3, 2},
        LayoutCase{"a4", true, 4, {201, 51}, 2, 2}, LayoutCase{"legal", false, 4, {51, 201}, 4, 1},
        LayoutCase{"148x210mm", false, 2, {51, 201}, 2, 1}, LayoutCase{"a5", false, 16, {63, 61}, 4, 4}),
    [](const testing::TestParamInfo<LayoutCase>& param) {
        std::string name = std::string(param.param.Paper) + (param.param.Landscape ? "Landscape" : "") + "_" +
                           std::to_string(param.param.PerPage) + "_a_page_" + ShapeText(param.param.Shape);
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)) && ch != '_'; }, '_');
        return name;
    });

// A page of one maze with thin walls inks at most 12 % of its area, even when --corridor fills
// the page with the grid; block walls ink far more.
TEST(WorksheetTest, APageOfThinWallsTakesLittleInk) {
    const test::TempDir dir, scratch;
    struct Case {
        std::vector<std::string> Arguments;
        bool Thin;
    };
    const std::vector<Case> cases{
        {{"--walls", "thin"}, true},
        {{"--walls", "thin", "--corridor", "3"}, true},
        {{"--walls", "thin", "--corridor", "3", "--paper", "legal"}, true},
        {{"--walls", "thin", "--corridor", "4", "--paper", "letter", "--landscape"}, true},
        {{"--walls", "thin", "--cells", "201x51"}, true},
        {{"--walls", "thin", "--cells", "51x201", "--paper", "a5"}, true},
        {{"--corridor", "3"}, false},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& argument : c.Arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        const std::string book = (dir.Path() / "b.pdf").string();
        std::vector<std::string> arguments{"--book", book, "--seed", "9", "--title", "Mazes"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const Outcome outcome = RunBatchCommand(arguments);
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        const double ink = InkShare(test::RenderPdfPage(book, 1, scratch.Path()));
        if (c.Thin)
            EXPECT_LE(ink, 0.12);
        else
            EXPECT_GT(ink, 0.2);
        EXPECT_GT(ink, 0.005) << "a maze is on the page";
    }
}

// The outline, as poppler's pdftohtml reads it: a bookmark to each puzzle, then "Answers" with a
// bookmark to each key under it, each on its page; and the greys in DeviceGray.
TEST(WorksheetTest, TheOutlineLeadsToEveryPuzzleAndTheAnswers) {
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    const Outcome outcome = RunBatchCommand(
        {"--book", book, "--count", "5", "--per-page", "2", "--answers", "--answers-per-page", "4"});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    std::string xml;
    ASSERT_TRUE(test::RunTool("pdftohtml -xml -stdout -i -q " + test::ShellQuoted(book), &xml));
    const std::string outline = xml.substr(xml.find("<outline>"));
    const std::string want = "<outline>\n"
                             "<item page=\"1\">Puzzle 1</item>\n"
                             "<item page=\"1\">Puzzle 2</item>\n"
                             "<item page=\"2\">Puzzle 3</item>\n"
                             "<item page=\"2\">Puzzle 4</item>\n"
                             "<item page=\"3\">Puzzle 5</item>\n"
                             "<item page=\"4\">Answers</item>\n"
                             "<outline>\n"
                             "<item page=\"4\">Puzzle 1</item>\n"
                             "<item page=\"4\">Puzzle 2</item>\n"
                             "<item page=\"4\">Puzzle 3</item>\n"
                             "<item page=\"4\">Puzzle 4</item>\n"
                             "<item page=\"5\">Puzzle 5</item>\n"
                             "</outline>\n"
                             "</outline>\n";
    EXPECT_EQ(outline.substr(0, want.size()), want);

    // The pages' greys, the answer paths', in DeviceGray.
    int drawings = 0;
    for (const std::string& drawing : test::InflatedStreams(test::ReadFileBytes(book))) {
        EXPECT_FALSE(test::HasRgbGrey(drawing));
        std::istringstream words(drawing);
        bool grey = false;
        for (std::string word; words >> word && !grey;)
            grey = word == "G" || word == "g";
        drawings += grey;
    }
    EXPECT_GE(drawings, 5);
}

// The worksheet's parts: instructions and the name line under the heading of puzzle pages only,
// no seeds on them with --no-seed (the answer pages keep theirs), compact keys with their
// puzzle's number and page, and the manifest's answer pages to match.
TEST(WorksheetTest, PuzzlePagesAndAnswerPagesCarryTheirParts) {
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    const std::string manifest = (dir.Path() / "m.csv").string();
    const Outcome outcome = RunBatchCommand(
        {"--book", book, "--count", "3", "--seed", "40", "--answers", "--answers-per-page", "3", "--no-seed",
         "--name-line", "--instructions", "Draw the way out.", "--title", "Week 2", "--manifest", manifest});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    std::string info;
    ASSERT_TRUE(test::RunTool("pdfinfo " + test::ShellQuoted(book), &info));
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << "three puzzle pages, one of answers";

    const auto text = [&](int page) {
        std::string words;
        for (const PdfWord& word : test::PdfWords(book, page).Words)
            words += word.Text + " ";
        return words;
    };
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string words = text(page);
        EXPECT_EQ(
            words.rfind("Week 2 Draw the way out. Name ______ Date ______ " + std::to_string(page) + " START",
                        0),
            0u)
            << words;
        EXPECT_EQ(words.find("seed"), std::string::npos) << words;
        EXPECT_NE(words.find("page " + std::to_string(page)), std::string::npos) << words;
    }
    const std::string answers = text(4);
    EXPECT_EQ(answers.rfind("Week 2 Answers ", 0), 0u) << answers;
    for (const char* part :
         {"Puzzle 1, page 1", "Puzzle 2, page 2", "Puzzle 3, page 3", "answers · page 4 ·"})
        EXPECT_NE(answers.find(part), std::string::npos) << part << " in " << answers;
    EXPECT_EQ(answers.find("seed"), std::string::npos)
        << "--no-seed keeps them off the answers too: " << answers;
    EXPECT_EQ(answers.find("Name"), std::string::npos);
    EXPECT_EQ(answers.find("Draw"), std::string::npos);

    const auto rows = ManifestRows(manifest);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("page"), std::to_string(i + 1));
        EXPECT_EQ(rows[i].at("answer_page"), "4");
    }
}

// A long footer (many seeds of twenty digits on small paper) breaks into lines at 9 points
// rather than shrinking, and stays on the page.
TEST(WorksheetTest, ALongFooterBreaksIntoLines) {
    const test::TempDir dir;
    const std::string book = (dir.Path() / "b.pdf").string();
    const Outcome outcome = RunBatchCommand({"--book", book, "--paper", "a5", "--per-page", "12", "--count",
                                             "12", "--seed", "18446744073709551600", "--cells", "15x15"});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const PdfPageWords page = test::PdfWords(book, 1);
    std::vector<double> footerLines;
    for (const PdfWord& word : page.Words)
        if (word.Text.size() >= 19 && std::isdigit(static_cast<unsigned char>(word.Text[0]))) {
            EXPECT_GE(word.Height(), 9) << word.Text;
            EXPECT_LE(word.XMax, page.Width - 30) << word.Text;
            EXPECT_LE(word.YMax, page.Height - 10) << word.Text;
            footerLines.push_back(word.YMin);
        }
    EXPECT_EQ(footerLines.size(), 12u);
    EXPECT_GE(Distinct(footerLines), 2u);
}

// Texts keep the Latin face where it has the characters: "Mazes" stands exactly as high in a
// title with Japanese as in one without (poppler's box follows the face's own ascent and
// descent), and the book with Japanese holds one face more. A character no face has is refused.
TEST(WorksheetTest, OnlyTheCharactersThatNeedItTakeAnotherFace) {
    const test::TempDir dir;
    const auto make = [&](const std::string& name, const std::string& title) {
        const std::string book = (dir.Path() / name).string();
        const Outcome outcome = RunBatchCommand({"--book", book, "--title", title, "--instructions", title});
        EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        return book;
    };
    const std::string latin = make("latin.pdf", "Mazes for Class 3");
    const std::string mixed = make("mixed.pdf", "Mazes for Class 3 迷路");
    const auto heights = [](const std::string& book) {
        std::vector<double> found;
        for (const PdfWord& word : WordsOf(test::PdfWords(book, 1), "Mazes"))
            found.push_back(word.Height());
        return found;
    };
    const std::vector<double> latinHeights = heights(latin), mixedHeights = heights(mixed);
    ASSERT_EQ(latinHeights.size(), 2u) << "the title and the instructions";
    ASSERT_EQ(mixedHeights.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(mixedHeights[i], latinHeights[i], 0.01);
    const std::set<std::string> latinFaces = FacesOf(latin), mixedFaces = FacesOf(mixed);
    EXPECT_TRUE(std::includes(mixedFaces.begin(), mixedFaces.end(), latinFaces.begin(), latinFaces.end()));
    EXPECT_EQ(mixedFaces.size(), latinFaces.size() + 1);

    const Outcome refused =
        RunBatchCommand({"--book", (dir.Path() / "x.pdf").string(), "--title", "Mazes \U0010FFFD"});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_NE(refused.Err.find("--title: no installed face has the character U+10FFFD"), std::string::npos)
        << refused.Err;
    EXPECT_FALSE(fs::exists(dir.Path() / "x.pdf"));
}

// The page texts take the face the set-up prefers for sans-serif even where no rule turns "sans"
// into "sans-serif" (Debian has one, the Windows programs' fonts folder has none): a set-up of
// the two faces that folder holds gives DejaVu Sans for the texts and DejaVu Sans Mono for the
// labels, not the labels' face for everything.
TEST(WorksheetTest, TheTextsTakeTheSansSerifFaceOfASetUpWithoutSystemRules) {
    const test::TempDir dir;
    const fs::path fonts = dir.Path() / "fonts";
    fs::create_directory(fonts);
    // Named so the labels' face comes first: asked for a family neither has, fontconfig would
    // rank the two alike and keep that order.
    const fs::path dejaVu = "/usr/share/fonts/truetype/dejavu";
    fs::create_symlink(dejaVu / "DejaVuSansMono.ttf", fonts / "1.ttf");
    fs::create_symlink(dejaVu / "DejaVuSans.ttf", fonts / "2.ttf");
    const fs::path setUp = dir.Path() / "fonts.conf";
    std::ofstream(setUp) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                         << "  <dir>" << fonts.string() << "</dir>\n"
                         << "  <cachedir>" << (dir.Path() / "cache").string() << "</cachedir>\n"
                         << "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family>"
                            "</prefer></alias>\n</fontconfig>\n";
    const std::string book = (dir.Path() / "b.pdf").string();
    const Outcome outcome = RunBatchCommand({"--book", book, "--title", "Mazes", "--answers"}, {}, false, {},
                                            {"FONTCONFIG_FILE=" + setUp.string()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    EXPECT_EQ(FacesOf(book), (std::set<std::string>{"DejaVuSans", "DejaVuSansMono"}));
}

// --corridor: the grid fills the puzzle's place with passages that wide or a little wider, in
// either wall style; the manifest gives the grid chosen. The passage is measured from START's
// left (the grid's left edge) to GOAL's right (its right edge).
TEST(WorksheetTest, CorridorChoosesTheGridForThePassages) {
    const test::TempDir dir;
    struct Case {
        std::vector<std::string> Arguments;
        double Millimetres;
        double Passage; // a passage's share of a grid pair of 16 units
    };
    const std::vector<Case> cases{
        {{"--corridor", "5"}, 5, 8},
        {{"--corridor", "5", "--walls", "thin"}, 5, 13.5},
        {{"--corridor", "8", "--per-page", "4", "--walls", "thin"}, 8, 13.5},
        {{"--corridor", "2.5", "--paper", "letter", "--landscape", "--per-page", "2"}, 2.5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments[1]);
        const std::string book = (dir.Path() / "b.pdf").string();
        const std::string manifest = (dir.Path() / "m.csv").string();
        std::vector<std::string> arguments{"--book", book, "--manifest", manifest, "--seed", "2"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        const Outcome outcome = RunBatchCommand(arguments);
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        const auto rows = ManifestRows(manifest);
        ASSERT_EQ(rows.size(), 1u);
        const auto column = [&](const std::string& name) { return std::stoi(rows[0].at(name)); };
        const int width = column("width"), height = column("height");
        EXPECT_EQ(width % 2, 1);
        EXPECT_EQ(height % 2, 1);
        const PdfPageWords page = test::PdfWords(book, 1);
        const PdfWord start = WordsOf(page, "START").at(0), goal = WordsOf(page, "GOAL").at(0);
        const double passage = (goal.XMax - start.XMin) / (8.0 * width) * c.Passage * 25.4 / 72;
        EXPECT_GE(passage, c.Millimetres * 0.995);
        EXPECT_LE(passage, c.Millimetres * 1.15) << "only a little wider";
    }
}

} // namespace
} // namespace tessarin
