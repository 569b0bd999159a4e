// SPDX-License-Identifier: MIT
// A puzzle book: many finished mazes laid out on the pages of one PDF, streamed page by page into
// a sink, so its memory stays the same however many pages it has.
#pragma once

#include "files/ByteSink.h"
#include "formats/CellDrawing.h"
#include "formats/Paper.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarin {

// The most mazes a page may hold (--per-page, --answers-per-page).
inline constexpr int MostPerPage = 16;

// What a page's footer gives: the page, the method and the seeds (Full), the page alone, or nothing.
enum class BookFooter { Full, Page, None };

// START and GOAL: the 9 point words they have always been (Classic); or, for worksheets, words
// that grow with the passages, arrows into the entrance and out of the exit, or both.
enum class BookLabels { Classic, Words, Arrows, Both };

// How a puzzle's level shows beside its number: not at all, as its word, or as one to three stars.
enum class LevelMarks { None, Words, Stars };

// The words a book's pages are made of, English unless the command puts in their translations
// (each is marked for the message catalogues; {1} and {2} are what goes in).
struct BookWords {
    std::string Name;                  // "Name", before the line to write one's name on
    std::string Date;                  // "Date"
    std::string Answers;               // heading the answer pages
    std::string KeyCaption;            // "Puzzle {1}, page {2}" over an answer key
    std::string OutlineItem;           // "Puzzle {1}": a puzzle's bookmark
    std::string PageFooter;            // "page {1}"
    std::string AnswersFooter;         // "answers · page {1}"
    std::string Seed;                  // "seed {1}"
    std::string Seeds;                 // "seeds {1}": "1: 500, 2: 501" goes in
    std::string Start;                 // "START" over the entrance
    std::string Goal;                  // "GOAL" under the exit
    std::array<std::string, 3> Levels; // "easy", "medium", "hard"
};

// The page words through `translate` (which takes an English text and gives its translation):
// with no translation, the English words.
BookWords PageWords(const std::function<std::string(const char*)>& translate = {});

struct BookLayout {
    PaperSize Paper = A4Paper;                // as the pages stand (landscape already turned)
    std::string Title;                        // UTF-8; heads every page (none when empty)
    int PerPage = 1;                          // puzzles on a page, 1 to MostPerPage
    int AnswersPerPage = 0;                   // answer keys on a page; 0: as PerPage
    MazeShape Shape = SizePresets[0].Shape(); // every maze's grid: the places are cut for it
    GridKind Grid = GridKind::Square;         // another: every maze's grid is Rooms of it instead
    GridRooms Rooms;
    bool Seeds = true;        // the puzzle pages' footers give the seeds (answer pages always do)
    bool NameLine = false;    // "Name ______  Date ______" under the heading of puzzle pages
    std::string Instructions; // UTF-8, under the heading of puzzle pages
    std::string Created;      // the document's creation date (ISO 8601); empty: the time of writing
    std::string Method;       // the mazes' method, named in every footer before the seeds (none when empty)

    // For print: the margin of every side (points), the gutter added to the inside one (the
    // left of odd pages, the right of even ones), and the bleed around the trim size (Paper):
    // set, each page is the paper and the bleed on every side, with its TrimBox and BleedBox.
    double Margin = PageMargin;
    double Gutter = 0;
    std::optional<double> Bleed;
    std::int64_t FirstPage = 1; // the first page's number; page numbers and "page P" count from it
    BookFooter Footer = BookFooter::Full;
    bool AnswersOnRight =
        false; // the answers start on an odd (right-hand) page, a blank one before if need be
    LevelMarks Levels = LevelMarks::None;
    BookLabels Labels = BookLabels::Classic;
    WallStyle Walls = WallStyle::Block; // how the mazes are drawn: the passages' width follows
    BookWords Words = PageWords();
    // The threads a page's drawing is finished on (its real paths written, its greys, its
    // deflate) while the next page is drawn: 0, one a processor; 1, none (the page goes out as
    // cairo writes it). The bytes are the same.
    unsigned Threads = 0;
    // How the mazes' walls go to cairo (PathStandIns.h): every one as a stand-in; or, as the tests'
    // reference, None: each path to cairo itself. The bytes are the same.
    StandInUse Paths = StandInUse::EveryPath;

    int KeysPerPage() const { return AnswersPerPage > 0 ? AnswersPerPage : PerPage; }

