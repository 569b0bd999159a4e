// SPDX-License-Identifier: MIT
// The book's layouts for print and for worksheets, made with MazeBook itself and read back by
// poppler: the words where pdftotext -bbox finds them, the boxes pdfinfo -box gives, the
// document's own objects, and a page rendered where a drawing has no words (the arrows).
#include "formats/MazeBook.h"

#include "OutsideReaders.h"
#include "PictureFixtures.h"
#include "TempDir.h"
#include "files/ByteSink.h"
#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// Layout lengths are in points, so a case writes 10 * Mm for ten millimetres, about 28.3 points.
constexpr double Mm = PointsPerMillimetre;

// A book of `puzzles` mazes of 21 x 21 cells, levels 1, 2, 3, 1, ... in turn, with their answers
// when asked; written to `path`.
void MakeBook(const BookLayout& given, int puzzles, bool answers, const std::string& path) {
    // Works on a copy so that the shape and date below can replace whatever the case set; a case
    // that sets Shape or Created has no effect here.
    BookLayout layout = given;
    layout.Shape = {21, 21};
    layout.Created = "2027-01-02T10:00:00";
    const VectorLabelFace face(test::Font96());
    MemorySink sink;
    MazeBook book(layout, face, sink);
    // One buffer holds each maze in turn, so by the time the answers start the puzzles' cells are
    // gone and each maze has to be made again.
    std::vector<std::uint8_t> cells(21 * 21);
    const MazeGrid grid{21, 21, cells.data()};
    const auto add = [&](int i, bool key) {
        // The seed depends on i alone, so the answer pass makes exactly the maze that the puzzle
        // pass made for the same i.
        MazeRandom random(100 + static_cast<std::uint64_t>(i));
        MakeMaze(grid, random);
        const std::vector<MazeCell> solution = key ? SolveMaze(grid) : std::vector<MazeCell>{};
        // Number, seed and level all come from i: i = 0 is puzzle 1 with seed 100 and level 1, and
        // i = 3 is puzzle 4 with seed 103 and level 1 again.
        book.Add({layout.Shape, grid, solution, layout.Walls}, static_cast<std::uint64_t>(i) + 1,
                 100 + static_cast<std::uint64_t>(i), i % 3 + 1);
    };
    for (int i = 0; i < puzzles; ++i)
        add(i, false);
    if (answers) {
        // Separates the two passes: what is added before it is a puzzle, what is added after it is
        // an answer with its solution.
        book.StartAnswers();
        for (int i = 0; i < puzzles; ++i)
            add(i, true);
    }
    book.Finish();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a reader opens it. Binary mode keeps the bytes from being translated.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(sink.Bytes.data()),
               static_cast<std::streamsize>(sink.Bytes.size()));
}

// Returns the raw bytes, so a search in them sees only what the PDF holds uncompressed, such as
// dictionary keys.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "MediaBox", "TrimBox" ... of one page as pdfinfo -box gives them: left, bottom, right, top.
std::vector<double> Box(const std::string& path, int page, const std::string& name) {
    std::string info;
    EXPECT_TRUE(test::RunTool("pdfinfo -box -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                  " " + test::ShellQuoted(path),
                              &info));
    // pdfinfo pads the page number to four columns, so the four spaces written here match pages 1
    // to 9 only.
    const std::string key = "Page    " + std::to_string(page) + " " + name + ":";
    const std::size_t at = info.find(key);
    // A missing box fails the test but still returns four numbers, because callers index up to
    // box[3] without checking.
    if (at == std::string::npos) {
        ADD_FAILURE() << key << " not in\n" << info;
        return {0, 0, 0, 0};
    }
    std::istringstream numbers(info.substr(at + key.size()));
    std::vector<double> box(4);
    numbers >> box[0] >> box[1] >> box[2] >> box[3];
    return box;
}

