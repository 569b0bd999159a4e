// SPDX-License-Identifier: MIT
#include "maze/cells/CellEnds.h"

#include <algorithm>
#include <limits>

namespace tessarin {

// Decides where a maze is entered and left, and which outer side of an end cell is opened.
// ChooseEnds leads: Corners and Centre need only the grid, while Longest and Random measure the
// passages with Sweep, so these must be carved before the call. Ends picked here on the outline
// get their side from OutlineOpening; the grid's own entrance and exit are taken as they are.
std::optional<EndsRule> EndsRuleNamed(std::string_view name) {
    for (const EndsRuleRow& row : EndsRules)
        if (row.Name == name)
            return row.Rule;
    return std::nullopt;
}

EndsRule DefaultEnds(GridKind kind) {
    return kind == GridKind::Polar ? EndsRule::Centre : EndsRule::Corners;
}

namespace {

bool OnOutline(const CellGrid& grid, std::int32_t cell, std::array<std::int32_t, MostSides>& neighbours) {
    const int count = grid.Neighbours(cell, neighbours);
    // Only the first `count` entries are searched, since the caller reuses the array and later
    // ones may be left from another cell.
    return std::find(neighbours.begin(), neighbours.begin() + count, NoCell) != neighbours.begin() + count;
}

PicturePoint SideMiddle(const CellSide& side) {
    return {(side.From.X + side.To.X) / 2, (side.From.Y + side.To.Y) / 2};
}

} // namespace

std::vector<std::int32_t> OutlineCells(const CellGrid& grid) {
    std::vector<std::int32_t> cells;
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell)
        if (OnOutline(grid, cell, neighbours))
            cells.push_back(cell);
    return cells;
}

// Picks among the cell's sides without a neighbour. The side stays -1 when the cell has none.
CellOpening OutlineOpening(const CellGrid& grid, std::int32_t cell, bool wayIn) {
    const CellOutline outline = grid.Outline(cell);
    int best = -1;
    double bestScore = 0;
    for (int side = 0; side < outline.Count; ++side) {
        const CellSide& edge = outline.Sides[static_cast<std::size_t>(side)];
        if (edge.Neighbour != NoCell)
            continue;
        const PicturePoint middle = SideMiddle(edge);
        // The lowest score wins, y counts double, and the sign flips for the way out. In a square
        // cell from (0, 0) to (8, 8) with all sides outer, the top scores 4 and the left 8, so the
        // way in is the top; going out, the bottom's -20 beats the right's -16.
        const double score = (middle.X + 2 * middle.Y) * (wayIn ? 1 : -1);
        if (best < 0 || score < bestScore) {
            best = side;
            bestScore = score;
        }
    }
    return {cell, best};
}

// The least x + y is the top left corner, the greatest the bottom right.
CellEnds CornerEnds(const CellGrid& grid) {
    std::int32_t first = NoCell, last = NoCell;
    double least = 0, most = 0;
    for (const std::int32_t cell : OutlineCells(grid)) {
        const PicturePoint middle = grid.Middle(cell);
        const double sum = middle.X + middle.Y;
        if (first == NoCell || sum < least) {
            first = cell;
            least = sum;
        }
        // Equal sums go to the later cell here but to the earlier one above, so a tie across the
        // whole outline still gives two different cells when it has more than one.
        if (last == NoCell || sum >= most) {
            last = cell;
            most = sum;
        }
    }
    return {OutlineOpening(grid, first, true), OutlineOpening(grid, last, false)};
}

namespace {

// Breadth first along the passages from `from`: the steps to every cell (-1 where none leads),
// and with `outline` the outline cells reached, in the order they are reached.
std::vector<std::int32_t> Sweep(const CellMaze& maze, std::int32_t from, std::vector<std::int32_t>* outline) {
    const CellGrid& grid = maze.Grid();
    std::vector<std::int32_t> steps(static_cast<std::size_t>(grid.Cells()), -1);
    std::vector<std::int32_t> queue{from};
    queue.reserve(static_cast<std::size_t>(grid.Cells()));
    // A cell's steps are set as it is queued, which also marks it as seen, so each cell is queued
    // at most once and by a shortest way.
    steps[static_cast<std::size_t>(from)] = 0;
    std::array<std::int32_t, MostSides> neighbours{};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::int32_t cell = queue[next];
        const std::uint8_t open = maze.OpenSides(cell);
        // A cell with no open side leads nowhere, but it must still be looked at when the outline
        // is being collected.
        if (open == 0 && outline == nullptr)
            continue;
        const int count = grid.Neighbours(cell, neighbours);
        bool onOutline = false;
        for (int side = 0; side < count; ++side) {
            const std::int32_t beyond = neighbours[static_cast<std::size_t>(side)];
            // Counts for closed sides as well: a cell is on the outline because a neighbour is
            // lacking, whether or not that side is open.
            onOutline = onOutline || beyond == NoCell;
            // Bit `side` of `open` belongs to neighbours[side]. The NoCell test must come before
            // the lookup in `steps`, as NoCell is no index.
            if ((open >> side & 1) != 0 && beyond != NoCell && steps[static_cast<std::size_t>(beyond)] < 0) {
                steps[static_cast<std::size_t>(beyond)] = steps[static_cast<std::size_t>(cell)] + 1;
                queue.push_back(beyond);
            }
        }
        if (outline != nullptr && onOutline)
            outline->push_back(cell);
    }
    return steps;
}

} // namespace

