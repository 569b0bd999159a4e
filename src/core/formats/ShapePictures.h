// SPDX-License-Identifier: MIT
// Pictures that give a maze its shape: a PNG file of the user's (its dark pixels, below half
// luminance over white, so transparent ones count light) and a text set in the book's face, bold.
#pragma once

#include "maze/cells/CellShapes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessarin {

// The largest shape picture read: its side, and its pixels. A PNG that claims more is refused
// from its header, before any of it is decoded.
inline constexpr std::int32_t MostShapeSide = 8192;
inline constexpr std::int64_t MostShapePixels = 4096LL * 4096;

// The PNG in `bytes` as a shape. Raises Exception saying why for bytes that are no PNG, a PNG
// cut short or damaged, or one larger than the limits (named in the message).
ShapePicture DecodeShapePng(std::span<const std::uint8_t> bytes);

// The PNG file at `path` (UTF-8) as a shape; raises Exception naming the file and the reason.
ShapePicture ReadShapePng(const std::string& path);

// `text` (UTF-8, one line) set in the book's faces, bold, its dark pixels those the letters cover
// by half or more. Raises Exception when no face can be loaded or the text shows nothing.
ShapePicture TextShape(const std::string& text);

// A maze's shape as --shape and --shape-text name it: a built-in outline, or a picture.
struct ShapeChoice {
    std::optional<BuiltInShape> BuiltIn;
    std::shared_ptr<const ShapePicture> Picture;
};

// A built-in shape's name, or else the path of a PNG file, read now (ReadShapePng's failures).
ShapeChoice ShapeNamed(const std::string& value);

// The cells of `grid` the shape holds, fitted into it, its parts joined by bridges (JoinParts).
// Raises Exception when it holds fewer than two cells.
CellMask ShapeMask(const CellGrid& grid, const ShapeChoice& shape);

} // namespace tessarin
