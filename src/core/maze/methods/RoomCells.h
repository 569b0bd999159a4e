// SPDX-License-Identifier: MIT
// The grid as the carving methods see it: rooms at odd coordinates, every wall between two rooms
// closed at first, and a mark per cell (frame, visited) that the methods read and set. Rooms are
// named by their cell's index, so a neighbour is two steps away and the wall between one step.
#pragma once

#include "maze/MazeGrid.h"
#include "maze/Random.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessarin {

// Up, left, right, down: the order of MakeMaze's direction codes.
enum Direction : std::uint8_t { GoUp, GoLeft, GoRight, GoDown };

// Walls every cell but the rooms and the two openings, as RoomCells does. For a method that needs
// no marks. Precondition: as MazeMaker's.
void WallEveryCellButTheRooms(MazeGrid grid);

class RoomCells {
public:
    // Walls every cell but the rooms and the two openings; no room is visited. Precondition: as
    // MazeMaker's.
    explicit RoomCells(MazeGrid grid);

    const MazeGrid Grid;
    const std::int32_t Across; // rooms in a row
    const std::int32_t Down;   // rooms in a column
    // Cell index offsets to the wall in each direction; the room beyond is twice as far.
    const std::array<std::int32_t, 4> Steps;

    std::int32_t Rooms() const { return Across * Down; }
    // The cell index of room (i, j), 0 <= i < Across, 0 <= j < Down.
    std::int32_t Room(std::int32_t i, std::int32_t j) const {
        return (2 * j + 1) * Grid.MazeWidth + 2 * i + 1;
    }
    // The room's column and row, the inverse of Room.
    std::int32_t ColumnOf(std::int32_t room) const { return room % Grid.MazeWidth / 2; }
    std::int32_t RowOf(std::int32_t room) const { return room / Grid.MazeWidth / 2; }
    std::int32_t RandomRoom(RandomSource& random) const {
        return Room(random.RandomRange(0, Across), random.RandomRange(0, Down));
    }

    bool HasNeighbour(std::int32_t room, Direction d) const {
        return (FMarks[room + Steps[d]] & FrameMark) == 0;
    }
    std::int32_t Neighbour(std::int32_t room, Direction d) const { return room + 2 * Steps[d]; }
    void Open(std::int32_t room, Direction d) const { Grid.MazeCells[room + Steps[d]] = OpenCell; }

    bool Visited(std::int32_t room) const { return (FMarks[room] & VisitedMark) != 0; }
    void Visit(std::int32_t room) { FMarks[room] |= VisitedMark; }

    // The directions from `room` to its neighbours that are visited (or, with false, not visited),
    // in the order up, left, right, down; returns how many there are.
    // Without branches: which ways there are is as random as the maze, so a branch on each would
    // be mispredicted half the time.
    int Ways(std::int32_t room, bool visited, std::array<Direction, 4>& ways) const {
        int count = 0;
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown}) {
            ways[count] = d;
            // The room beyond the frame is never read: a frame cell's mark stands in for it.
            const std::int32_t beyond = HasNeighbour(room, d) ? Neighbour(room, d) : room + Steps[d];
            count += HasNeighbour(room, d) & (Visited(beyond) == visited);
        }
        return count;
    }

    // Every neighbour of `room`, as Ways does.
    int AllWays(std::int32_t room, std::array<Direction, 4>& ways) const {
        int count = 0;
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown}) {
            ways[count] = d;
            count += HasNeighbour(room, d);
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

    // Two bits per cell that a method may keep for itself (a direction, say).
    std::uint8_t Note(std::int32_t room) const {
        return static_cast<std::uint8_t>(FMarks[room] >> NoteShift);
    }
    void SetNote(std::int32_t room, std::uint8_t note) {
        FMarks[room] = static_cast<std::uint8_t>((FMarks[room] & ~(3u << NoteShift)) | (note << NoteShift));
    }

private:
    static constexpr std::uint8_t FrameMark = 1;
    static constexpr std::uint8_t VisitedMark = 2;
    static constexpr int NoteShift = 2;
    std::vector<std::uint8_t> FMarks;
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

// The direction back.
constexpr Direction Opposite(Direction d) {
    return static_cast<Direction>(3 - d);
}

} // namespace tessarin
