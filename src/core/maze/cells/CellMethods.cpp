// SPDX-License-Identifier: MIT
#include "maze/cells/CellMethods.h"

#include <algorithm>

namespace tessarin {

// Looks a method up by linear search in the CellMethods table, the same table that gives
// CellMethodNames its order and MakeCellMaze the maker it runs between closing every side and
// opening the ends.
const CellMethodRow* CellMethodFor(MazeMethod method) {
    const auto* row = std::find_if(CellMethods.begin(), CellMethods.end(),
                                   [method](const CellMethodRow& cells) { return cells.Method == method; });
    return row == CellMethods.end() ? nullptr : row;
}

std::string CellMethodNames() {
    std::string names;
    // The separator goes before each name but the first, so nothing trails.
    for (const CellMethodRow& row : CellMethods)
        names += (names.empty() ? "" : ", ") + std::string(MethodRow(row.Method).Name);
    return names;
}

void MakeCellMaze(MazeMethod method, CellMaze& maze, RandomSource& random) {
    maze.CloseAll();
    CellMethodFor(method)->Make(maze, random);
    maze.OpenEnds();
}

} // namespace tessarin
