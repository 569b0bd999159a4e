// SPDX-License-Identifier: MIT
#include "maze/cells/MaskedCells.h"

#include "maze/cells/CellEnds.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace tessarin {

// Turns a mask over a base grid into a grid of its own. NumberParts floods the held cells to label
// the parts that do not touch, and JoinParts adds bridges between them, shortest first, until one
// part is left. That has to happen before a MaskedCells is built, as its constructor only numbers
// the cells it is given. It fills two tables, from its own cells to the base's and back; the
// methods translate a cell to the base, ask the base, and translate the neighbours in the answer
// back.
std::int32_t MaskedCount(const CellMask& mask) {
    return static_cast<std::int32_t>(
        std::count_if(mask.begin(), mask.end(), [](std::uint8_t in) { return in != 0; }));
}

namespace {

constexpr std::int32_t NoPart = -1;

// Each held cell's part (numbered in the order of their first cells), NoPart for the others;
// returns how many parts.
std::int32_t NumberParts(const CellGrid& grid, const CellMask& mask, std::vector<std::int32_t>& part) {
    part.assign(mask.size(), NoPart);
    std::vector<std::int32_t> queue;
    std::array<std::int32_t, MostSides> neighbours{};
    std::int32_t parts = 0;
    for (std::int32_t first = 0; first < grid.Cells(); ++first) {
        if (mask[static_cast<std::size_t>(first)] == 0 || part[static_cast<std::size_t>(first)] != NoPart)
            continue;
        queue.assign(1, first);
        part[static_cast<std::size_t>(first)] = parts;
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const int count = grid.Neighbours(queue[next], neighbours);
            for (int side = 0; side < count; ++side) {
                const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
                if (beyond != NoCell && mask[static_cast<std::size_t>(beyond)] != 0 &&
                    part[static_cast<std::size_t>(beyond)] == NoPart) {
                    // Labelled when queued, not when taken out, so a cell with several labelled
                    // neighbours is queued once.
                    part[static_cast<std::size_t>(beyond)] = parts;
                    queue.push_back(beyond);
                }
            }
        }
        ++parts;
    }
    return parts;
}

} // namespace

std::int32_t JoinParts(const CellGrid& grid, CellMask& mask) {
    std::vector<std::int32_t> part;
    const std::int32_t parts = NumberParts(grid, mask, part);
    // An empty mask has no parts and leaves here too, so `joins` below starts at 1 or more.
    if (parts <= 1)
        return 0;
    // Breadth first from every held cell at once: each cell left out learns its nearest part (in
    // `part`), how many cells left out lead there, itself included, and the cell it came from.
    const auto cells = static_cast<std::size_t>(grid.Cells());
    std::vector<std::int32_t> steps(cells, 0), cameFrom(cells, NoCell);
    std::vector<std::int32_t> queue;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell)
        if (mask[static_cast<std::size_t>(cell)] != 0)
            queue.push_back(cell);
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::int32_t cell = queue[next];
        const int count = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            // `part` doubles as the visited mark: held cells already carry their part, so the
            // search spreads only over cells left out, and the first to arrive keeps the cell.
            if (beyond == NoCell || part[static_cast<std::size_t>(beyond)] != NoPart)
                continue;
            part[static_cast<std::size_t>(beyond)] = part[static_cast<std::size_t>(cell)];
            steps[static_cast<std::size_t>(beyond)] = steps[static_cast<std::size_t>(cell)] + 1;
            cameFrom[static_cast<std::size_t>(beyond)] = cell;
            queue.push_back(beyond);
        }
    }
    // Where two regions meet, a bridge of steps(a) + steps(b) cells joins their parts.
    struct Bridge {
        // Counts only the cells to add. Across a gap of three, the steps from the two sides are 1,
        // 2 and 1; the regions meet between the 2 and a 1, which makes 3.
        std::int32_t Cells;
        std::int32_t A;
        std::int32_t B;
    };
    std::vector<Bridge> bridges;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const int count = grid.Neighbours(cell, neighbours);
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            // Taking the pair only from its lower-numbered cell lists each meeting once.
            if (beyond > cell &&
                part[static_cast<std::size_t>(beyond)] != part[static_cast<std::size_t>(cell)])
                bridges.push_back(
                    {steps[static_cast<std::size_t>(cell)] + steps[static_cast<std::size_t>(beyond)], cell,
                     beyond});
        }
    }
    // std::sort does not keep equal elements in order, so the cell numbers settle ties and the
    // same mask gets the same bridges everywhere.
    std::sort(bridges.begin(), bridges.end(), [](const Bridge& a, const Bridge& b) {
        return std::tie(a.Cells, a.A, a.B) < std::tie(b.Cells, b.A, b.B);
    });
    std::vector<std::int32_t> parent(static_cast<std::size_t>(parts));
    std::iota(parent.begin(), parent.end(), 0);
    // Union-find over the parts: a part that is its own parent stands for its group. Each step
    // points a part at its grandparent, which shortens the chain for later lookups.
    const auto root = [&parent](std::int32_t p) {
        while (parent[static_cast<std::size_t>(p)] != p)
            p = parent[static_cast<std::size_t>(p)] =
                parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(p)])];
        return p;
    };
    std::int32_t added = 0;
    // Joining n parts without a cycle takes exactly n - 1 bridges.
    std::int32_t joins = parts - 1;
    for (const Bridge& bridge : bridges) {
        const std::int32_t a = root(part[static_cast<std::size_t>(bridge.A)]);
        const std::int32_t b = root(part[static_cast<std::size_t>(bridge.B)]);
        // Earlier bridges already connect these two parts, so another would only add cells.
        if (a == b)
            continue;
        parent[static_cast<std::size_t>(b)] = a;
        for (std::int32_t end : {bridge.A, bridge.B})
            for (std::int32_t cell = end; mask[static_cast<std::size_t>(cell)] == 0;
                 cell = cameFrom[static_cast<std::size_t>(cell)]) {
                // The climb along cameFrom ends at the first cell held. That may be one an earlier
                // bridge added, whose way back to the part is already filled, so no cell is
                // counted twice.
                mask[static_cast<std::size_t>(cell)] = 1;
                ++added;
            }
        if (--joins == 0)
            break;
    }
    return added;
}

