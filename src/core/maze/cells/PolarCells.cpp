// SPDX-License-Identifier: MIT
#include "maze/cells/CellGrids.h"
#include "maze/cells/Turn.h"

#include <algorithm>

namespace tessarin {

namespace {

// Lays cells out in rings round a single centre cell, each ring as deep as the centre's radius.
// The constructor decides how many cells each ring has and keeps the counts and each ring's first
// cell in two tables. RingOf finds a cell's ring from them, and the other methods derive its place
// in the ring, its neighbours and its angles. Neighbours and Outline must number sides alike:
// outward ones first, then clockwise, inward and anticlockwise.
constexpr double RingDepth = 16;

} // namespace

PolarCells::PolarCells(GridRooms rooms) : CellGrid(GridKind::Polar, rooms) {
    const std::int32_t rings = rooms.Across;
    FCount.push_back(1);
    FFirst.push_back(0);
    for (std::int32_t ring = 1; ring < rings; ++ring) {
        // round(2 pi ring / inner), 2 pi as 710 / 113, in integers.
        const std::int64_t inner = FCount.back();
        // Adding half before the division rounds to nearest. Rings 1 to 4 get ratios 6, 2, 2, 1,
        // so 6, 12, 24, 24 cells. A whole ratio gives each cell exactly one inward neighbour.
        const std::int64_t ratio = std::max<std::int64_t>(1, (1420 * ring + 113 * inner) / (226 * inner));
        FFirst.push_back(FFirst.back() + FCount.back());
        FCount.push_back(static_cast<std::int32_t>(inner * ratio));
    }
    // One entry past the last ring, holding the total number of cells.
    FFirst.push_back(FFirst.back() + FCount.back());
    FCells = FFirst.back();
    FPictureWidth = 32 * rings + 8;
    FPictureHeight = 32 * rings + 32;
    // In at the top of the outer ring, through the cell that ends there; out at the centre.
    FEntrance = {FCells - 1, 0};
    FExit = {0, -1};
}

PicturePoint PolarCells::Centre() const {
    // The outer radius is RingDepth x Rings(), so the circle keeps 4 from the left and right edges
    // of the picture and 16 from the top and bottom.
    return {4 + RingDepth * Rings(), 16 + RingDepth * Rings()};
}

// The first entry greater than the cell starts the next ring. With three rings FFirst is 0, 1, 7,
// 19, so cell 7 finds 19 at index 3 and is in ring 2.
std::int32_t PolarCells::RingOf(std::int32_t cell) const {
    return static_cast<std::int32_t>(std::upper_bound(FFirst.begin(), FFirst.end(), cell) - FFirst.begin()) -
           1;
}

int PolarCells::Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const {
    const std::int32_t ring = RingOf(cell);
    if (ring == 0) {
        for (std::int32_t k = 0; k < FCount[1]; ++k)
            neighbours[static_cast<std::size_t>(k)] = FFirst[1] + k;
        return FCount[1];
    }
    const auto r = static_cast<std::size_t>(ring);
    const std::int32_t n = FCount[r], k = cell - FFirst[r];
    int side = 0;
    if (ring + 1 < Rings()) {
        const std::int32_t ratio = FCount[r + 1] / n;
        // Cell 3 is k = 2 in ring 1; with ratio 2 its outward neighbours are 7 + 4 and 7 + 5,
        // cells 11 and 12.
        for (std::int32_t t = 0; t < ratio; ++t)
            neighbours[static_cast<std::size_t>(side++)] = FFirst[r + 1] + k * ratio + t;
    } else {
        neighbours[static_cast<std::size_t>(side++)] = NoCell;
    }
    neighbours[static_cast<std::size_t>(side++)] = FFirst[r] + (k + 1) % n;
    // The inverse of the outward step: cell 12 is k = 5 in ring 2, and 5 / 2 = 2 leads back to
    // cell 3.
    neighbours[static_cast<std::size_t>(side++)] = FFirst[r - 1] + k / (n / FCount[r - 1]);
    // Adding n first keeps the remainder from going negative at k = 0, where the ring wraps to its
    // last cell.
    neighbours[static_cast<std::size_t>(side++)] = FFirst[r] + (k + n - 1) % n;
    return side;
}

CellOutline PolarCells::Outline(std::int32_t cell) const {
    const PicturePoint centre = Centre();
    std::array<std::int32_t, MostSides> neighbours{};
    CellOutline outline;
    outline.Count = Neighbours(cell, neighbours);
    const std::int32_t ring = RingOf(cell);
    const auto side = [&](int index, PicturePoint from, PicturePoint to, bool arc) {
        outline.Sides[static_cast<std::size_t>(index)] = {from, to, arc,
                                                          neighbours[static_cast<std::size_t>(index)]};
    };
    if (ring == 0) {
        for (int t = 0; t < outline.Count; ++t)
            side(t, OnCircle(centre, RingDepth, t, outline.Count),
                 OnCircle(centre, RingDepth, t + 1, outline.Count), true);
        return outline;
    }
    const std::int64_t n = FCount[static_cast<std::size_t>(ring)],
                       k = cell - FFirst[static_cast<std::size_t>(ring)];
    const double inner = RingDepth * ring, outer = inner + RingDepth;
    // All sides but the clockwise, inward and anticlockwise ones are outer arcs; the outermost
    // ring has one, with NoCell beyond.
    const int arcs = outline.Count - 3;
    for (int t = 0; t < arcs; ++t)
        side(t, OnCircle(centre, outer, k * arcs + t, n * arcs),
             OnCircle(centre, outer, k * arcs + t + 1, n * arcs), true);
    side(arcs, OnCircle(centre, outer, k + 1, n), OnCircle(centre, inner, k + 1, n), false);
    side(arcs + 1, OnCircle(centre, inner, k + 1, n), OnCircle(centre, inner, k, n), true);
    side(arcs + 2, OnCircle(centre, inner, k, n), OnCircle(centre, outer, k, n), false);
    return outline;
}

PicturePoint PolarCells::Middle(std::int32_t cell) const {
    const std::int32_t ring = RingOf(cell);
    if (ring == 0)
        return Centre();
    const std::int64_t n = FCount[static_cast<std::size_t>(ring)],
                       k = cell - FFirst[static_cast<std::size_t>(ring)];
    // Half-way through the cell's angle, (k + 1/2) / n of a turn, doubled to stay in integers: k =
    // 2 of 6 gives 5 / 12.
    return OnCircle(Centre(), RingDepth * ring + RingDepth / 2, 2 * k + 1, 2 * n);
}

} // namespace tessarin
