// SPDX-License-Identifier: MIT
// Shapes from texts, set in the book's faces (fontconfig's, so on Linux only).
#include "Exceptions.h"
#include "formats/ShapePictures.h"
#include "maze/cells/MaskedCells.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(ShapeTextTest, ATextIsItsLettersInBold) {
    const ShapePicture text = TextShape("Ti");
    ASSERT_GT(text.Width, text.Height / 2);
    std::int64_t dark = 0;
    for (const std::uint8_t pixel : text.Dark)
        dark += pixel;
    const double share = static_cast<double>(dark) / static_cast<double>(text.Dark.size());
    EXPECT_GT(share, 0.2);
    EXPECT_LT(share, 0.8);
    // The T and the i's dot stand apart: a bridge joins them.
    const auto grid = MakeCellGrid(GridKind::Square, {60, 40});
    CellMask mask = MaskOnPicture(*grid, text);
    EXPECT_GT(JoinParts(*grid, mask), 0);
    EXPECT_THROW(TextShape("   "), Exception);
}

} // namespace
} // namespace tessarin
