// SPDX-License-Identifier: MIT
// The maze as data: the grid of cells, the table of the three sizes, and MakeMaze, which fills a
// grid with a new random maze by the toppling-posts method.
#pragma once

#include "maze/Random.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessarin {

// The three size choices, in the order of the window's radio buttons.
enum class SizeChoice { Size512, Size768, Size1024 };

// A grid of Width x Height cells and the picture that holds it: 8 (W + 1) x 8 (H + 3) pixels, the
// cells' blocks at (8x, 8y + 12), "START" at (2, 0) and "GOAL" at (PictureWidth - 28,
// PictureHeight - 8). W and H odd make both sides multiples of 16.
struct MazeShape {
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    constexpr std::int32_t PictureWidth() const { return 8 * (Width + 1); }
    constexpr std::int32_t PictureHeight() const { return 8 * (Height + 3); }
    friend constexpr bool operator==(MazeShape, MazeShape) = default;
};

// One row of the size table: picture side S, grid width W = S / 8 - 1, grid height H = S / 8 - 3.
struct SizePreset {
    SizeChoice Choice;
    const char* Caption; // "512x512", ...
    std::int32_t Side;
    std::int32_t Width;
    std::int32_t Height;

    constexpr MazeShape Shape() const { return {Width, Height}; }
};

inline constexpr std::array<SizePreset, 3> SizePresets{{
    {SizeChoice::Size512, "512x512", 512, 63, 61},
    {SizeChoice::Size768, "768x768", 768, 95, 93},
    {SizeChoice::Size1024, "1024x1024", 1024, 127, 125},
}};

constexpr const SizePreset& PresetFor(SizeChoice choice) {
    return SizePresets[static_cast<int>(choice)];
}

// The preset whose side is `side`, or nullptr when no preset has that side.
const SizePreset* PresetForSide(std::int32_t side);

inline constexpr std::uint8_t WallCell = 1;
inline constexpr std::uint8_t OpenCell = 0;

// A view of MazeWidth x MazeHeight cells, one byte each, row-major, row 0 at the top: 1 wall, 0 open.
// The storage belongs to whoever made the view (the Generate command holds it for one run). A
// MazeGrid is for filling the cells (At on a const one only reads); ConstMazeGrid only reads.
struct ConstMazeGrid;

struct MazeGrid {
    std::int32_t MazeWidth = 0;
    std::int32_t MazeHeight = 0;
    std::uint8_t* MazeCells = nullptr;

    // Precondition: 0 <= x < MazeWidth, 0 <= y < MazeHeight.
    std::uint8_t& At(std::int32_t x, std::int32_t y) { return MazeCells[y * MazeWidth + x]; }
    const std::uint8_t& At(std::int32_t x, std::int32_t y) const { return MazeCells[y * MazeWidth + x]; }
    constexpr MazeShape Shape() const { return {MazeWidth, MazeHeight}; }
    constexpr operator ConstMazeGrid() const;
};

// The same view for reading only: what the solver, the figures and every writer take.
struct ConstMazeGrid {
    std::int32_t MazeWidth = 0;
    std::int32_t MazeHeight = 0;
    const std::uint8_t* MazeCells = nullptr;

    // Precondition: 0 <= x < MazeWidth, 0 <= y < MazeHeight.
    const std::uint8_t& At(std::int32_t x, std::int32_t y) const { return MazeCells[y * MazeWidth + x]; }
    constexpr MazeShape Shape() const { return {MazeWidth, MazeHeight}; }
};

constexpr MazeGrid::operator ConstMazeGrid() const {
    return {MazeWidth, MazeHeight, MazeCells};
}

// A grid that owns its cells, each `fill` at first. Grid() is the view for MakeMaze and the other
// methods; a const OwnedMazeGrid hands out only ConstMazeGrid and cell values. A copy has cells of
// its own; a move takes the same cells along, so views of them stay valid.
class OwnedMazeGrid {
public:
    OwnedMazeGrid() = default;
    explicit OwnedMazeGrid(MazeShape shape, std::uint8_t fill = OpenCell)
        : FShape(shape), FCells(static_cast<std::size_t>(shape.Width) * shape.Height, fill) {}

    MazeShape Shape() const { return FShape; }
    MazeGrid Grid() { return {FShape.Width, FShape.Height, FCells.data()}; }
    ConstMazeGrid Grid() const { return {FShape.Width, FShape.Height, FCells.data()}; }
    operator MazeGrid() & { return Grid(); }
    operator ConstMazeGrid() const& { return Grid(); }

    // Precondition: 0 <= x < Width, 0 <= y < Height.
    std::uint8_t& At(std::int32_t x, std::int32_t y) { return FCells[Index(x, y)]; }
    std::uint8_t At(std::int32_t x, std::int32_t y) const { return FCells[Index(x, y)]; }
    // Every cell, row-major.
    std::span<std::uint8_t> Cells() { return FCells; }
    std::span<const std::uint8_t> Cells() const { return FCells; }

    friend bool operator==(const OwnedMazeGrid&, const OwnedMazeGrid&) = default;

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * FShape.Width + x;
    }

    MazeShape FShape;
    std::vector<std::uint8_t> FCells;
};

// Fills the grid with a new maze: frame, entrance (1, 0), exit (W - 2, H - 1), posts on every even
// cell, then every post toppled into a free neighbour, column by column.
// Precondition: W and H odd and at least 5, MazeCells holds W x H bytes (any content).
void MakeMaze(MazeGrid grid, RandomSource& random);

} // namespace tessarin
