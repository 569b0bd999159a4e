// SPDX-License-Identifier: MIT
// The manifest of a run: a CSV file with a row for every maze, written as the run goes.
#pragma once

#include "PlacedMazeListener.h"
#include "files/OutputFile.h"

#include <cstdint>
#include <string>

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

// Rows end in "\n". Made beside its name and put in place with its first row; from then on each
// row is in the file under its name before Add returns (doc/design.md: the manifest).
class Manifest final : public PlacedMazeListener {
public:
    // Makes the manifest beside `path`'s name and writes the header into it; removes the stale
    // temporaries of that directory (OutputDirectory::RemoveStaleTemporaries). With `levels` the
    // rows end in the maze's level. Raises EFCreateError when the file cannot be made there,
    // EWriteError when the header cannot be written.
    explicit Manifest(const std::string& path, bool levels = false);

    // Writes the maze's row; the first puts the manifest in place, replacing a file of that name
    // as the window replaces a maze, a symbolic link refused too (EFCreateError). Raises
    // EWriteError after cutting the file back to the rows before; no row is taken after that.
    void Add(const WrittenMaze& maze);

    // Closes the file; raises EWriteError when that fails. Further calls do nothing.
    void Close();

    // As a run's listener: Add, and Close at the end.
    void Placed(const WrittenMaze& maze) override { Add(maze); }
    void Finished() override { Close(); }

private:
    void WriteLine(const std::string& line);

    std::string FPath;
    bool FLevels = false;
    std::string FName; // in FDirectory
    OutputDirectory FDirectory;
    PendingFile FFile;
    std::uint64_t FWholeLines = 0; // bytes of the lines written in full
    bool FBroken = false;
};

} // namespace tessarin::batch
