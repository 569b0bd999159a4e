// The Generate command without a window: size choice and output-directory text in, one maze in
// the picture and one JPEG file out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "LabelFont.h"
#include "OutputFile.h"
#include "MazeGrid.h"
#include "Random.h"
#include "Raster.h"

namespace tessarin {

// One reading of the local clock.
struct LocalTime {
    int Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

using LocalClock = std::function<LocalTime()>;

// The machine's local date and time (its time zone and daylight-saving rules), to the millisecond.
LocalTime ReadLocalClock();

// "maze" + MMDDhhmmss + ".jpg", two digits each (maze0307210503.jpg).
std::string MazeFileName(const LocalTime& time);

// The JPEG quality of every saved maze.
inline constexpr int MazeJpegQuality = 50;

// Encodes the picture at MazeJpegQuality and writes it to `path`.
void SaveJpeg(const Raster& picture, const std::string& path);

// Everything one Generate works with, supplied by the front end, and the grid it leaves behind.
struct GenerateContext {
    Raster& Picture;
    const LabelFont& Font;
    RandomSource& Random;
    LocalClock Clock = ReadLocalClock;
    // MazeWidth and MazeHeight keep the last preset; MazeCells points to the cells only while a
    // command runs, and is null between runs.
    MazeGrid Grid{};
};

// Steps 1 to 4: W and H from the preset, the picture the preset's white square, new cells
// (released on every path) filled with a new maze, the maze drawn.
void BuildMaze(GenerateContext& context, SizeChoice choice);

// The whole command: BuildMaze, one clock reading, the name, the path, SaveJpeg. Returns the path
// written. On a failure the picture still shows the new maze and the exception passes on.
std::string Generate(GenerateContext& context, SizeChoice choice, const std::string& directoryText);

} // namespace tessarin
