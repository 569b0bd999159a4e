// SPDX-License-Identifier: MIT
// Prim's method: the maze grows from one random room, each step opening a wall drawn uniformly
// among all walls between the tree and a room outside it. The list holds exactly those walls:
// when a room joins, the walls into it from the tree leave the list (each wall's place in it is
// looked up by the wall), and its own walls to rooms outside come in.
//
// The places are kept by the wall's number (RoomBits::WallOf), two bytes each. The list is the
// tree's edge, about ten thousand walls on the largest grid, so the places read and written are
// few cache lines even in a table the size of the grid; with the rooms' marks in RoomBits and the
// next step's reads asked for a step ahead, most of what a step reads is in the caches.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

#include <vector>

namespace tessarin {

namespace {

struct Wall {
    std::int32_t Room; // in the tree
    Direction Way;     // towards the room outside
};

class Frontier {
public:
    explicit Frontier(const RoomBits& rooms)
        : FPlace(2 * (static_cast<std::size_t>(rooms.Down + 2) << rooms.Shift)) {}

    bool Empty() const { return FWalls.empty(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(FWalls.size()); }
    Wall At(std::int32_t place) const { return FWalls[static_cast<std::size_t>(place)]; }

    // The list's size once `room` has joined.
    std::int32_t SizeAfter(const RoomBits& rooms, std::int32_t room) const {
        std::int32_t size = Size();
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown})
            if (rooms.HasNeighbour(room, d))
                size += rooms.Visited(rooms.Neighbour(room, d)) ? -1 : 1;
        return size;
    }

    // Asks for what joining the room beyond the wall at `place` reads and writes, where the list
    // has a wall there now.
    void PrefetchStep(const RoomBits& rooms, std::int32_t place) const {
        if (place >= Size())
            return;
        const Wall wall = At(place);
        const std::int32_t room = rooms.Neighbour(wall.Room, wall.Way);
        rooms.PrefetchAround(room);
        Prefetch<true>(&FPlace[rooms.WallOf(room, GoUp)]);
        Prefetch<true>(&FPlace[rooms.WallOf(room, GoLeft)]); // right and below are the next two
    }

    // `room` joins the tree: the walls into it leave, its walls to rooms outside come in.
    void Join(RoomBits& rooms, std::int32_t room) {
        rooms.Visit(room);
        for (const Direction d : {GoUp, GoLeft, GoRight, GoDown}) {
            if (!rooms.HasNeighbour(room, d))
                continue;
            if (rooms.Visited(rooms.Neighbour(room, d)))
                Remove(rooms, rooms.WallOf(room, d));
            else
                Add(rooms, {room, d});
        }
    }

private:
    void Add(const RoomBits& rooms, const Wall& wall) {
        Keep(rooms.WallOf(wall.Room, wall.Way), Size());
        FWalls.push_back(wall);
    }

    // The last wall of the list takes the place of the one that leaves.
    void Remove(const RoomBits& rooms, std::uint32_t wall) {
        std::int32_t place = FPlace[wall];
        while (rooms.WallOf(At(place).Room, At(place).Way) != wall)
            place += 1 << 16;
        const Wall last = FWalls.back();
        FWalls.pop_back();
        if (place == Size())
            return;
        FWalls[static_cast<std::size_t>(place)] = last;
        Keep(rooms.WallOf(last.Room, last.Way), place);
    }

    void Keep(std::uint32_t wall, std::int32_t place) { FPlace[wall] = static_cast<std::uint16_t>(place); }

    std::vector<Wall> FWalls;
    // By wall number, the low 16 bits of its place: the place is the first with those bits that
    // holds the wall, so one look on any grid up to 4001 x 4001 cells (whose list stays near ten
    // thousand walls), and the table is half as large as one of whole places.
    std::vector<std::uint16_t> FPlace;
};

} // namespace

void MakePrimMaze(MazeGrid grid, RandomSource& random) {
    RoomBits rooms(grid);
    Frontier frontier(rooms);
    frontier.Join(rooms, rooms.RandomRoom(random));
    // Each step draws the next step's wall before its own room joins (the draw needs only the
    // list's size after the join), so the next step's reads are asked for while this one's come:
    // the wall now at the drawn place is the next one unless this join moves it.
    for (std::int32_t place = random.RandomRange(0, frontier.Size());;) {
        const Wall wall = frontier.At(place);
        rooms.Open(wall.Room, wall.Way);
        const std::int32_t room = rooms.Neighbour(wall.Room, wall.Way);
        const std::int32_t size = frontier.SizeAfter(rooms, room);
        if (size > 0) {
            place = random.RandomRange(0, size);
            frontier.PrefetchStep(rooms, place);
        }
        frontier.Join(rooms, room);
        if (size == 0)
            break;
    }
    rooms.WriteGrid();
}

} // namespace tessarin
