// SPDX-License-Identifier: MIT
// A finished maze as every writer sees it: the grid, the picture around it (MazeShape), the two
// labels and, for an answer key, the path to shade. Writers that need pixels draw it into a
// Raster (DrawMaze, DrawSolution); the vector writers read it directly.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/MazeSolution.h"
#include "maze/WallStyle.h"
#include "maze/methods/MazeMethod.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessarin {

class CellMaze;

// The grid sizes --cells accepts: odd widths and heights in this range.
inline constexpr std::int32_t FewestCells = 5;
inline constexpr std::int32_t MostCells = 4001;

// Whether both sides are odd and within FewestCells..MostCells.
constexpr bool IsMazeShape(MazeShape shape) {
    const auto fits = [](std::int32_t cells) {
        return cells >= FewestCells && cells <= MostCells && cells % 2 == 1;
    };
    return fits(shape.Width) && fits(shape.Height);
}

// "WxH" in plain decimal digits ("41x31") when it names a shape IsMazeShape accepts.
std::optional<MazeShape> ParseMazeShape(std::string_view text);

// The preset whose grid is `shape`, or nullptr.
const SizePreset* PresetForShape(MazeShape shape);

// "512x512" for a preset's shape, "41x31 cells" for any other: the size as messages name it.
std::string MazeShapeCaption(MazeShape shape);

// One label of the picture: its text with the top-left corner of its text cell at (X, Y).
struct MazeLabel {
    std::string_view Text;
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// "START" at (2, 0) and "GOAL" at (PictureWidth - 28, PictureHeight - 8), as DrawMaze draws them.
constexpr std::array<MazeLabel, 2> MazeLabels(MazeShape shape) {
    return {{{"START", 2, 0}, {"GOAL", shape.PictureWidth() - 28, shape.PictureHeight() - 8}}};
}

// The maze to write. Grid is a view (its cells belong to the caller); Path, when not empty, is the
// solution to shade: the description is then the maze's answer key. Walls is the drawing style.
// Precondition: Grid is Shape.Width x Shape.Height.
struct MazeDescription {
    MazeShape Shape;
    ConstMazeGrid Grid;
    std::span<const MazeCell> Path;
    WallStyle Walls = WallStyle::Block;
    // A maze of another grid than the square block grid (Shape, Grid, Path and Walls are then not
    // read; its walls are thin), and for its answer key the solution's cells (SolveCells).
    const CellMaze* Cells = nullptr;
    std::span<const std::int32_t> CellPath{};
    // How the maze was made, for the JSON description: MazeRandom(Seed) and Method.
    std::uint64_t Seed = 0;
    MazeMethod Method = MazeMethod::TopplingPosts;

    bool IsAnswerKey() const { return !Path.empty() || !CellPath.empty(); }
};

} // namespace tessarin
