// SPDX-License-Identifier: MIT
// The file formats a maze can be written in: one row each, with the name --format takes, the file
// name's extension, whether its writer needs the picture's pixels, and the writer. Adding a format
// is one writer and one row; the window and the command both write through the row.
#pragma once

#include "EnumTable.h"
#include "files/ByteSink.h"
#include "maze/MazeDescription.h"
#include "system/Clock.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

class LabelFont;
class MazeJpegCoder;
class Raster;
class VectorLabelFace;
struct PaperSize;

enum class MazeFormat { Jpeg, Png, Svg, Pdf, Json };

// What the writers work with besides the maze; only read while mazes are written, so the workers
// of a run share one.
struct MazeWriters {
    const LabelFont* Font = nullptr;             // raster formats: the labels' font
    const MazeJpegCoder* Coder = nullptr;        // JPEG: the coder of the maze's shape, or null (libjpeg)
    const VectorLabelFace* VectorFace = nullptr; // vector formats: the labels' face
    const PaperSize* Paper = nullptr;            // PDF: the paper, or null for a page of the picture's size
    // Raster formats: the maze's picture as DrawMaze drew it in Font (the window's), or null: it is
    // drawn a band at a time. A key's path is marked into it.
    Raster* Picture = nullptr;
    int PixelsPerInch = 96;    // PNG: the resolution it is drawn for (EncodePng)
    std::string SvgTitle = {}; // SVG: the document's <title>; empty: none
};

// Writes `maze` into `file`, its answer key when maze.Path is not empty; `time` is the clock
// reading of the file's name (the PDF's creation date). Raster writers draw a band at a time (a
// JPEG with a coder not even that), so memory grows with the picture's width only. Passes on
// what the sink raises.
using MazeWriter = void (*)(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                            ByteSink& file);

void WriteJpegMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                   ByteSink& file);
void WritePngMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file);
void WriteSvgMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file);
void WritePdfMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                  ByteSink& file);
// The maze's JSON description (MazeJson), on any grid; its solution always in it, so a key's is
// the maze's.
void WriteJsonMaze(const MazeDescription& maze, const MazeWriters& with, const LocalTime& time,
                   ByteSink& file);

struct MazeFormatRow {
    MazeFormat Format;
    const char* Name;      // "jpeg", as --format takes it
    const char* Extension; // ".jpg"
    bool NeedsPicture;     // false: the writer reads the grid (vector formats)
    MazeWriter Write;
    const char* Note; // what --help says of it after its name; "" for nothing
};

inline constexpr std::array<MazeFormatRow, 5> MazeFormats{{
    {MazeFormat::Jpeg, "jpeg", ".jpg", true, WriteJpegMaze, "quality 50, as the window saves"},
    {MazeFormat::Png, "png", ".png", true, WritePngMaze, "lossless, grey"},
    {MazeFormat::Svg, "svg", ".svg", false, WriteSvgMaze, ""},
    {MazeFormat::Pdf, "pdf", ".pdf", false, WritePdfMaze,
     "vector, one picture pixel a CSS pixel, 96 per inch"},
    {MazeFormat::Json, "json", ".json", false, WriteJsonMaze,
     "the maze described for other programs, its solution in it: no answer file"},
}};
static_assert(FollowsEnumOrder(MazeFormats, &MazeFormatRow::Format), "MazeFormats in MazeFormat's order");

constexpr const MazeFormatRow& FormatRow(MazeFormat format) {
    return MazeFormats[static_cast<int>(format)];
}

// The format named `name` ("png"), or nullopt.
std::optional<MazeFormat> FormatNamed(std::string_view name);

// `fileName` with its extension (from its last dot) replaced by the format's: maze0101.jpg → maze0101.png.
std::string WithExtension(const std::string& fileName, MazeFormat format);

} // namespace tessarin
