#include "MazePicture.h"

namespace tessarin {

void SetImageSize(Raster& picture, std::int32_t width, std::int32_t height) { picture.Resize(width, height, White); }

void DrawMaze(Raster& picture, const MazeGrid& grid, const LabelFont& font) {
    const std::int32_t side = picture.Width();
    // The labels go first: a wall block that overlaps a glyph is wholly black.
    font.TextOut(picture, 2, 0, "START", Black);
    font.TextOut(picture, side - 28, side - 8, "GOAL", Black);
    for (std::int32_t y = 0; y < grid.MazeHeight; ++y)
        for (std::int32_t x = 0; x < grid.MazeWidth; ++x)
            if (grid.At(x, y) == WallCell)
                picture.FillRect(8 * x, 8 * y + 12, 8 * x + 8, 8 * y + 20, Black);
}

} // namespace tessarin
