// SPDX-License-Identifier: MIT
#include "Manifest.h"

#include "Difficulty.h"
#include "Exceptions.h"
#include "maze/MazeSolution.h"
#include "maze/methods/MazeMethod.h"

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

Manifest::Manifest(const std::string& path, bool levels)
    : FPath(path), FLevels(levels), FDirectory(OutputDirectory::OpenParentOf(path, FName)),
      FFile(FDirectory, FName, path) {
    // Checked now, so a name the manifest could never take fails the run before any maze; and
    // again when it is put in place.
    FFile.CheckReplaceable(PendingFile::Links::Refuse);
    // Its directory may be another than the mazes': temporaries of runs that died there go too.
    FDirectory.RemoveStaleTemporaries();
    WriteLine(std::string(ManifestHeader) + (levels ? std::string(",") + ManifestLevelColumn : ""));
}

void Manifest::Add(const WrittenMaze& maze) {
    WriteLine(ManifestRow(maze, FLevels));
    // The first row goes in before the file takes its name: an earlier manifest is replaced only
    // by one that lists a maze.
    if (!FFile.Placed())
        FFile.ReplaceKeepOpen(PendingFile::Links::Refuse);
}

void Manifest::WriteLine(const std::string& line) {
    if (FBroken)
        throw EWriteError(FPath);
    try {
        FFile.Write(line + '\n');
        FWholeLines += line.size() + 1;
    } catch (const EWriteError&) {
        // Part of the line may have reached the file (a full disk takes what fits): cut it back
        // to the lines before, so the file never ends in half a row. No further line is written.
        FBroken = true;
        try {
            FFile.Truncate(FWholeLines);
        } catch (const EWriteError&) {
        }
        throw;
    }
}

void Manifest::Close() {
    if (!FBroken)
        FFile.Close();
}

} // namespace tessarin::batch
