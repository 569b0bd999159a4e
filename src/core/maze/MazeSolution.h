// SPDX-License-Identifier: MIT
// What a maze asks of whoever walks it: the one path from the entrance to the exit, and the
// figures that say how hard it is.
#pragma once

#include "maze/MazeGrid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

struct MazeCell {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(MazeCell, MazeCell) = default;
};

// The entrance (1, 0) and the exit (W - 2, H - 1) that MakeMaze opens in the frame.
constexpr MazeCell MazeEntrance(ConstMazeGrid) {
    return {1, 0};
}
constexpr MazeCell MazeExit(ConstMazeGrid grid) {
    return {grid.MazeWidth - 2, grid.MazeHeight - 1};
}

// A path of open cells from the entrance to the exit, both included, each cell a step up, down,
// left or right from the one before, none twice. In a maze of MakeMaze's it is the only path; on
// a grid with loops it need not be the shortest. Empty when the exit cannot be reached.
// Precondition: W, H >= 3.
std::vector<MazeCell> SolveMaze(ConstMazeGrid grid);

struct MazeFigures {
    // Cells on the solution, the entrance and the exit included; 0 when there is none.
    std::int32_t SolutionLength = 0;
    // Open cells with exactly one open neighbour, the entrance and the exit left out.
    std::int32_t DeadEnds = 0;
    // Open cells with three or four open neighbours.
    std::int32_t Junctions = 0;
    // Rooms (odd x and odd y): all of them, and those on the solution.
    std::int32_t Rooms = 0;
    std::int32_t SolutionRooms = 0;
    // Rooms on the solution where whoever walks it has more than one way on (three or four open
    // neighbours, the way they came by among them).
    std::int32_t Decisions = 0;
};

// The figures of a maze whose solution is `solution` (SolveMaze's path; empty when there is none).
MazeFigures MeasureMaze(ConstMazeGrid grid, const std::vector<MazeCell>& solution);

// `part` of `whole` in per cent with two decimals, rounded half up: "29.45"; "0.00" when whole
// is 0. Integer arithmetic only, so the text is the same everywhere.
std::string PercentText(std::int64_t part, std::int64_t whole);

// The solution lengths a maze of MakeMaze's can have at a grid size (both odd, at least 5). A
// solution alternates between rooms (odd x and odd y) and the cells joining them: k rooms make
// 2k + 1 cells with the entrance and the exit. On the grid of rooms every detour from the
// straight way adds an even number of rooms, so every length is Shortest + 4n, and none passes
// more rooms than there are. Shortest is the way down the first column and along the bottom row
// (every post toppled up); Longest, where the rooms across are odd in number, a path through every
// room (posts toppled up and down in alternate columns, as in all three presets).
struct SolutionLengths {
    std::int32_t Shortest = 0;
    std::int32_t Longest = 0;
    static constexpr std::int32_t Step = 4;

    // Whether some length of the series lies in lowest..highest.
    bool AnyWithin(std::int64_t lowest, std::int64_t highest) const;
};

constexpr SolutionLengths PossibleSolutionLengths(std::int32_t width, std::int32_t height) {
    const std::int32_t across = (width - 1) / 2;
    const std::int32_t down = (height - 1) / 2;
    const std::int32_t fewestRooms = across + down - 1;
    const std::int32_t rooms = across * down;
    const std::int32_t mostRooms = rooms - (rooms - fewestRooms) % 2;
    return {2 * fewestRooms + 1, 2 * mostRooms + 1};
}

} // namespace tessarin
