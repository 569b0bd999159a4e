// SPDX-License-Identifier: MIT
// What a worker makes of one maze: the bytes of its file and of its answer key, in the run's
// format, and how many workers the machine's memory holds at a size.
#pragma once

#include "Generate.h"
#include "formats/MazeFormat.h"
#include "formats/MazeJpegCoder.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "picture/LabelFont.h"
#include "picture/Raster.h"

#include <cstdint>
#include <vector>

namespace tessarin::batch {

struct MazeFileBytes {
    std::vector<std::uint8_t> Maze;
    std::vector<std::uint8_t> Answer; // empty unless asked for
};

// The writers a run shares between its workers (all are only read while mazes are made).
struct MazeWriters {
    MazeFormat Format = MazeFormat::Jpeg;
    const LabelFont* Font = nullptr;
    // The block coder for JPEG mazes and keys of the run's shape, which needs no picture; null:
    // the picture drawn and encoded by libjpeg, the same bytes.
    const MazeJpegCoder* Coder = nullptr;
    // The labels' face for the vector formats; needed only by them.
    const VectorLabelFace* VectorFace = nullptr;
    // The paper a PDF maze is put on; null: a page of the picture's own size.
    const PaperSize* Paper = nullptr;
};

// The maze's file and, when `answers`, its answer key's (maze.Path is then its solution), in
// maze.Walls' style (Block for JPEG). Raster formats draw into `picture` (a JPEG only without a
// coder), which is left holding the answer key or the maze. `time` is the
// clock reading the file's name comes from, the PDF's creation date.
MazeFileBytes MakeMazeFiles(const MazeWriters& writers, const MazeDescription& maze, bool answers,
                            Raster& picture, const LocalTime& time);

// "2026-12-23T15:30:57": the clock reading as ISO 8601 local time.
std::string IsoDateTime(const LocalTime& time);

// Bytes one worker holds at a time for a maze of `shape` in `format`: its picture, if the format
// needs one, one maze's files and the grids of the few mazes waiting for the writer. An
// estimate, on the high side.
std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers);

// The machine's memory in bytes; 0 when it cannot be told.
std::uint64_t PhysicalMemory();

// `jobs`, or fewer, so the workers together stay within half of `memory` (0: not known, `jobs`).
// Raises EOutOfMemory when one worker alone would need more than `memory`.
unsigned JobsThatFit(MazeShape shape, MazeFormat format, bool answers, unsigned jobs, std::uint64_t memory);

} // namespace tessarin::batch
