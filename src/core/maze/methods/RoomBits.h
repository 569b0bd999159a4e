// SPDX-License-Identifier: MIT
// The rooms as the walking methods see them, in little memory: a bit a room for "visited" and a
// bit for each wall between two rooms, so that a 4001 x 4001 grid's marks are 1.5 MiB and stay in
// the caches while the walk wanders. The grid itself is written once, row by row, at the end
// (WriteGrid), instead of a cell at a time wherever the walk happens to be.
//
// Rooms are numbered (j + 1) * Pitch + i for room (i, j), Pitch a power of two above Across: the
// numbers beyond a row's last room and the rows above the first and below the last stand for the
// frame, and count as visited, so a neighbour two rows apart is 2 * Pitch bits away, not two
// rows of the grid.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/Random.h"
#include "maze/methods/RoomCells.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessarin {

// Asks for the cache line of `address` (to be written when `write`); does nothing where the
// compiler has no such hint.
template <bool write = false> void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address, write ? 1 : 0);
#else
    (void)address;
#endif
}

class RoomBits {
public:
    // No room is visited and no wall open. Precondition: as MazeMaker's. The grid is not touched
    // before WriteGrid.
    explicit RoomBits(MazeGrid grid);

    const MazeGrid Grid;
    const std::int32_t Across; // rooms in a row
    const std::int32_t Down;   // rooms in a column
    const int Shift;           // Pitch is 2^Shift
    // Number offsets to the neighbour in each direction.
    const std::array<std::int32_t, 4> Steps;

    std::int32_t Rooms() const { return Across * Down; }
    std::int32_t Pitch() const { return std::int32_t{1} << Shift; }
    // Room (i, j), 0 <= i < Across, 0 <= j < Down.
    std::int32_t Room(std::int32_t i, std::int32_t j) const { return ((j + 1) << Shift) + i; }
    std::int32_t ColumnOf(std::int32_t room) const { return room & (Pitch() - 1); }
    std::int32_t RowOf(std::int32_t room) const { return (room >> Shift) - 1; }
    // A room drawn at random: its row first, then its column (the order the methods have always
    // drawn them in, now spelt out rather than left to the compiler's order of arguments).
    std::int32_t RandomRoom(RandomSource& random) const {
        const std::int32_t j = random.RandomRange(0, Down);
        const std::int32_t i = random.RandomRange(0, Across);
        return Room(i, j);
    }

    // Whether the number is a room of the grid rather than the frame.
    bool Inside(std::int32_t number) const {
        return static_cast<std::uint32_t>(ColumnOf(number)) < static_cast<std::uint32_t>(Across) &&
               static_cast<std::uint32_t>(RowOf(number)) < static_cast<std::uint32_t>(Down);
    }
    bool HasNeighbour(std::int32_t room, Direction d) const { return Inside(room + Steps[d]); }
    std::int32_t Neighbour(std::int32_t room, Direction d) const { return room + Steps[d]; }

    // The frame counts as visited.
    bool Visited(std::int32_t number) const {
        const auto n = static_cast<std::uint32_t>(number);
        return ((FVisited[n / 64] >> (n % 64)) & 1u) != 0;
    }
    void Visit(std::int32_t room) {
        const auto n = static_cast<std::uint32_t>(room);
        FVisited[n / 64] |= std::uint64_t{1} << (n % 64);
    }

    // The number of the wall from `room` towards d, the same from the room beyond: twice the
    // room's number for the wall right of it, one more for the wall below.
    std::uint32_t WallOf(std::int32_t room, Direction d) const {
        return static_cast<std::uint32_t>(2 * room + FWallSteps[d]);
    }
    // Opens the wall from `room` towards d. Precondition: HasNeighbour(room, d).
    void Open(std::int32_t room, Direction d) { OpenWall(WallOf(room, d)); }
    // Opens the wall of that number. Precondition: it lies between two rooms.
    void OpenWall(std::uint32_t wall) { FOpen[wall / 64] |= std::uint64_t{1} << (wall % 64); }

    // The directions from `room` to its neighbours that are visited (or, with false, not visited),
    // in the order up, left, right, down; returns how many there are. Without branches: which ways
    // there are is as random as the maze, so a branch on each would be mispredicted half the time.
    int Ways(std::int32_t room, bool visited, std::array<Direction, 4>& ways) const {
        int count = 0;
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown}) {
            ways[count] = d;
            const std::int32_t next = room + Steps[d];
            count += visited ? (Inside(next) & Visited(next)) : !Visited(next);
        }
        return count;
    }

    // Every neighbour of `room`, as Ways does.
    int AllWays(std::int32_t room, std::array<Direction, 4>& ways) const {
        int count = 0;
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown}) {
            ways[count] = d;
            count += Inside(room + Steps[d]);
        }
        return count;
    }

    // Opens `room` into one of its `count` ways (from Ways) drawn at random, visits the room
    // beyond and returns it. Precondition: count >= 1.
    std::int32_t OpenAtRandom(std::int32_t room, const std::array<Direction, 4>& ways, int count,
                              RandomSource& random) {
        const Direction d = ways[count == 1 ? 0 : random.RandomRange(0, count)];
        Open(room, d);
        const std::int32_t next = Neighbour(room, d);
        Visit(next);
        return next;
    }

    // Asks for the marks that a step into `room` reads and writes: its neighbours' and its walls'.
    void PrefetchAround(std::int32_t room) const {
        const auto n = static_cast<std::uint32_t>(room), above = n - static_cast<std::uint32_t>(Pitch());
        Prefetch(&FVisited[above / 64]);
        Prefetch(&FVisited[n / 64]);
        Prefetch(&FVisited[(n + static_cast<std::uint32_t>(Pitch())) / 64]);
        Prefetch<true>(&FOpen[(2 * above + 1) / 64]);
        Prefetch<true>(&FOpen[2 * n / 64]);
    }

    // Writes every cell of the grid: the frame and its two openings, the rooms, the posts, and
    // each wall between two rooms open or closed as it was left.
    void WriteGrid() const;

private:
    // A bit of FOpen for each wall, by WallOf: 2r + FWallSteps[d].
    const std::array<std::int32_t, 4> FWallSteps;
    std::vector<std::uint64_t> FVisited;
    std::vector<std::uint64_t> FOpen;
};

} // namespace tessarin
