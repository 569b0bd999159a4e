// SPDX-License-Identifier: MIT
// The manifest of a run: a CSV file with a row for every maze, written as the run goes.
#pragma once

#include "PlacedMazeListener.h"
#include "files/OutputFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarin::batch {

// The header row, without its line end.
inline constexpr const char* ManifestHeader =
    "maze_file,answer_file,size,seed,solution_length,dead_ends,junctions,width,height,page,answer_page,"
    "method,dead_end_share,solution_rooms,decisions,loops,perfect,score,false_branch_depth";

// The column a run with levels adds after the others: each maze's ("easy", "medium", "hard").
inline constexpr const char* ManifestLevelColumn = "level";

// One field as CSV has it: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line end; as it is otherwise.
std::string CsvField(const std::string& text);

// The row of one maze, without its line end: the paths as written, the side in pixels, the seed,
// the figures, the grid's width and height in cells and the maze's and its answer's pages in
// the book (empty without one); then the method, the share of rooms that are dead ends and the
// share on the solution (per cent, two decimals) and the decisions on the solution; with
// `levels`, the maze's level.
std::string ManifestRow(const WrittenMaze& maze, bool levels = false);

// What the manifest waits for: no book, a book beside the mazes' own files, or a book alone.
enum class ManifestBook { None, WithFiles, Alone };

// The manifest's name for standard output.
inline constexpr const char* ManifestOnStandardOutput = "-";

// Rows end in "\n". A manifest is only ever placed beside the book it describes (doc/design.md:
// the manifest). Without a book it is made beside its name and put in place with its first row;
// from then on each row is in the file under its name before Add returns. With a book beside the
// mazes' files the rows go in so too, without their pages, and the whole manifest with its pages
// replaces it once the book is in place; with a book alone it is put in place only then. Named
// "-", it goes to standard output: row by row without a book, all at once with one.
class Manifest final : public PlacedMazeListener {
public:
    // Makes the manifest beside `path`'s name and writes the header into it; removes the stale
    // temporaries of that directory (OutputDirectory::RemoveStaleTemporaries). With `levels` the
    // rows end in the maze's level. Raises EFCreateError when the file cannot be made there,
    // EWriteError when the header cannot be written.
    Manifest(const std::string& path, ManifestBook book, bool levels = false);
    ~Manifest() override;

    // Writes the maze's row; the first puts the manifest in place (without a book, or with the
    // mazes' files and without pages), replacing a file of that name as the window replaces a
    // maze, a symbolic link refused too (EFCreateError). Raises EWriteError after cutting the
    // file back to the rows before; no row is taken after that.
    void Add(const WrittenMaze& maze);

    // Ends the manifest once every maze is placed, and the book, if any, is in place: closes the
    // file, and with a book puts the manifest with its pages in place. Raises EWriteError when
    // that fails. Further calls do nothing.
    void Finish();

    // Ends a run that stops before its end: the rows of the mazes written stay, without pages
    // (a book is not placed). Raises EWriteError when that fails.
    void Stop();

    // Whether the run's book was not placed but the manifest lists mazes written: it then has
    // them without their pages, which the user is told.
    bool ListsWithoutPages() const;

    const std::string& Path() const { return FPath; }

    // As a run's listener: Add, and Finish at the end (the book is told before).
    void Placed(const WrittenMaze& maze) override { Add(maze); }
    void Finished() override { Finish(); }

private:
    // A file of rows: a temporary beside the name, or the manifest under it.
    struct Rows {
        PendingFile File;
        std::uint64_t WholeLines = 0; // bytes of the lines written in full
        bool Broken = false;
    };
    void WriteLine(Rows& rows, const std::string& line);
    void CutBack(Rows& rows);
    void Print(const std::string& text);
    std::string Header() const;

    std::string FPath;
    ManifestBook FBook;
    bool FLevels;
    bool FOnStandardOutput;
    std::string FName; // in FDirectory
    std::optional<OutputDirectory> FDirectory;
    std::optional<Rows> FListed;    // the rows as the mazes are placed (none with a book alone)
    std::optional<Rows> FPaged;     // with a book: the rows with their pages, placed after the book
    std::vector<WrittenMaze> FHeld; // on standard output with a book: the rows until the end
    std::uint64_t FRowsListed = 0;  // rows listed as the mazes were placed
    bool FEnded = false;
    bool FFinished = false;
};

} // namespace tessarin::batch