MaskedCells::MaskedCells(const CellGrid& base, const CellMask& mask)
    : CellGrid(base.Kind(), base.Rooms()), FBase(&base), FCellOf(mask.size(), NoCell) {
    for (std::int32_t cell = 0; cell < base.Cells(); ++cell)
        if (mask[static_cast<std::size_t>(cell)] != 0) {
            // The size before the push is the new cell's number. A mask of 0, 1, 1, 0, 1 gives
            // FBaseCell 1, 2, 4 and FCellOf NoCell, 0, 1, NoCell, 2.
            FCellOf[static_cast<std::size_t>(cell)] = static_cast<std::int32_t>(FBaseCell.size());
            FBaseCell.push_back(cell);
        }
    FCells = static_cast<std::int32_t>(FBaseCell.size());
    FPictureWidth = base.PictureWidth();
    FPictureHeight = base.PictureHeight();
    // CornerEnds is handed this grid while it is still being constructed, so the tables, the cell
    // count and the picture's size must be set first.
    const CellEnds ends = CornerEnds(*this);
    FEntrance = ends.Entrance;
    FExit = ends.Exit;
}

// Side numbers and their count stay the base's; a neighbour left out turns into NoCell, which
// makes that side part of the outline.
int MaskedCells::Neighbours(std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) const {
    const int count = FBase->Neighbours(BaseCell(cell), neighbours);
    for (int side = 0; side < count; ++side) {
        std::int32_t& neighbour = neighbours[static_cast<std::size_t>(side)];
        if (neighbour != NoCell)
            neighbour = CellOf(neighbour);
    }
    return count;
}

// Only the neighbours are renumbered. The points stay in the base's coordinates, so a shape is
// drawn where it lies on the base.
CellOutline MaskedCells::Outline(std::int32_t cell) const {
    CellOutline outline = FBase->Outline(BaseCell(cell));
    for (int side = 0; side < outline.Count; ++side) {
        std::int32_t& neighbour = outline.Sides[static_cast<std::size_t>(side)].Neighbour;
        if (neighbour != NoCell)
            neighbour = CellOf(neighbour);
    }
    return outline;
}

PicturePoint MaskedCells::Middle(std::int32_t cell) const {
    return FBase->Middle(BaseCell(cell));
}

// The base's centre, not the middle of the held cells: a polar base's arcs run round it whatever
// the mask keeps.
PicturePoint MaskedCells::Centre() const {
    return FBase->Centre();
}

} // namespace tessarin
