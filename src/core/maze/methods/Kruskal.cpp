// SPDX-License-Identifier: MIT
// Kruskal's method: every wall between two rooms, in a random order; a wall opens when its two
// rooms are not yet joined. The joined sets are kept by union-find over the rooms.
//
// Large grids leave the caches, and every step of both passes reads a place drawn at random: the
// shuffle a wall anywhere in the list, the joins the sets of two rooms anywhere in the grid. Both
// passes therefore ask for what they will read a few steps ahead (the shuffle draws its numbers
// that far ahead, in the same order), so the waits for memory overlap instead of following one
// another. A wall and a room's set are 4 + 4 bytes; the walls opened are a bit each (RoomBits),
// written to the grid row by row at the end instead of a cell anywhere in it at each join.
#include "maze/methods/MazeMethod.h"
#include "maze/methods/RoomBits.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>
#include <vector>

namespace tessarin {

namespace {

// Union-find by Rem's method with splicing: every room's parent is a number at least its own, a
// root its own; a join climbs from both rooms at once, always from the one with the lower parent,
// hanging each room it leaves onto the other side's parent, and stops where the two ways meet,
// often well below the roots, since a wall joins neighbours. Only whether two rooms were joined
// already decides the maze, so any union-find makes the same one; this one reads least.
class RoomSets {
public:
    explicit RoomSets(std::int32_t count) : FParent(static_cast<std::size_t>(count)) {
        std::iota(FParent.begin(), FParent.end(), 0);
    }

    // Joins the sets of a and b; false when they were one already.
    bool Join(std::int32_t a, std::int32_t b) {
        std::int32_t* parent = FParent.data();
        while (parent[a] != parent[b]) {
            if (parent[a] > parent[b])
                std::swap(a, b);
            if (parent[a] == a) {
                parent[a] = parent[b];
                return true;
            }
            const std::int32_t up = parent[a];
            parent[a] = parent[b];
            a = up;
        }
        return false;
    }

    // Asks for the room's entry, and for its parent's once the room's own has come.
    void Prefetch(std::int32_t room) const { tessarin::Prefetch(&FParent[room]); }
    void PrefetchParent(std::int32_t room) const { tessarin::Prefetch(&FParent[FParent[room]]); }

private:
    std::vector<std::int32_t> FParent;
};

// How many steps ahead the passes ask for memory: enough waits at once to cover one.
constexpr std::int32_t Ahead = 32;

} // namespace

void MakeKruskalMaze(MazeGrid grid, RandomSource& random) {
    RoomBits bits(grid);
    const std::int32_t across = bits.Across, down = bits.Down;
    const std::int32_t rooms = across * down;
    // Every wall between two rooms by its number (RoomBits::WallOf), row by row, the wall right of
    // each room before the one below it.
    std::vector<std::uint32_t> walls;
    walls.reserve(2 * static_cast<std::size_t>(rooms));
    for (std::int32_t j = 0; j < down; ++j)
        for (std::int32_t i = 0; i < across; ++i) {
            const std::int32_t r = bits.Room(i, j);
            if (i + 1 < across)
                walls.push_back(bits.WallOf(r, GoRight));
            if (j + 1 < down)
                walls.push_back(bits.WallOf(r, GoDown));
        }

    // Fisher-Yates, from the back: step i swaps wall i with wall draw[i], drawn Ahead steps early.
    const auto count = static_cast<std::int32_t>(walls.size());
    std::array<std::int32_t, Ahead> draws{};
    const auto draw = [&](std::int32_t i) {
        const std::int32_t j = random.RandomRange(0, i + 1);
        Prefetch<true>(&walls[j]);
        draws[static_cast<std::size_t>(i % Ahead)] = j;
    };
    for (std::int32_t i = count - 1; i > 0 && i > count - 1 - Ahead; --i)
        draw(i);
    for (std::int32_t i = count - 1; i > 0; --i) {
        const std::int32_t j = draws[static_cast<std::size_t>(i % Ahead)];
        if (i - Ahead > 0)
            draw(i - Ahead); // into the slot just read
        std::swap(walls[i], walls[j]);
    }

    RoomSets sets((down + 2) << bits.Shift);
    const auto roomsOf = [&](std::uint32_t wall) {
        const auto r = static_cast<std::int32_t>(wall / 2);
        return std::pair{r, wall % 2 == 1 ? r + bits.Pitch() : r + 1};
    };
    // The sets of the walls Ahead and Ahead / 2 steps on are asked for: first the rooms' entries,
    // then, once those have come, their parents'.
    for (std::int32_t k = 0; k < std::min(count, Ahead); ++k) {
        const auto [a, b] = roomsOf(walls[k]);
        sets.Prefetch(a);
        sets.Prefetch(b);
    }
    std::int32_t joins = rooms - 1;
    for (std::int32_t k = 0; k < count && joins > 0; ++k) {
        if (k + Ahead < count) {
            const auto [a, b] = roomsOf(walls[k + Ahead]);
            sets.Prefetch(a);
            sets.Prefetch(b);
        }
        if (k + Ahead / 2 < count) {
            const auto [a, b] = roomsOf(walls[k + Ahead / 2]);
            sets.PrefetchParent(a);
            sets.PrefetchParent(b);
        }
        const auto [a, b] = roomsOf(walls[k]);
        if (!sets.Join(a, b))
            continue;
        bits.OpenWall(walls[k]);
        --joins;
    }
    bits.WriteGrid();
}

} // namespace tessarin