int PageCount(const std::string& path) {
    std::string info;
    EXPECT_TRUE(test::RunTool("pdfinfo " + test::ShellQuoted(path), &info));
    const std::size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:"; std::stoi passes over the padding that follows.
    // Without the line the count is 0, which no expected count equals.
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

// The page's words joined by spaces, in pdftotext's order.
std::string Joined(const test::PdfPageWords& words) {
    // pdftotext splits at blanks, so a phrase such as "page 5 · toppling-posts" can only be
    // searched for once its words are joined again.
    std::string text;
    for (const test::PdfWord& word : words.Words)
        text += (text.empty() ? "" : " ") + word.Text;
    return text;
}

// Matches a whole word exactly and returns the first one, or null if there is none. The pointer
// leads into `words`, which has to outlive it.
const test::PdfWord* Find(const test::PdfPageWords& words, const std::string& text) {
    const auto found = std::find_if(words.Words.begin(), words.Words.end(),
                                    [&](const test::PdfWord& word) { return word.Text == text; });
    return found == words.Words.end() ? nullptr : &*found;
}

double LeftmostWord(const test::PdfPageWords& words) {
    // Starting from the page's width means that a page without words returns that width, which
    // meets any lower bound; the checks for an upper bound are what notice missing text.
    double left = words.Width;
    for (const test::PdfWord& word : words.Words)
        left = std::min(left, word.XMin);
    return left;
}

double RightmostWord(const test::PdfPageWords& words) {
    double right = 0;
    for (const test::PdfWord& word : words.Words)
        right = std::max(right, word.XMax);
    return right;
}

// One row of the layout table: Set changes a default layout, MakeBook writes the book from it, and
// Check reads the finished file back.
struct LayoutCase {
    const char* Name;
    std::function<void(BookLayout&)> Set;
    // Counts the puzzles only; with Answers and one maze to a page, 2 puzzles make 4 pages.
    int Puzzles;
    bool Answers;
    // What the book must show; `path` is its file.
    std::function<void(const std::string& path)> Check;
};

class MazeBookLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(MazeBookLayoutTest, PagesShowTheLayout) {
    const LayoutCase& c = GetParam();
    BookLayout layout;
    layout.Title = "Layout";
    layout.Method = "toppling-posts";
    // Runs after the common title and method are set, so a case can replace them, as the gutter
    // case does with its long title.
    c.Set(layout);
    const test::TempDir dir;
    const std::string path = (dir.Path() / "book.pdf").string();
    // The book is finished and on disk before Check runs, since Check knows it only by its path.
    MakeBook(layout, c.Puzzles, c.Answers, path);
    c.Check(path);
}

const LayoutCase LayoutCases[] = {
    {"GutterOnTheInsideOfEachPage",
     [](BookLayout& l) {
         // The gutter adds to the margin on the inside edge only: 10 + 12 = 22 mm inside, 10 mm
         // outside.
         l.Margin = 10 * Mm;
         l.Gutter = 12 * Mm;
         l.Title = "A title long enough to reach across the page from margin to margin, and on";
     },
     2, false,
     [](const std::string& path) {
         // Page 1 is a right-hand page: its inside margin is on the left; page 2 the other way.
         const test::PdfPageWords odd = test::PdfWords(path, 1), even = test::PdfWords(path, 2);
         // 22 mm is about 62.4 points, so the first word has to start between about 61.9 and 65.4.
         // The lower bound keeps text out of the gutter; the upper one shows that the margin is
         // used and not merely respected.
         EXPECT_GE(LeftmostWord(odd), 22 * Mm - 0.5);
         EXPECT_LT(LeftmostWord(odd), 22 * Mm + 3);
         EXPECT_LE(RightmostWord(odd), odd.Width - 10 * Mm + 0.5);
         EXPECT_GE(LeftmostWord(even), 10 * Mm - 0.5);
         EXPECT_LT(LeftmostWord(even), 10 * Mm + 3);
         EXPECT_LE(RightmostWord(even), even.Width - 22 * Mm + 0.5);
     }},
    {"BleedAroundTheTrimWithItsBoxes",
     [](BookLayout& l) {
         // 6 by 9 inches, which is 432 by 648 points, the numbers the boxes are checked against.
         l.Paper = {6 * 72, 9 * 72};
         l.Bleed = 3 * Mm;
     },
     2, true,
     [](const std::string& path) {
         // Two puzzles and two answers: the boxes have to be right on both kinds of page.
         for (int page = 1; page <= 4; ++page) {
             SCOPED_TRACE(page);
             const std::vector<double> media = Box(path, page, "MediaBox"), trim = Box(path, page, "TrimBox"),
                                       bleed = Box(path, page, "BleedBox");
             // The bleed is added on both sides, hence 6 mm: 432 + 17.0 is about 449.0 points.
             EXPECT_NEAR(media[2] - media[0], 432 + 6 * Mm, 0.01);
             EXPECT_NEAR(media[3] - media[1], 648 + 6 * Mm, 0.01);
             // The trim box is inset by one bleed, about 8.5 points, from the corner of the media
             // box.
             EXPECT_NEAR(trim[0], 3 * Mm, 0.01);
             EXPECT_NEAR(trim[1], 3 * Mm, 0.01);
             EXPECT_NEAR(trim[2], 432 + 3 * Mm, 0.01);
             EXPECT_NEAR(trim[3], 648 + 3 * Mm, 0.01);
             // Exact comparison works because both boxes are read from numbers that pdfinfo
             // printed with the same rounding.
             EXPECT_EQ(bleed, media);
             // Everything stands on the trim, its margins inside it.
             const test::PdfPageWords words = test::PdfWords(path, page);
             EXPECT_GE(LeftmostWord(words), 3 * Mm + PageMargin - 0.5);
         }
         // Nothing on the pages is transparent, so no page is a transparency group.
         EXPECT_EQ(FileText(path).find("/S /Transparency"), std::string::npos);
     }},
    {"WithoutBleedThePagesAreAsTheyWere", [](BookLayout&) {}, 1, false,
     [](const std::string& path) {
         // pdfinfo reports a trim box even where the file has none, falling back to the larger
         // box. That is why the raw bytes are searched for the key as well.
         EXPECT_EQ(Box(path, 1, "TrimBox"), Box(path, 1, "MediaBox"));
         const std::string bytes = FileText(path);
         EXPECT_EQ(bytes.find("/TrimBox"), std::string::npos);
         EXPECT_NE(bytes.find("/S /Transparency"), std::string::npos);
         EXPECT_EQ(bytes.find("/PageLabels"), std::string::npos);
     }},
    {"NumbersFromTheFirstPage", [](BookLayout& l) { l.FirstPage = 5; }, 2, true,
     [](const std::string& path) {
         EXPECT_NE(Joined(test::PdfWords(path, 1)).find("page 5 · toppling-posts · seed 100"),
                   std::string::npos);
         // The fourth page of the file carries the printed number 8: puzzles on 5 and 6, answers
         // on 7 and 8.
         const std::string answers = Joined(test::PdfWords(path, 4));
         EXPECT_NE(answers.find("Puzzle 2, page 6"), std::string::npos) << answers;
         EXPECT_NE(answers.find("answers · page 8"), std::string::npos) << answers;
         // Label numbering starts at page index 0 with decimal numbers from 5, so a viewer shows
         // the same numbers as the footers.
         EXPECT_NE(FileText(path).find("/PageLabels << /Nums [ 0 << /S /D /St 5 >> ] >>"), std::string::npos);
     }},
    {"AnswersStartOnARightHandPage", [](BookLayout& l) { l.AnswersOnRight = true; }, 3, true,
     [](const std::string& path) {
         // Puzzles take pages 1 to 3. Page 4 is a left-hand page, so it stays blank and the
         // answers take 5 to 7. Asserted, because the checks below read pages 4 and 5.
         ASSERT_EQ(PageCount(path), 7) << "3 puzzles, a blank page, 3 answers";
         EXPECT_TRUE(test::PdfWords(path, 4).Words.empty()) << Joined(test::PdfWords(path, 4));
         EXPECT_NE(Joined(test::PdfWords(path, 5)).find("answers · page 5"), std::string::npos);
         BookLayout l;
         l.AnswersOnRight = true;
         EXPECT_EQ(l.AnswerPageOf(0, 3), 5);
         EXPECT_EQ(l.AnswerPageOf(0, 2), 3) << "page 3 is a right-hand page already";
         // The result is a printed number, and right-hand pages are the odd ones: puzzles on 2 and
         // 3 would put the answers on 4, so they move to 5.
         l.FirstPage = 2;
         EXPECT_EQ(l.AnswerPageOf(0, 2), 5);
     }},
    {"FooterOfThePageAlone", [](BookLayout& l) { l.Footer = BookFooter::Page; }, 1, true,
     [](const std::string& path) {
         const std::string puzzle = Joined(test::PdfWords(path, 1)), answer = Joined(test::PdfWords(path, 2));
         EXPECT_NE(puzzle.find("page 1"), std::string::npos);
         EXPECT_EQ(puzzle.find("toppling-posts"), std::string::npos) << puzzle;
         EXPECT_EQ(answer.find("seed"), std::string::npos) << answer;
     }},
    {"NoFooter", [](BookLayout& l) { l.Footer = BookFooter::None; }, 1, false,
     [](const std::string& path) {
         EXPECT_EQ(Joined(test::PdfWords(path, 1)).find("page"), std::string::npos);
     }},
    {"NoSeedsOnAnswerPagesEither", [](BookLayout& l) { l.Seeds = false; }, 1, true,
     [](const std::string& path) {
         for (const int page : {1, 2}) {
             const std::string text = Joined(test::PdfWords(path, page));
             // Only the seed goes; the method keeps its place in the footer of both pages.
             EXPECT_NE(text.find("· toppling-posts"), std::string::npos) << text;
             EXPECT_EQ(text.find("seed"), std::string::npos) << text;
         }
     }},
    {"LevelsAsWords",
     [](BookLayout& l) {
         l.Levels = LevelMarks::Words;
         // Three to a page puts levels 1, 2 and 3 side by side on page 1, so one page shows every
         // mark.
         l.PerPage = 3;
     },
     3, true,
     [](const std::string& path) {
         const test::PdfPageWords words = test::PdfWords(path, 1);
         const test::PdfWord *easy = Find(words, "easy"), *medium = Find(words, "medium"),
                             *hard = Find(words, "hard");
         // Has to stop the test here, since the three pointers are dereferenced below.
         ASSERT_TRUE(easy && medium && hard) << Joined(words);
         // In reading order, each on its puzzle's number line.
         const auto before = [](const test::PdfWord* a, const test::PdfWord* b) {
             // Y grows downwards in these boxes. Words within one point of each other vertically
             // count as one line, and then the left one comes first.
             return a->YMin < b->YMin - 1 || (std::abs(a->YMin - b->YMin) <= 1 && a->XMin < b->XMin);
         };
         EXPECT_TRUE(before(easy, medium));
         EXPECT_TRUE(before(medium, hard));
         EXPECT_NEAR(easy->YMax, Find(words, "1")->YMax, 1);
         EXPECT_EQ(Joined(test::PdfWords(path, 2)).find("easy"), std::string::npos) << "not on the answers";
     }},
    {"LevelsAsStars",
     [](BookLayout& l) {
         l.Levels = LevelMarks::Stars;
         l.PerPage = 3;
     },
     3, false,
     [](const std::string& path) {
         const test::PdfPageWords words = test::PdfWords(path, 1);
         // Find compares whole words, so one star is not found inside two or three.
         EXPECT_TRUE(Find(words, "★") && Find(words, "★★") && Find(words, "★★★")) << Joined(words);
     }},
    {"WordsInAnotherLanguage",
     [](BookLayout& l) {
         l.NameLine = true;
         l.Words = PageWords([](const char* english) -> std::string {
             // Makes a std::string first, because == between two char pointers would compare
             // addresses and not text.
             const std::string text = english;
             return text == "Answers"                ? "答え"
                    : text == "Name"                 ? "なまえ"
                    : text == "Puzzle {1}, page {2}" ? "問題 {1}（{2} ページ）"
                    : text == "START"                ? "スタート"
                                                     : text;
         });
     },
     1, true,
     [](const std::string& path) {
         const std::string puzzle = Joined(test::PdfWords(path, 1)), answer = Joined(test::PdfWords(path, 2));
         EXPECT_NE(puzzle.find("なまえ"), std::string::npos) << puzzle;
         EXPECT_NE(puzzle.find("スタート"), std::string::npos) << puzzle;
         EXPECT_NE(answer.find("答え"), std::string::npos) << answer;
         EXPECT_NE(answer.find("問題 1（1 ページ）"), std::string::npos) << answer;
     }},
};

INSTANTIATE_TEST_SUITE_P(Layouts, MazeBookLayoutTest, testing::ValuesIn(LayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& param) {
                             return std::string(param.param.Name);
                         });

// START and GOAL grow with the passages: never below 9 points, never taller than a passage.
struct LabelCase {
    BookLabels Labels;
    MazeShape Shape;
    bool Words; // START and GOAL are written
};

class MazeBookLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(MazeBookLabelTest, LabelsFitThePassages) {
    const LabelCase& c = GetParam();
    BookLayout layout;
    layout.Labels = c.Labels;
    layout.Shape = c.Shape;
    // PassageWidth answers in millimetres, while pdftotext's heights are in points.
    const double passage = MazeBook::PassageWidth(layout) * Mm;
    const test::TempDir dir;
    const std::string path = (dir.Path() / "book.pdf").string();
    {
        const VectorLabelFace face(test::Font96());
        MemorySink sink;
        MazeBook book(layout, face, sink);
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(c.Shape.Width) * c.Shape.Height);
        const MazeGrid grid{c.Shape.Width, c.Shape.Height, cells.data()};
        MazeRandom random(7);
        MakeMaze(grid, random);
        // An empty solution makes this a puzzle page without a drawn path, so the dark pixels
        // tested below can't come from a solution line.
        book.Add({c.Shape, grid, {}, layout.Walls}, 1, 7);
        book.Finish();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(sink.Bytes.data()),
                   static_cast<std::streamsize>(sink.Bytes.size()));
    }
    const test::PdfPageWords words = test::PdfWords(path, 1);
    const test::PdfWord* start = Find(words, "START");
    // Compares presence with the expectation both ways: the word must be there when the case wants
    // it and absent when arrows replace it.
    ASSERT_EQ(start != nullptr, c.Words) << Joined(words);
    if (start != nullptr) {
        // pdftotext's box is the face's ascent and descent: about the size in points.
        const double size = start->Height();
        EXPECT_GE(size, 9 * 0.95);
        // In narrow passages the 9-point floor wins over the passage, so the limit is the larger
        // of the two, with a fifth to spare for the box being taller than the letters.
        EXPECT_LE(size, std::max(9.0, passage) * 1.2) << "passage " << passage;
        if (passage > 12 && c.Labels != BookLabels::Classic) {
            EXPECT_GT(size, 12) << "grows with a passage of " << passage;
        }
    }
    // The arrow reaches into the entrance, an open cell of the frame's top row: dark at its
    // middle with arrows, light without. The grid is found by its frame's left and right columns.
    const test::DecodedPng page = test::RenderPdfPage(path, 1, dir.Path());
    int left = -1, right = -1, top = 0;
    for (int x = 0; x < page.Width; ++x) {
        // Finds the longest unbroken dark run in each column. A run of 3 pixels ending at y = 12
        // gives bestTop = 12 - 3 + 1 = 10.
        int run = 0, best = 0, bestTop = 0;
        for (int y = 0; y < page.Height; ++y) {
            run = page.At(x, y) < 64 ? run + 1 : 0;
            if (run > best) {
                best = run;
                bestTop = y - run + 1;
            }
        }
        // A quarter of the page is meant to be longer than any letter or arrow. Long walls inside
        // the grid may pass as well, but they do no harm: left keeps the first such column and
        // right ends up on the last.
        if (best > page.Height / 4) {
            if (left < 0) {
                left = x;
                top = bestTop;
            }
            right = x;
        }
    }
    ASSERT_GE(left, 0);
    // Both frame columns count, hence the + 1: left = 100 and right = 939 are 840 pixels, 40 for
    // each of 21 cells.
    const double cell = (right - left + 1.0) / c.Shape.Width;
    const bool arrows = c.Labels == BookLabels::Arrows || c.Labels == BookLabels::Both;
    // Cell (1, 0) is the entrance, so its middle lies 1.5 cells from the left and half a cell
    // down; with cells of 40 pixels that is 60 and 20.
    EXPECT_EQ(page.At(static_cast<int>(left + 1.5 * cell), static_cast<int>(top + 0.5 * cell)) < 64, arrows);
    // And out of the exit, at the bottom right, into GOAL's band below the grid.
    const int bottom = top + static_cast<int>(c.Shape.Height * cell);
    // The exit is in column Width - 2, whose middle is at Width - 1.5. Four pixels below the grid
    // is past the frame, so only an arrow can darken it.
    EXPECT_EQ(page.At(static_cast<int>(left + (c.Shape.Width - 1.5) * cell), bottom + 4) < 64, arrows);
}

