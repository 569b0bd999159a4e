// SPDX-License-Identifier: MIT
// What a worker makes of one maze: its file and its answer key's, in the run's format, and how
// many workers the machine's memory holds at a size.
#pragma once

#include "Generate.h"
#include "formats/MazeFormat.h"
#include "formats/MazeJpegCoder.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "picture/LabelFont.h"

#include <cstdint>
#include <vector>

namespace tessarin::batch {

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
    // The resolution a PNG is drawn for, and an SVG's title (none when empty).
    int PixelsPerInch = 96;
    std::string SvgTitle;
};

// Writes the maze's file into `file` as it is made, or with `answerKey` its answer key's (maze.Path
// is then its solution), in maze.Walls' style (Block for JPEG). Raster formats draw their picture a band at a
// time (a JPEG with a coder not even that), so memory grows with the picture's width only. `time` is the
// clock reading the file's name comes from, the PDF's creation date. Passes on what the sink raises.
void WriteMazeFile(const MazeWriters& writers, const MazeDescription& maze, bool answerKey, ByteSink& file,
                   const LocalTime& time);

// "2026-12-23T15:30:57": the clock reading as ISO 8601 local time.
std::string IsoDateTime(const LocalTime& time);

// Bytes one worker holds at a time for a maze of `shape` in `format`: its picture, if the format
// needs one, one maze's files and the grids of the few mazes waiting for the writer. An
// estimate, on the high side.
std::uint64_t BytesPerWorker(MazeShape shape, MazeFormat format, bool answers);

// `jobs`, or fewer, so the workers together stay within half of `memory` (0: not known, `jobs`).
// Raises EOutOfMemory when one worker alone would need more than `memory`.
unsigned JobsThatFit(MazeShape shape, MazeFormat format, bool answers, unsigned jobs, std::uint64_t memory);

} // namespace tessarin::batch
