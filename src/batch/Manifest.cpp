// SPDX-License-Identifier: MIT
#include "Manifest.h"

#include "Difficulty.h"
#include "Exceptions.h"
#include "maze/MazeSolution.h"
#include "maze/methods/MazeMethod.h"
#include "system/Console.h"

#include <utility>

namespace tessarin::batch {

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string ManifestRow(const WrittenMaze& maze, bool levels) {
    const std::string level = levels && maze.Level >= 1 && maze.Level <= 3
                                  ? Difficulties[static_cast<std::size_t>(maze.Level - 1)].Name
                                  : "";
    return CsvField(maze.MazePath) + ',' + CsvField(maze.AnswerPath) + ',' + std::to_string(maze.Side) + ',' +
           std::to_string(maze.Seed) + ',' + std::to_string(maze.Figures.SolutionLength) + ',' +
           std::to_string(maze.Figures.DeadEnds) + ',' + std::to_string(maze.Figures.Junctions) + ',' +
           std::to_string(maze.Shape.Width) + ',' + std::to_string(maze.Shape.Height) + ',' +
           (maze.Page > 0 ? std::to_string(maze.Page) : std::string()) + ',' +
           (maze.AnswerPage > 0 ? std::to_string(maze.AnswerPage) : std::string()) + ',' +
           MethodChoiceName({maze.Method, maze.GrowingShare}) + ',' +
           PercentText(maze.Figures.DeadEnds, maze.Figures.Rooms) + ',' +
           PercentText(maze.Figures.SolutionRooms, maze.Figures.Rooms) + ',' +
           std::to_string(maze.Figures.Decisions) + ',' + std::to_string(maze.Loops) + ',' +
           (maze.Loops == 0 ? "yes" : "no") + ',' + ScoreText(maze.Score) + ',' +
           std::to_string(maze.FalseBranchDepth) + (levels ? "," + level : std::string());
}

Manifest::Manifest(const std::string& path, ManifestBook book, bool levels)
    : FPath(path), FBook(book), FLevels(levels), FOnStandardOutput(path == ManifestOnStandardOutput) {
    if (FOnStandardOutput)
        return;
    FDirectory.emplace(OutputDirectory::OpenParentOf(path, FName));
    const auto make = [&] {
        Rows rows{PendingFile(*FDirectory, FName, path)};
        // Checked now, so a name the manifest could never take fails the run before any maze; and
        // again when it is put in place.
        rows.File.CheckReplaceable(PendingFile::Links::Refuse);
        return rows;
    };
    if (book != ManifestBook::Alone)
        FListed.emplace(make());
    if (book != ManifestBook::None)
        FPaged.emplace(make());
    // Its directory may be another than the mazes': temporaries of runs that died there go too.
    FDirectory->RemoveStaleTemporaries();
    for (std::optional<Rows>* rows : {&FListed, &FPaged})
        if (*rows)
            WriteLine(**rows, Header());
}

Manifest::~Manifest() = default;

std::string Manifest::Header() const {
    return std::string(ManifestHeader) + (FLevels ? std::string(",") + ManifestLevelColumn : "");
}

void Manifest::Add(const WrittenMaze& maze) {
    if (FOnStandardOutput) {
        if (FBook != ManifestBook::None) {
            WrittenMaze held = maze;
            held.Grid = {};
            held.Cells = nullptr;
            FHeld.push_back(std::move(held));
            return;
        }
        Print((FRowsListed == 0 ? Header() + '\n' : std::string()) + ManifestRow(maze, FLevels) + '\n');
        ++FRowsListed;
        return;
    }
    const std::uint64_t pagedBefore = FPaged ? FPaged->WholeLines : 0;
    if (FPaged)
        WriteLine(*FPaged, ManifestRow(maze, FLevels));
    if (!FListed)
        return;
    try {
        WrittenMaze unpaged = maze;
        unpaged.Page = 0;
        unpaged.AnswerPage = 0;
        WriteLine(*FListed, ManifestRow(unpaged, FLevels));
        // The first row goes in before the file takes its name: an earlier manifest is replaced
        // only by one that lists a maze.
        if (!FListed->File.Placed())
            FListed->File.ReplaceKeepOpen(PendingFile::Links::Refuse);
    } catch (...) {
        // The maze is taken back: its row goes from the manifest with pages too.
        if (FPaged) {
            FPaged->Broken = true;
            try {
                FPaged->File.Truncate(pagedBefore);
            } catch (const EWriteError&) {
            }
        }
        throw;
    }
    ++FRowsListed;
}

void Manifest::WriteLine(Rows& rows, const std::string& line) {
    if (rows.Broken)
        throw EWriteError(FPath);
    try {
        rows.File.Write(line + '\n');
        rows.WholeLines += line.size() + 1;
    } catch (const EWriteError&) {
        // Part of the line may have reached the file (a full disk takes what fits): cut it back
        // to the lines before, so the file never ends in half a row. No further line is written.
        rows.Broken = true;
        try {
            rows.File.Truncate(rows.WholeLines);
        } catch (const EWriteError&) {
        }
        throw;
    }
}

void Manifest::Print(const std::string& text) {
    // False only after a stop request, when the output took nothing: the run ends there.
    (void)WriteStandardOutput(text);
}

void Manifest::Finish() {
    if (FEnded)
        return;
    FEnded = true;
    if (FOnStandardOutput) {
        if (FBook != ManifestBook::None) {
            std::string text = Header() + '\n';
            for (const WrittenMaze& maze : FHeld)
                text += ManifestRow(maze, FLevels) + '\n';
            Print(text);
        }
        FFinished = true;
        return;
    }
    if (FListed && !FListed->Broken)
        FListed->File.Close();
    if (FPaged)
        FPaged->File.Replace(PendingFile::Links::Refuse);
    FFinished = true;
}

void Manifest::Stop() {
    if (FEnded)
        return;
    FEnded = true;
    if (FOnStandardOutput) {
        // The mazes' own files are listed without their pages; a book alone lists nothing.
        if (FBook == ManifestBook::WithFiles && !FHeld.empty()) {
            std::string text = Header() + '\n';
            for (WrittenMaze maze : FHeld) {
                maze.Page = 0;
                maze.AnswerPage = 0;
                text += ManifestRow(maze, FLevels) + '\n';
            }
            FRowsListed = FHeld.size();
            Print(text);
        }
        return;
    }
    if (FListed && !FListed->Broken)
        FListed->File.Close();
}

bool Manifest::ListsWithoutPages() const {
    return FBook == ManifestBook::WithFiles && !FFinished && FRowsListed > 0;
}

} // namespace tessarin::batch
