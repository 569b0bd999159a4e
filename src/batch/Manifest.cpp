#include "Manifest.h"

#include "Exceptions.h"

#include <filesystem>
#include <system_error>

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

std::string ManifestRow(const WrittenMaze& maze) {
    return CsvField(maze.MazePath) + ',' + CsvField(maze.AnswerPath) + ',' + std::to_string(maze.Side) + ',' +
           std::to_string(maze.Seed) + ',' + std::to_string(maze.Figures.SolutionLength) + ',' +
           std::to_string(maze.Figures.DeadEnds) + ',' + std::to_string(maze.Figures.Junctions) + ',' +
           std::to_string(maze.Shape.Width) + ',' + std::to_string(maze.Shape.Height) + ',' +
           (maze.Page > 0 ? std::to_string(maze.Page) : std::string()) + ',' +
           (maze.AnswerPage > 0 ? std::to_string(maze.AnswerPage) : std::string());
}

Manifest::Manifest(const std::string& path) : FPath(path) {
    FFile = std::fopen(path.c_str(), "w");
    if (FFile == nullptr)
        throw EFCreateError(path);
    WriteLine(ManifestHeader);
}

Manifest::~Manifest() {
    if (FFile != nullptr)
        std::fclose(FFile);
}

void Manifest::Add(const WrittenMaze& maze) { WriteLine(ManifestRow(maze)); }

void Manifest::WriteLine(const std::string& line) {
    if (FFile != nullptr && std::fputs(line.c_str(), FFile) != EOF && std::fputc('\n', FFile) != EOF &&
        std::fflush(FFile) == 0) {
        FWholeLines += line.size() + 1;
        return;
    }
    // Part of the line may have reached the file (a full disk takes what fits): cut it back to
    // the lines before, so the file never ends in half a row. No further line is written.
    if (FFile != nullptr)
        std::fclose(FFile);
    FFile = nullptr;
    std::error_code ignored;
    std::filesystem::resize_file(FPath, FWholeLines, ignored);
    throw EWriteError(FPath);
}

void Manifest::Close() {
    if (FFile == nullptr)
        return;
    const int closed = std::fclose(FFile);
    FFile = nullptr;
    if (closed != 0)
        throw EWriteError(FPath);
}

} // namespace tessarin::batch
