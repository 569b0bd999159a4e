// SPDX-License-Identifier: MIT
#include "maze/methods/RoomBits.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tessarin {

namespace {

// Rows are whole words of marks, so a row's walls begin on a byte of FOpen.
int ShiftFor(std::int32_t across) {
    return std::max(6, static_cast<int>(std::bit_width(static_cast<std::uint32_t>(across))));
}

// The eight cells of four rooms' rows from one byte of FOpen (right, below, right, below, ...):
// in the room row, each room and the wall right of it; in the row below, the wall below each room
// and the post right of that.
struct RowPieces {
    std::array<std::array<std::uint8_t, 8>, 256> RoomRow{};
    std::array<std::array<std::uint8_t, 8>, 256> WallRow{};
};

constexpr RowPieces MakeRowPieces() {
    RowPieces pieces;
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned k = 0; k < 4; ++k) {
            const bool right = ((v >> (2 * k)) & 1u) != 0, below = ((v >> (2 * k + 1)) & 1u) != 0;
            pieces.RoomRow[v][2 * k] = OpenCell;
            pieces.RoomRow[v][2 * k + 1] = right ? OpenCell : WallCell;
            pieces.WallRow[v][2 * k] = below ? OpenCell : WallCell;
            pieces.WallRow[v][2 * k + 1] = WallCell;
        }
    return pieces;
}

constexpr RowPieces Pieces = MakeRowPieces();

} // namespace

RoomBits::RoomBits(MazeGrid grid)
    : Grid(grid), Across((grid.MazeWidth - 1) / 2), Down((grid.MazeHeight - 1) / 2),
      Shift(ShiftFor(Across)), Steps{-Pitch(), -1, 1, Pitch()}, FWallSteps{-2 * Pitch() + 1, -2, 0, 1},
      FVisited(static_cast<std::size_t>(Down + 2) << (Shift - 6), ~std::uint64_t{0}),
      FOpen(static_cast<std::size_t>(Down + 2) << (Shift - 5), 0) {
    // Every number is frame but the rooms.
    for (std::int32_t j = 0; j < Down; ++j) {
        std::uint64_t* row = &FVisited[static_cast<std::size_t>(Room(0, j)) / 64];
        std::fill_n(row, Across / 64, 0);
        if (Across % 64 != 0)
            row[Across / 64] = ~std::uint64_t{0} << (Across % 64);
    }
}

void RoomBits::WriteGrid() const {
    const std::int32_t w = Grid.MazeWidth;
    std::uint8_t* cells = Grid.MazeCells;
    std::fill_n(cells, w, WallCell);
    cells[1] = OpenCell;
    for (std::int32_t j = 0; j < Down; ++j) {
        std::uint8_t* roomRow = cells + static_cast<std::size_t>(2 * j + 1) * w;
        std::uint8_t* wallRow = roomRow + w;
        roomRow[0] = WallCell;
        wallRow[0] = WallCell;
        const std::uint64_t* walls = &FOpen[static_cast<std::size_t>(Room(0, j)) / 32];
        // Four rooms from each byte of the row's words; 2 * Across cells after the frame.
        const auto piece = [&](std::int32_t i, std::size_t size) {
            const auto byte = static_cast<std::uint8_t>(walls[i / 32] >> (2 * (i % 32)));
            std::memcpy(roomRow + 1 + 2 * i, Pieces.RoomRow[byte].data(), size);
            std::memcpy(wallRow + 1 + 2 * i, Pieces.WallRow[byte].data(), size);
        };
        std::int32_t i = 0;
        for (; i + 4 <= Across; i += 4)
            piece(i, 8);
        if (i < Across)
            piece(i, static_cast<std::size_t>(2 * (Across - i)));
    }
    cells[static_cast<std::size_t>(Grid.MazeHeight) * w - 2] = OpenCell;
}

} // namespace tessarin