    // The page number of the i-th puzzle (from 0), and of its answer in a book of `puzzles`: the
    // answers follow all the puzzles (after a blank page where AnswersOnRight needs one).
    std::int64_t PuzzlePageOf(std::uint64_t index) const;
    std::int64_t AnswerPageOf(std::uint64_t index, std::uint64_t puzzles) const;
};

// The page (from 1) of the i-th puzzle (from 0) of a book of `puzzles` laid out `perPage` a
// page, and of its answer, which follow all the puzzles, `answersPerPage` a page.
std::int64_t PuzzlePage(std::uint64_t index, int perPage);
std::int64_t AnswerPage(std::uint64_t index, std::uint64_t puzzles, int perPage, int answersPerPage);

// The narrowest width (millimetres) a passage of a book should have: a pencil's line.
inline constexpr double NarrowestPassage = 2;

class MazeBook {
public:
    // Starts the PDF. Texts take the Latin face for what it has and another face only for the
    // characters that need one (PageFaces). Raises Exception for a title or instructions that are
    // not UTF-8, a count out of range, a paper too small for the layout, a title or instructions
    // too long to leave the mazes room (named as such), or when cairo fails.
    MazeBook(const BookLayout& layout, const VectorLabelFace& labels, ByteSink& sink);
    ~MazeBook();
    MazeBook(const MazeBook&) = delete;
    MazeBook& operator=(const MazeBook&) = delete;

    // The grid whose passages are `millimetres` wide or a little wider when it fills a puzzle's
    // place of `layout` (its Shape is not read), drawn in `walls`: both sides odd and as large
    // as that allows. nullopt when not even the smallest grid has passages that wide, or the
    // largest grid has narrower ones. Raises what the constructor raises for a layout whose
    // paper, title or instructions leave a page no room.
    static std::optional<MazeShape> ShapeForCorridor(const BookLayout& layout, WallStyle walls,
                                                     double millimetres);

    // The width in millimetres of the passages of the layout's Shape, drawn in its Walls, on its
    // puzzle pages.
    static double PassageWidth(const BookLayout& layout);

    // The same for a grid of cells (thin walls): the largest rooms whose passages are that wide
    // or a little wider. nullopt as above.
    static std::optional<GridRooms> RoomsForCorridor(const BookLayout& layout, GridKind grid,
                                                     double millimetres);

    // Puts the maze (an answer key when it has a path) in the next place, in reading order: a
    // puzzle under its number, a key under "Puzzle N, page P"; `seed` goes to the page's footer,
    // `level` (1 to 3: easy to hard; 0: none) beside a puzzle's number when the layout shows
    // levels; `method`, when given, is the maze's in the footer instead of the layout's Method. A
    // full page goes out to the sink. Precondition: maze.Shape is the layout's Shape.
    void Add(const MazeDescription& maze, std::uint64_t number, std::uint64_t seed, int level = 0,
             const std::string& method = {});
    // The same for a maze of cells, its outline filling the place; on the polar grid GOAL stands
    // in the centre cell. Precondition: the maze's grid is the layout's Grid and Rooms.
    void Add(const CellDescription& maze, std::uint64_t number, std::uint64_t seed, int level = 0,
             const std::string& method = {});

    // The page in progress is finished; the mazes added after this are answers, on new pages.
    void StartAnswers();

    // Finishes the last page and the document. Raises what the sink raised or cairo's failure.
    void Finish();

    // Pages begun so far.
    std::int64_t Pages() const;

private:
    // Where a grid's labels stand: START above the box and GOAL below it, centred on these
    // places across the box (picture units from its left; below 0: START at its left edge, GOAL
    // at its right), or GOAL in the middle of the box.
    // For arrows (BookLabels::Arrows, Both): where they stand across the box (ArrowOut below 0:
    // none), how wide their heads are, how far down into the box the entrance's reaches, and from
    // how far down the box the exit's starts, all in picture units.
    struct LabelPlaces {
        double Start = -1;
        double Goal = -1;
        bool GoalInMiddle = false;
        double ArrowIn = 0, ArrowOut = -1, ArrowWidth = 8, InTip = 0, OutFrom = 0;
    };
    // Puts a grid whose box is boxWidth x boxHeight picture units in the next place: drawGrid
    // draws it at `scale` points a unit from the box's top-left corner; `level` and `method` as
    // Add has them.
    void Place(double boxWidth, double boxHeight, std::uint64_t number, std::uint64_t seed, int level,
               const std::string& method, const std::function<void(cairo_t*, double)>& drawGrid,
               LabelPlaces labels);

    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace tessarin
