#include "Generate.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "JpegImage.h"
#include "MazePicture.h"

namespace tessarin {

LocalTime ReadLocalClock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(millis < 0 ? millis + 1000 : millis)};
}

std::string MazeFileName(const LocalTime& time) {
    char name[32];
    std::snprintf(name, sizeof name, "maze%02d%02d%02d%02d%02d.jpg", time.Month, time.Day, time.Hour, time.Minute,
                  time.Second);
    return name;
}

std::string OutputPath(const std::string& directoryText, const std::string& fileName) {
    if (directoryText.empty())
        return fileName;
    return directoryText + DirectorySeparator + fileName;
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
