// SPDX-License-Identifier: MIT
// A puzzle book: many finished mazes laid out on the pages of one PDF, streamed page by page into
// a sink, so its memory stays the same however many pages it has.
#pragma once

#include "formats/ByteSink.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

enum class Paper { A4, Letter, A5 };

struct PaperRow {
    Paper Size;
    const char* Name; // "a4", as --paper takes it
    double Width;     // portrait, in points
    double Height;
};

inline constexpr std::array<PaperRow, 3> Papers{{
    {Paper::A4, "a4", 595.2756, 841.8898},
    {Paper::Letter, "letter", 612, 792},
    {Paper::A5, "a5", 419.5276, 595.2756},
}};

constexpr const PaperRow& PaperFor(Paper paper) {
    return Papers[static_cast<int>(paper)];
}
const PaperRow* PaperNamed(std::string_view name);

// How many mazes a page may hold (--per-page), and how they stand: columns x rows.
inline constexpr std::array<int, 4> MazesPerPage{1, 2, 4, 6};
bool IsMazesPerPage(int count);

struct BookLayout {
    Paper PaperSize = Paper::A4;
    std::string Title;   // UTF-8; heads every page (none when empty)
    int PerPage = 1;     // one of MazesPerPage
    std::string Created; // the document's creation date (ISO 8601); empty: the time of writing
    std::string Method;  // the mazes' method, named in every footer before the seeds (none when empty)
};

// The page (from 1) of the i-th puzzle (from 0) of a book of `puzzles` laid out `perPage` a
// page, and of its answer, which follow all the puzzles.
std::int64_t PuzzlePage(std::uint64_t index, int perPage);
std::int64_t AnswerPage(std::uint64_t index, std::uint64_t puzzles, int perPage);

// The margins of every page: 15 mm.
inline constexpr double BookMargin = 15 / 25.4 * 72;

class MazeBook {
public:
    // Starts the PDF. The title's face is found through fontconfig among the faces that have all
    // its characters (a Japanese title gets a Japanese face). Raises Exception when no face can
    // be had or cairo fails.
    MazeBook(const BookLayout& layout, const VectorLabelFace& labels, ByteSink& sink);
    ~MazeBook();
    MazeBook(const MazeBook&) = delete;
    MazeBook& operator=(const MazeBook&) = delete;

    // Puts the maze (an answer key when it has a path) in the next place, in reading order, under
    // the label `number`; `seed` goes to the page's footer. A full page goes out to the sink.
    void Add(const MazeDescription& maze, std::uint64_t number, std::uint64_t seed);

    // The page in progress is finished; the mazes added after this are answers, on new pages.
    void StartAnswers();

    // Finishes the last page and the document. Raises what the sink raised or cairo's failure.
    void Finish();

    // Pages begun so far.
    std::int64_t Pages() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace tessarin
