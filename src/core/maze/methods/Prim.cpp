// SPDX-License-Identifier: MIT
// Prim's method: the maze grows from one random room, each step opening a wall drawn uniformly
// among all walls between the tree and a room outside it. The list holds exactly those walls:
// when a room joins, the walls into it from the tree leave the list (each wall's place in it is
// kept under its cell), and its own walls to rooms outside come in.
//
// The places are kept by half the cell's index: two neighbouring cells of a row are never both
// walls between rooms (a wall's neighbours along its row are rooms or posts), so the half names
// one wall, and the table is half the grid's cells.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomCells.h"

namespace tessarin {

namespace {

struct Wall {
    std::int32_t Room; // in the tree
    Direction Way;     // towards the room outside
};

class Frontier {
public:
    explicit Frontier(const RoomCells& rooms)
        : FRooms(rooms),
          FPlace(static_cast<std::size_t>(rooms.Grid.MazeWidth) * rooms.Grid.MazeHeight / 2 + 1) {}

    bool Empty() const { return FWalls.empty(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(FWalls.size()); }
    Wall At(std::int32_t place) const { return FWalls[static_cast<std::size_t>(place)]; }

    // `room` joins the tree: the walls into it leave, its walls to rooms outside come in.
    void Join(RoomCells& rooms, std::int32_t room) {
        rooms.Visit(room);
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown}) {
            if (!rooms.HasNeighbour(room, d))
                continue;
            const std::int32_t other = rooms.Neighbour(room, d);
            if (rooms.Visited(other))
                Remove(FPlace[KeyOf({room, d})]);
            else
                Add({room, d});
        }
    }

private:
    // Half the wall's cell, under which its place is kept.
    std::size_t KeyOf(const Wall& wall) const {
        return static_cast<std::size_t>(wall.Room + FRooms.Steps[wall.Way]) / 2;
    }

    void Add(const Wall& wall) {
        FPlace[KeyOf(wall)] = static_cast<std::int32_t>(FWalls.size());
        FWalls.push_back(wall);
    }

    void Remove(std::int32_t place) {
        const Wall last = FWalls.back();
        FWalls[static_cast<std::size_t>(place)] = last;
        FPlace[KeyOf(last)] = place;
        FWalls.pop_back();
    }

    const RoomCells& FRooms;
    std::vector<Wall> FWalls;
    std::vector<std::int32_t> FPlace;
};

} // namespace

void MakePrimMaze(MazeGrid grid, RandomSource& random) {
    RoomCells rooms(grid);
    Frontier frontier(rooms);
    frontier.Join(rooms, rooms.RandomRoom(random));
    while (!frontier.Empty()) {
        const Wall wall = frontier.At(random.RandomRange(0, frontier.Size()));
        rooms.Open(wall.Room, wall.Way);
        frontier.Join(rooms, rooms.Neighbour(wall.Room, wall.Way));
    }
}

} // namespace tessarin
