// SPDX-License-Identifier: MIT
// Each band is drawn in DrawMazePicture's order (the labels, the walls, the path), shifted up by
// its top row and clipped at its edges, so every pixel ends as it does in the whole picture.
#include "picture/MazeBands.h"

#include "picture/MazePicture.h"

#include <algorithm>

namespace tessarin {

namespace {

// Where DrawMaze puts cell row y: pixel rows 8y + 12 to 8y + 19.
constexpr std::int32_t CellSize = 8;
constexpr std::int32_t GridTop = 12;

} // namespace

MazeBands::MazeBands(ConstMazeGrid grid, const LabelFont& font, const std::vector<MazeCell>& path,
                     WallStyle walls)
    : FGrid(grid), FWalls(walls), FFont(&font),
      FWidth(MazeShape{grid.MazeWidth, grid.MazeHeight}.PictureWidth()),
      FHeight(MazeShape{grid.MazeWidth, grid.MazeHeight}.PictureHeight()) {
    const std::int32_t w = grid.MazeWidth, h = grid.MazeHeight;
    const auto inGrid = [&](MazeCell cell) { return cell.X >= 0 && cell.Y >= 0 && cell.X < w && cell.Y < h; };
    FPathRowStart.assign(static_cast<std::size_t>(h) + 1, 0);
    for (const MazeCell cell : path)
        if (inGrid(cell))
            ++FPathRowStart[static_cast<std::size_t>(cell.Y) + 1];
        else
            FPathOutside.push_back(cell);
    for (std::size_t y = 1; y < FPathRowStart.size(); ++y)
        FPathRowStart[y] += FPathRowStart[y - 1];
    FPathColumns.resize(FPathRowStart.back());
    std::vector<std::uint32_t> next(FPathRowStart.begin(), FPathRowStart.end() - 1);
    for (const MazeCell cell : path)
        if (inGrid(cell))
            FPathColumns[next[static_cast<std::size_t>(cell.Y)]++] = cell.X;
    for (std::size_t y = 0; y + 1 < FPathRowStart.size(); ++y)
        std::sort(FPathColumns.begin() + FPathRowStart[y], FPathColumns.begin() + FPathRowStart[y + 1]);
}

bool MazeBands::OnPath(std::int32_t x, std::int32_t y) const {
    if (y < 0 || y >= FGrid.MazeHeight)
        return false;
    const auto first = FPathColumns.begin() + FPathRowStart[static_cast<std::size_t>(y)];
    const auto last = FPathColumns.begin() + FPathRowStart[static_cast<std::size_t>(y) + 1];
    return std::binary_search(first, last, x);
}

// Thin walls: each wall cell a black rectangle of its thin place; the path a line through the
// middles of its cells, a square round each middle and a bar to each neighbour on the path (in a
// perfect maze, neighbours on the path follow each other on it).
void MazeBands::DrawThin(std::int32_t top, std::int32_t rows) {
    const auto span = [](CellSpan cell) {
        return std::pair{static_cast<std::int32_t>(cell.Start),
                         static_cast<std::int32_t>(cell.Start + cell.Width)};
    };
    const auto middle = [&](CellSpan cell) {
        return span(cell).first + static_cast<std::int32_t>(cell.Width) / 2;
    };
    // The cell rows whose places, or the path's bars from them, can reach into the band.
    const std::int32_t firstCellRow = std::max<std::int32_t>(0, (top - GridTop) / CellSize - 3);
    const std::int32_t endCellRow = std::min(FGrid.MazeHeight, (top + rows - GridTop) / CellSize + 3);
    for (std::int32_t y = firstCellRow; y < endCellRow; ++y) {
        const auto [from, to] = span(RowSpan(WallStyle::Thin, y, ThinPixelWallWidth));
        for (std::int32_t x = 0; x < FGrid.MazeWidth; ++x)
            if (FGrid.At(x, y) == WallCell) {
                const auto [left, right] = span(ColumnSpan(WallStyle::Thin, x, ThinPixelWallWidth));
                FBand.FillRect(left, from - top, right, to - top, Black);
            }
    }
    constexpr auto half = static_cast<std::int32_t>(ThinPixelPathWidth) / 2;
    for (std::int32_t y = firstCellRow; y < endCellRow; ++y) {
        const std::int32_t centreY = middle(RowSpan(WallStyle::Thin, y, ThinPixelWallWidth)) - top;
        for (std::uint32_t i = FPathRowStart[static_cast<std::size_t>(y)];
             i < FPathRowStart[static_cast<std::size_t>(y) + 1]; ++i) {
            const std::int32_t x = FPathColumns[i];
            const std::int32_t centreX = middle(ColumnSpan(WallStyle::Thin, x, ThinPixelWallWidth));
            std::int32_t right = centreX, bottom = centreY;
            if (OnPath(x + 1, y))
                right = middle(ColumnSpan(WallStyle::Thin, x + 1, ThinPixelWallWidth));
            FBand.FillRect(centreX - half, centreY - half, right + half + 1, centreY + half + 1, AnswerShade);
            if (OnPath(x, y + 1))
                bottom = middle(RowSpan(WallStyle::Thin, y + 1, ThinPixelWallWidth)) - top;
            FBand.FillRect(centreX - half, centreY - half, centreX + half + 1, bottom + half + 1,
                           AnswerShade);
        }
    }
}

const Raster& MazeBands::RowsFrom(std::int32_t top) {
    const std::int32_t rows = std::min(BandRows, FHeight - top);
    SetImageSize(FBand, FWidth, rows);
    FFont->TextOut(FBand, 2, -top, "START", Black);
    FFont->TextOut(FBand, FWidth - 28, FHeight - 8 - top, "GOAL", Black);
    if (FWalls == WallStyle::Thin) {
        DrawThin(top, rows);
        return FBand;
    }
    // The cell rows the band meets: 8y + 20 > top and 8y + 12 < top + rows.
    const std::int32_t firstCellRow = std::max<std::int32_t>(0, (top - GridTop - CellSize) / CellSize);
    const std::int32_t endCellRow =
        std::min(FGrid.MazeHeight, (top + rows - GridTop + CellSize - 1) / CellSize);
    const auto bandRows = [&](std::int32_t y) {
        return std::pair{std::max(CellSize * y + GridTop - top, 0),
                         std::min(CellSize * y + GridTop + CellSize - top, rows)};
    };
    for (std::int32_t y = firstCellRow; y < endCellRow; ++y) {
        const auto [from, to] = bandRows(y);
        for (std::int32_t row = from; row < to; ++row) {
            std::uint8_t* pixels = FBand.Row(row);
            for (std::int32_t x = 0; x < FGrid.MazeWidth; ++x)
                if (FGrid.At(x, y) == WallCell)
                    std::fill_n(pixels + CellSize * 3 * x, CellSize * 3, std::uint8_t{0});
        }
    }
    for (std::int32_t y = firstCellRow; y < endCellRow; ++y) {
        const auto [from, to] = bandRows(y);
        for (std::uint32_t i = FPathRowStart[static_cast<std::size_t>(y)];
             i < FPathRowStart[static_cast<std::size_t>(y) + 1]; ++i)
            FBand.FillRect(CellSize * FPathColumns[i], from, CellSize * FPathColumns[i] + CellSize, to,
                           AnswerShade);
    }
    for (const MazeCell cell : FPathOutside)
        FBand.FillRect(CellSize * cell.X, CellSize * cell.Y + GridTop - top, CellSize * cell.X + CellSize,
                       CellSize * cell.Y + GridTop + CellSize - top, AnswerShade);
    return FBand;
}

} // namespace tessarin
