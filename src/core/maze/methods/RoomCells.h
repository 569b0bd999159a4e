// SPDX-License-Identifier: MIT
// The grid as the row-by-row methods see it: rooms at odd coordinates, every wall between two
// rooms closed at first, each opened in the grid itself; rooms are named by their cell's index.
// The methods that wander keep their marks in RoomBits instead.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/Random.h"

#include <array>
#include <cstdint>

namespace tessarin {

// Up, left, right, down: the order of MakeMaze's direction codes.
enum Direction : std::uint8_t { GoUp, GoLeft, GoRight, GoDown };

class RoomCells {
public:
    // Walls every cell but the rooms and the two openings. Precondition: as MazeMaker's.
    explicit RoomCells(MazeGrid grid);

    const MazeGrid Grid;
    const std::int32_t Across; // rooms in a row
    const std::int32_t Down;   // rooms in a column
    // Cell index offsets to the wall in each direction.
    const std::array<std::int32_t, 4> Steps;

    // The cell index of room (i, j), 0 <= i < Across, 0 <= j < Down.
    std::int32_t Room(std::int32_t i, std::int32_t j) const {
        return (2 * j + 1) * Grid.MazeWidth + 2 * i + 1;
    }
    // Opens the wall from `room` towards d. Precondition: there is a room beyond it.
    void Open(std::int32_t room, Direction d) const { Grid.MazeCells[room + Steps[d]] = OpenCell; }
};

// Fair coins, thirty from each draw of the source (a draw from [0, 2^30) gives thirty independent
// bits), for the methods that toss one or two for every room.
class Coins {
public:
    explicit Coins(RandomSource& random) : FRandom(random) {}
    bool Toss() {
        if (FLeft == 0) {
            FBits = static_cast<std::uint32_t>(FRandom.RandomRange(0, 1 << 30));
            FLeft = 30;
        }
        --FLeft;
        const bool heads = (FBits & 1u) != 0;
        FBits >>= 1;
        return heads;
    }

private:
    RandomSource& FRandom;
    std::uint32_t FBits = 0;
    int FLeft = 0;
};

} // namespace tessarin
