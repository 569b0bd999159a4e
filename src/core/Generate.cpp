// SPDX-License-Identifier: MIT
#include "Generate.h"

#include "files/OutputFile.h"
#include "formats/JpegImage.h"
#include "formats/MazeFormat.h"
#include "picture/MazePicture.h"

#include <memory>
#include <system_error>

namespace tessarin {

void SaveJpeg(const Raster& picture, const std::string& path) {
    JpegImage jpeg;
    jpeg.Assign(picture);
    jpeg.SetCompressionQuality(MazeJpegQuality);
    jpeg.SaveToFile(path);
}

GeneratePreparation::GeneratePreparation(std::string family, int points, int pixelsPerInch,
                                         LabelFont::Configuration configuration)
    : FFamily(std::move(family)), FPoints(points), FPixelsPerInch(pixelsPerInch),
      FConfiguration(configuration) {}

// Stop comes before the join, so that Run leaves its loop at the next size. The join must end
// before the members go, since Run uses them.
GeneratePreparation::~GeneratePreparation() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void GeneratePreparation::Start() {
    const std::lock_guard lock(FMutex);
    // FThread stays joinable after Run has returned, until the destructor joins it, so a second
    // Start finds it and does nothing.
    if (!FThread.joinable() && !FStop)
        FThread = std::thread(&GeneratePreparation::Run, this);
}

void GeneratePreparation::Stop() {
    const std::lock_guard lock(FMutex);
    FStop = true;
}

// Guards the waits in Font and Wait: without a thread, nobody would set the flags they wait for.
// False also when Stop came before the first Start.
bool GeneratePreparation::Started() {
    try {
        Start();
    } catch (const std::system_error&) {
        return false;
    }
    const std::lock_guard lock(FMutex);
    return FThread.joinable();
}

void GeneratePreparation::Run() {
    // The lookup fills a local without the lock, so Stop and CoderFor are not held up by it.
    std::optional<LabelFont> font;
    try {
        font.emplace(LabelFont::Find(FFamily, FPoints, FPixelsPerInch, FConfiguration));
    } catch (...) {
        // Font() reports it: the caller looks the font up itself and gets the failure there.
    }
    const LabelFont* found = nullptr;
    {
        const std::lock_guard lock(FMutex);
        FFont = std::move(font);
        FFontDone = true;
        // Taken after the move, so it points to the font in its final place. CoderFor compares
        // addresses, and coders built on the local would not match what Font returns.
        found = FFont ? &*FFont : nullptr;
    }
    // Sent after a failed lookup too, so that Font wakes and returns null.
    FChanged.notify_all();
    // The font is not touched again until the preparation ends, so the coders read it unlocked.
    for (const SizePreset& preset : SizePresets) {
        if (found == nullptr)
            break;
        {
            // FStop is read once per size; a coder already being built is finished first.
            const std::lock_guard lock(FMutex);
            if (FStop)
                break;
        }
        std::unique_ptr<const MazeJpegCoder> coder;
        try {
            coder = std::make_unique<const MazeJpegCoder>(preset, *found);
        } catch (...) {
            // No coder: that size stays with libjpeg.
        }
        const std::lock_guard lock(FMutex);
        // A coder that is not Fast is dropped here, so CoderFor gives null for its size.
        if (coder && coder->Fast())
            FCoders.push_back(std::move(coder));
    }
    {
        const std::lock_guard lock(FMutex);
        // Reached after either break as well, so Wait returns even when the font failed or Stop
        // cut the work short.
        FAllDone = true;
    }
    FChanged.notify_all();
}

const LabelFont* GeneratePreparation::Font() {
    if (!Started())
        return nullptr; // no thread: the caller looks the font up itself
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FFontDone; });
    return FFont ? &*FFont : nullptr;
}

// Takes the lock just for the search. The pointer stays good after it: the vector holds
// unique_ptrs, so adding a later coder moves the pointers and not the coders.
const MazeJpegCoder* GeneratePreparation::CoderFor(MazeShape shape, const LabelFont& font) const {
    const std::lock_guard lock(FMutex);
    for (const auto& coder : FCoders)
        if (coder->Shape() == shape && &coder->Font() == &font)
            return coder.get();
    return nullptr;
}

void GeneratePreparation::Wait() {
    if (!Started())
        return;
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FAllDone; });
}

namespace {

// The cells of one command: MazeCells points to them while it runs and is reset on every path.
struct CommandCells {
    CommandCells(GenerateContext& context, const SizePreset& preset)
        : Context(context), Cells(preset.Shape()) {}
    ~CommandCells() { Context.Grid.MazeCells = nullptr; }
    CommandCells(const CommandCells&) = delete;
    CommandCells& operator=(const CommandCells&) = delete;

    GenerateContext& Context;
    OwnedMazeGrid Cells;
};

// Steps 1 to 4: W and H from the preset, the picture the preset's white square, the new cells
// filled with a new maze, the maze drawn.
void DrawNewMaze(GenerateContext& context, const SizePreset& preset, CommandCells& cells) {
    context.Grid.MazeWidth = preset.Width;
    context.Grid.MazeHeight = preset.Height;
    SetImageSize(context.Picture, preset.Side, preset.Side);
    context.Grid.MazeCells = cells.Cells.Grid().MazeCells;
    MakeMaze(context.Grid, context.Random);
    DrawMaze(context.Picture, context.Grid, context.Font);
}

} // namespace

std::string Generate(GenerateContext& context, SizeChoice choice, const std::string& directoryText) {
    const SizePreset& preset = PresetFor(choice);
    CommandCells cells(context, preset);
    DrawNewMaze(context, preset, cells);
    const LocalTime time = context.Clock();
    const std::string path = OutputPath(directoryText, MazeFileName(time));
    MazeWriters with;
    with.Font = &context.Font;
    with.Coder =
        context.Prepared != nullptr ? context.Prepared->CoderFor(preset.Shape(), context.Font) : nullptr;
    with.Picture = &context.Picture;
    // Encoded in memory first, as SaveJpeg does: a failed encoding leaves the file system untouched.
    MemorySink bytes;
    FormatRow(MazeFormat::Jpeg)
        .Write({preset.Shape(), context.Grid, {}, WallStyle::Block}, with, time, bytes);
    WriteOutputFile(path, bytes.Bytes);
    return path;
}

} // namespace tessarin
