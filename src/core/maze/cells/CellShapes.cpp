// SPDX-License-Identifier: MIT
#include "maze/cells/CellShapes.h"

#include "maze/cells/Turn.h"

#include <algorithm>
#include <limits>
#include <map>

namespace tessarin {

std::optional<BuiltInShape> BuiltInShapeNamed(std::string_view name) {
    for (const BuiltInShapeRow& row : BuiltInShapes)
        if (row.Name == name)
            return row.Shape;
    return std::nullopt;
}

namespace {

// `corners` points on the unit circle from the top clockwise, every second at radius `inner`.
std::vector<PicturePoint> Around(std::int64_t corners, double inner = 1) {
    std::vector<PicturePoint> polygon;
    for (std::int64_t k = 0; k < corners; ++k)
        polygon.push_back(OnCircle({0, 0}, k % 2 == 1 ? inner : 1, k, corners));
    return polygon;
}

} // namespace

std::vector<PicturePoint> ShapeOutline(BuiltInShape shape) {
    switch (shape) {
    case BuiltInShape::Circle:
        return Around(256);
    case BuiltInShape::Heart: {
        // The classic heart curve: x = 16 sin^3 t, y = 13 cos t - 5 cos 2t - 2 cos 3t - cos 4t.
        constexpr std::int64_t Steps = 240;
        std::vector<PicturePoint> polygon;
        for (std::int64_t k = 0; k < Steps; ++k) {
            const TurnSinCos t = SinCosOfTurn(k, Steps);
            const double c2 = SinCosOfTurn(2 * k, Steps).Cos, c3 = SinCosOfTurn(3 * k, Steps).Cos,
                         c4 = SinCosOfTurn(4 * k, Steps).Cos;
            polygon.push_back({16 * t.Sin * t.Sin * t.Sin, -(13 * t.Cos - 5 * c2 - 2 * c3 - c4)});
        }
        return polygon;
    }
    case BuiltInShape::Star:
        // A five-pointed star whose sides run along the lines of a pentagram.
        return Around(10, 0.381966011250105);
    case BuiltInShape::Triangle:
        return Around(3);
    case BuiltInShape::Hexagon:
        return Around(6);
    case BuiltInShape::Diamond:
        break;
    }
    return {{0, -4}, {3, 0}, {0, 4}, {-3, 0}};
}

namespace {

// The span of the cells' middles, half a cell's step wider on every side: where a shape goes.
struct Span {
    double Left = std::numeric_limits<double>::max();
    double Top = std::numeric_limits<double>::max();
    double Right = -std::numeric_limits<double>::max();
    double Bottom = -std::numeric_limits<double>::max();
};

Span CellSpan(const CellGrid& grid) {
    Span span;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const PicturePoint middle = grid.Middle(cell);
        span.Left = std::min(span.Left, middle.X);
        span.Right = std::max(span.Right, middle.X);
        span.Top = std::min(span.Top, middle.Y);
        span.Bottom = std::max(span.Bottom, middle.Y);
    }
    constexpr double Half = 8;
    return {span.Left - Half, span.Top - Half, span.Right + Half, span.Bottom + Half};
}

// Places a box of width x height units in the span, as large as it fits with its proportions,
// centred: a point of the picture at (x, y) is at ((x - Left) / Scale, (y - Top) / Scale) in it.
struct Fit {
    double Left = 0;
    double Top = 0;
    double Scale = 1;
};

Fit FitInto(const Span& span, double width, double height) {
    const double across = span.Right - span.Left, down = span.Bottom - span.Top;
    const double scale = std::min(across / width, down / height);
    return {span.Left + (across - width * scale) / 2, span.Top + (down - height * scale) / 2, scale};
}

} // namespace

CellMask MaskInsideOutline(const CellGrid& grid, std::span<const PicturePoint> polygon) {
    double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
    for (const PicturePoint corner : polygon) {
        left = std::min(left, corner.X);
        right = std::max(right, corner.X);
        top = std::min(top, corner.Y);
        bottom = std::max(bottom, corner.Y);
    }
    const Fit fit = FitInto(CellSpan(grid), right - left, bottom - top);
    std::vector<PicturePoint> placed;
    placed.reserve(polygon.size());
    for (const PicturePoint corner : polygon)
        placed.push_back({fit.Left + (corner.X - left) * fit.Scale, fit.Top + (corner.Y - top) * fit.Scale});
    // Where the outline crosses each line of middles, sorted: found once per line.
    std::map<double, std::vector<double>> crossings;
    const auto crossingsAt = [&](double y) -> const std::vector<double>& {
        auto [found, added] = crossings.try_emplace(y);
        if (added) {
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const PicturePoint a = placed[i], b = placed[(i + 1) % placed.size()];
                if ((a.Y > y) != (b.Y > y))
                    found->second.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
            }
            std::sort(found->second.begin(), found->second.end());
        }
        return found->second;
    };
    CellMask mask(static_cast<std::size_t>(grid.Cells()), 0);
    double lastY = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double>* line = nullptr;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const PicturePoint middle = grid.Middle(cell);
        if (line == nullptr || middle.Y != lastY) {
            line = &crossingsAt(middle.Y);
            lastY = middle.Y;
        }
        const auto before = std::lower_bound(line->begin(), line->end(), middle.X) - line->begin();
        mask[static_cast<std::size_t>(cell)] = before % 2 == 1;
    }
    return mask;
}

CellMask MaskOnPicture(const CellGrid& grid, const ShapePicture& picture) {
    const Fit fit = FitInto(CellSpan(grid), picture.Width, picture.Height);
    CellMask mask(static_cast<std::size_t>(grid.Cells()), 0);
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const PicturePoint middle = grid.Middle(cell);
        const double x = (middle.X - fit.Left) / fit.Scale, y = (middle.Y - fit.Top) / fit.Scale;
        if (!(x >= 0 && y >= 0 && x < picture.Width && y < picture.Height))
            continue;
        const auto column = static_cast<std::size_t>(x), row = static_cast<std::size_t>(y);
        mask[static_cast<std::size_t>(cell)] =
            picture.Dark[row * static_cast<std::size_t>(picture.Width) + column] != 0;
    }
    return mask;
}

} // namespace tessarin
