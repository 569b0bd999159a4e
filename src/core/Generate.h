// SPDX-License-Identifier: MIT
// The Generate command without a window: size choice and output-directory text in, one maze in
// the picture and one JPEG file out.
#pragma once

#include "files/OutputFile.h"
#include "formats/MazeJpegCoder.h"
#include "maze/MazeGrid.h"
#include "maze/Random.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"
#include "system/Clock.h"
#include "system/MazeFileName.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessarin {

// Encodes the picture at MazeJpegQuality and writes it to `path`.
void SaveJpeg(const Raster& picture, const std::string& path);

// The label font and a maze coder for each preset, made on a thread of its own, so that a front end
// can start them before its first Generate: the font first, then the coders (512, 768, 1024).
// The coders write the files libjpeg would (MazeJpegCoder) in a small part of its time.
class GeneratePreparation {
public:
    // What to prepare: the face LabelFont::Find(family, points, pixelsPerInch, configuration) and
    // its coders.
    GeneratePreparation(std::string family, int points, int pixelsPerInch,
                        LabelFont::Configuration configuration = LabelFont::Configuration::Own);
    // Stops after the step under way and joins the thread.
    ~GeneratePreparation();
    GeneratePreparation(const GeneratePreparation&) = delete;
    GeneratePreparation& operator=(const GeneratePreparation&) = delete;

    // Starts the thread, once; later calls do nothing, as do all after Stop. May throw
    // std::system_error.
    void Start();
    // Nothing more is prepared: the thread ends after the step under way, or never starts.
    void Stop();

    // The font (Start, then wait for the lookup); nullptr when the lookup failed, or no thread
    // could be started or may start (LabelFont::Find on the caller's thread then gives the face or
    // the failure). Lives as long as the preparation.
    const LabelFont* Font();

    // The coder for pictures of `shape` drawn in `font`, when it is ready and passed its
    // self-check; nullptr otherwise, among others for any font but Font() itself. Never waits.
    const MazeJpegCoder* CoderFor(MazeShape shape, const LabelFont& font) const;

    // Starts, and waits until every step is done (tests and benchmarks); returns at once when no
    // thread could be started.
    void Wait();

private:
    void Run();
    // Start, and whether the thread runs or has run.
    bool Started();

    const std::string FFamily;
    const int FPoints;
    const int FPixelsPerInch;
    const LabelFont::Configuration FConfiguration;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    bool FFontDone = false;
    bool FAllDone = false;
    bool FStop = false;
    std::optional<LabelFont> FFont;
    std::vector<std::unique_ptr<const MazeJpegCoder>> FCoders;
    std::thread FThread;
};

// Everything one Generate works with, supplied by the front end, and the grid it leaves behind.
struct GenerateContext {
    Raster& Picture;
    const LabelFont& Font;
    RandomSource& Random;
    LocalClock Clock = ReadLocalClock;
    // MazeWidth and MazeHeight keep the last preset; MazeCells points to the cells only while a
    // command runs, and is null between runs.
    MazeGrid Grid{};
    // Where the coders come from; without one, or without a coder for the preset and Font, the
    // file is libjpeg's encode of the picture (the same bytes).
    const GeneratePreparation* Prepared = nullptr;
};

// The whole command: W and H from the preset, the picture the preset's white square, new cells
// (released on every path) filled with a new maze, the maze drawn; then one clock reading, the
// name, the path, and the file, written by the JPEG row of the format table from the picture
// (with the prepared coder when there is one for the preset and the font): SaveJpeg's bytes either
// way. Returns the path written. On a failure the picture still shows the new maze and the
// exception passes on.
std::string Generate(GenerateContext& context, SizeChoice choice, const std::string& directoryText);

} // namespace tessarin
