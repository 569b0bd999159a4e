// SPDX-License-Identifier: MIT
// Where a maze is entered and left: rules over the cells of the outline (those with a side that
// has no cell beyond), chosen once the passages are made, since the hardest pair depends on them.
#pragma once

#include "maze/Random.h"
#include "maze/cells/CellMaze.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessarin {

enum class EndsRule { Corners, Longest, Random, Centre };

struct EndsRuleRow {
    EndsRule Rule;
    const char* Name; // "longest", as --ends takes it
};

inline constexpr std::array<EndsRuleRow, 4> EndsRules{{
    {EndsRule::Corners, "corners"},
    {EndsRule::Longest, "longest"},
    {EndsRule::Random, "random"},
    {EndsRule::Centre, "centre"},
}};

std::optional<EndsRule> EndsRuleNamed(std::string_view name);

// The rule a grid has when none is asked for: the centre on the polar grid, the corners elsewhere
// (both the grid's own openings).
EndsRule DefaultEnds(GridKind kind);

struct CellEnds {
    CellOpening Entrance;
    CellOpening Exit;
};

// The cells of the grid's outline, in order.
std::vector<std::int32_t> OutlineCells(const CellGrid& grid);

// The entrance at the outline cell whose middle is nearest the picture's top left (least x + y;
// the first of equals) and the exit at the one nearest its bottom right (the last of equals).
// Precondition: at least two cells on the outline.
CellEnds CornerEnds(const CellGrid& grid);

// The opening of an outline cell: of its sides with no cell beyond, the one whose middle is
// highest and furthest left (least x + 2y) for a way in, lowest and furthest right for a way out.
// Precondition: the cell is on the outline.
CellOpening OutlineOpening(const CellGrid& grid, std::int32_t cell, bool wayIn);

// Steps along open passages from `from` to every cell (the openings of the outline aside); -1
// where no passage leads.
std::vector<std::int32_t> PassageSteps(const CellMaze& maze, std::int32_t from);

// Sets the maze's ends by the rule (it reads only the passages, never the openings):
// - Corners: the grid's own (a shape's: CornerEnds); on the polar grid CornerEnds, as its own
//   goal is the centre.
// - Longest: the two outline cells furthest apart along the passages, found by two breadth-first
//   passes (the furthest outline cell from the grid's entrance, then the furthest from that one:
//   the furthest pair of the outline in a perfect maze); the entrance the one nearer the top left.
// - Random: an outline cell drawn at random, and one of the outline cells at least half the
//   longest distance from it (there is always one).
// - Centre: the grid's entrance, and the goal inside the maze (side -1) at the cell whose middle is
//   nearest the middle of all cells' span (the polar grid's centre on that grid), the entrance's
//   cell aside.
// Precondition: the maze is one part, with at least two cells on the outline.
void ChooseEnds(CellMaze& maze, EndsRule rule, RandomSource& random);

} // namespace tessarin