// The shapes run from wide passages to ones narrow enough for the 9-point floor to matter, with
// sides that differ in both directions.
const LabelCase LabelCases[] = {
    {BookLabels::Classic, {21, 21}, true}, {BookLabels::Words, {21, 21}, true},
    {BookLabels::Words, {201, 201}, true}, {BookLabels::Arrows, {21, 21}, false},
    {BookLabels::Both, {15, 11}, true},    {BookLabels::Both, {101, 151}, true},
};

// Indexed by the value of BookLabels, so the order has to follow the enum's.
constexpr const char* LabelNames[] = {"Classic", "Words", "Arrows", "Both"};

INSTANTIATE_TEST_SUITE_P(Labels, MazeBookLabelTest, testing::ValuesIn(LabelCases),
                         [](const testing::TestParamInfo<LabelCase>& param) {
                             // The shape is part of the name because a label style occurs more
                             // than once and test names must be unique.
                             return std::string(LabelNames[static_cast<int>(param.param.Labels)]) + "_" +
                                    std::to_string(param.param.Shape.Width) + "x" +
                                    std::to_string(param.param.Shape.Height);
                         });

// The passages' width and the corridor that gives them agree.
TEST(MazeBookPassageTest, ThePassageWidthIsTheCorridorsOwn) {
    BookLayout layout;
    for (const WallStyle walls : {WallStyle::Block, WallStyle::Thin}) {
        // Asks for a corridor of 5 mm; the optional is empty when no shape fits.
        const std::optional<MazeShape> shape = MazeBook::ShapeForCorridor(layout, walls, 5);
        ASSERT_TRUE(shape);
        layout.Shape = *shape;
        layout.Walls = walls;
        const double width = MazeBook::PassageWidth(layout);
        // A whole number of cells can't hit 5 mm exactly, so the passage may come out a little
        // wider but never narrower than asked.
        EXPECT_GE(width, 5);
        EXPECT_LT(width, 5.6);
    }
    // A grid this dense has to fall below the limit, which shows that PassageWidth reports narrow
    // passages as they are and doesn't clamp them.
    layout.Shape = {401, 401};
    layout.Walls = WallStyle::Block;
    EXPECT_LT(MazeBook::PassageWidth(layout), NarrowestPassage);
}

} // namespace
} // namespace tessarin