std::vector<std::int32_t> PassageSteps(const CellMaze& maze, std::int32_t from) {
    return Sweep(maze, from, nullptr);
}

namespace {

// The outline cell furthest from `from` (the first of equals).
std::int32_t Furthest(const std::vector<std::int32_t>& outline, const std::vector<std::int32_t>& steps) {
    std::int32_t best = outline.front();
    for (const std::int32_t cell : outline)
        if (steps[static_cast<std::size_t>(cell)] > steps[static_cast<std::size_t>(best)])
            best = cell;
    return best;
}

// The pair as entrance and exit, the one whose middle is nearer the top left going in.
CellEnds AsEnds(const CellGrid& grid, std::int32_t a, std::int32_t b) {
    const PicturePoint pa = grid.Middle(a), pb = grid.Middle(b);
    if (pb.X + pb.Y < pa.X + pa.Y)
        std::swap(a, b);
    return {OutlineOpening(grid, a, true), OutlineOpening(grid, b, false)};
}

// The cell other than `besides` whose middle is nearest the centre, the lowest index among equals;
// NoCell if there is no other cell. Outside polar grids, the centre is that of the box around all
// cell middles, not grid.Centre().
std::int32_t CentreCell(const CellGrid& grid, std::int32_t besides) {
    PicturePoint centre = grid.Centre();
    if (grid.Kind() != GridKind::Polar) {
        double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
        for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
            const PicturePoint middle = grid.Middle(cell);
            left = std::min(left, middle.X);
            right = std::max(right, middle.X);
            top = std::min(top, middle.Y);
            bottom = std::max(bottom, middle.Y);
        }
        centre = {(left + right) / 2, (top + bottom) / 2};
    }
    std::int32_t best = NoCell;
    double nearest = 0;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        if (cell == besides)
            continue;
        const PicturePoint middle = grid.Middle(cell);
        const double dx = middle.X - centre.X, dy = middle.Y - centre.Y;
        // Squared distances order the cells just as the distances would, so no root is needed.
        const double distance = dx * dx + dy * dy;
        if (best == NoCell || distance < nearest) {
            best = cell;
            nearest = distance;
        }
    }
    return best;
}

} // namespace

// Random takes two draws from `random`, the entrance first; the other rules take none. Changing
// the number or order of draws changes the ends a seed gives.
void ChooseEnds(CellMaze& maze, EndsRule rule, RandomSource& random) {
    const CellGrid& grid = maze.Grid();
    switch (rule) {
    case EndsRule::Corners:
        // The polar grid's own ends are its centre's: its corners are those of its outline.
        if (grid.Kind() == GridKind::Polar) {
            const CellEnds ends = CornerEnds(grid);
            maze.SetEnds(ends.Entrance, ends.Exit);
        } else {
            maze.SetEnds(grid.Entrance(), grid.Exit());
        }
        return;
    case EndsRule::Centre:
        // Leaving out the entrance's cell keeps the two ends apart. Side -1 names no side of the
        // exit cell.
        maze.SetEnds(grid.Entrance(), {CentreCell(grid, grid.Entrance().Cell), -1});
        return;
    case EndsRule::Longest:
    case EndsRule::Random:
        break;
    }
    // The first pass finds the outline's cells too: two passes in all for the longest ends.
    std::vector<std::int32_t> outline;
    const std::vector<std::int32_t> fromEntrance = Sweep(maze, grid.Entrance().Cell, &outline);
    // Where the passages form a tree, the outline cell furthest from any start is one end of a
    // longest outline-to-outline path, and the cell furthest from that is the other. With loops
    // the pair may fall short of the longest.
    const std::int32_t one = Furthest(outline, fromEntrance);
    const std::vector<std::int32_t> fromOne = PassageSteps(maze, one);
    const std::int32_t other = Furthest(outline, fromOne);
    if (rule == EndsRule::Longest) {
        const CellEnds ends = AsEnds(grid, one, other);
        maze.SetEnds(ends.Entrance, ends.Exit);
        return;
    }
    const std::int32_t longest = fromOne[static_cast<std::size_t>(other)];
    const std::int32_t in =
        outline[static_cast<std::size_t>(random.RandomRange(0, static_cast<std::int32_t>(outline.size())))];
    const std::vector<std::int32_t> steps = PassageSteps(maze, in);
    std::vector<std::int32_t> far;
    for (const std::int32_t cell : outline)
        if (cell != in && 2 * steps[static_cast<std::size_t>(cell)] >= longest)
            far.push_back(cell);
    // With passages open both ways and `longest` above 0, `far` has an entry: `one` and `other`
    // are `longest` apart, so they cannot both be nearer to `in` than half of that.
    const std::int32_t out =
        far[static_cast<std::size_t>(random.RandomRange(0, static_cast<std::int32_t>(far.size())))];
    maze.SetEnds(OutlineOpening(grid, in, true), OutlineOpening(grid, out, false));
}

} // namespace tessarin
