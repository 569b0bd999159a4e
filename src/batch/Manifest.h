// The manifest of a run: a CSV file with a row for every maze, written as the run goes.
#pragma once

#include "BatchRun.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tessarin::batch {

// The header row, without its line end.
inline constexpr const char* ManifestHeader =
    "maze_file,answer_file,size,seed,solution_length,dead_ends,junctions,width,height,page,answer_page";

// One field as CSV has it: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line end; as it is otherwise.
std::string CsvField(const std::string& text);

// The row of one maze, without its line end: the paths as written, the side in pixels, the seed,
// the figures, the grid's width and height in cells and the maze's and its answer's pages in
// the book (empty without one).
std::string ManifestRow(const WrittenMaze& maze);

// Rows end in "\n". Every row reaches the file before Add returns, so a run that stops for any
// reason leaves a manifest of exactly the mazes written before.
class Manifest {
public:
    // Creates `path` (an existing file is replaced) and writes the header. Raises EFCreateError
    // when the file cannot be created, EWriteError when the header cannot be written.
    explicit Manifest(const std::string& path);
    ~Manifest();
    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;

    // Raises EWriteError when the row cannot be written, after cutting the file back to the rows
    // before it; the manifest takes no rows after that.
    void Add(const WrittenMaze& maze);

    // Closes the file; raises EWriteError when that fails. Further calls do nothing.
    void Close();

private:
    void WriteLine(const std::string& line);

    std::string FPath;
    std::FILE* FFile = nullptr;
    std::uintmax_t FWholeLines = 0; // bytes of the lines written in full

};

} // namespace tessarin::batch
