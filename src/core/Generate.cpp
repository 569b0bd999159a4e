#include "Generate.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "JpegImage.h"
#include "MazePicture.h"

namespace tessarin {

LocalTime ReadLocalClock() {
    // Seconds and nanoseconds apart: a count of nanoseconds in 64 bits would run out in 2262.
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    const std::time_t seconds = now.tv_sec;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

std::string MazeFileName(const LocalTime& time) {
    char name[32];
    std::snprintf(name, sizeof name, "maze%02d%02d%02d%02d%02d.jpg", time.Month, time.Day, time.Hour, time.Minute,
                  time.Second);
    return name;
}

void SaveJpeg(const Raster& picture, const std::string& path) {
    JpegImage jpeg;
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(MazeJpegQuality);
    jpeg.SaveToFile(path);
}

void BuildMaze(GenerateContext& context, SizeChoice choice) {
    const SizePreset& preset = PresetFor(choice);
    context.Grid.MazeWidth = preset.Width;
    context.Grid.MazeHeight = preset.Height;
    SetImageSize(context.Picture, preset.Side, preset.Side);

    // The cells live for this command only; MazeCells is reset on every path.
    const auto cells = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(preset.Width) *
                                                                      preset.Height);
    struct ResetCells {
        MazeGrid& Grid;
        ~ResetCells() { Grid.MazeCells = nullptr; }
    } reset{context.Grid};
    context.Grid.MazeCells = cells.get();

    MakeMaze(context.Grid, context.Random);
    DrawMaze(context.Picture, context.Grid, context.Font);
}

std::string Generate(GenerateContext& context, SizeChoice choice, const std::string& directoryText) {
    BuildMaze(context, choice);
    const LocalTime time = context.Clock();
    const std::string path = OutputPath(directoryText, MazeFileName(time));
    SaveJpeg(context.Picture, path);
    return path;
}

} // namespace tessarin
