// SPDX-License-Identifier: MIT
#include "PerfectMaze.h"

#include <gtest/gtest.h>
#include <queue>
#include <utility>
#include <vector>

namespace tessarin::test {

// Checks a grid first cell by cell against the fixed pattern of frame, posts and rooms, then as a
// graph whose nodes are the open cells. One pass counts walls, open cells and the links between
// open neighbours; a breadth-first search from the entrance then counts what can be reached. The
// link count and the search need each other: a loop in one place and a cut-off piece in another
// can still give the right number of links.
void ExpectPerfectMaze(ConstMazeGrid g) {
    const std::int32_t w = g.MazeWidth, h = g.MazeHeight;
    for (std::int32_t x = 0; x < w; ++x) {
        EXPECT_EQ(g.At(x, 0), x == 1 ? OpenCell : WallCell) << "top row, x=" << x;
        EXPECT_EQ(g.At(x, h - 1), x == w - 2 ? OpenCell : WallCell) << "bottom row, x=" << x;
    }
    for (std::int32_t y = 0; y < h; ++y) {
        EXPECT_EQ(g.At(0, y), WallCell) << "left column, y=" << y;
        EXPECT_EQ(g.At(w - 1, y), WallCell) << "right column, y=" << y;
    }

    int walls = 0, open = 0, openEdges = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t cell = g.At(x, y);
            // Fatal, because the counts below take whatever is not a wall to be open.
            ASSERT_TRUE(cell == WallCell || cell == OpenCell) << "cell byte " << int(cell);
            if (x % 2 == 0 && y % 2 == 0) {
                EXPECT_EQ(cell, WallCell) << "post cell (" << x << ", " << y << ")";
            }
            if (x % 2 == 1 && y % 2 == 1) {
                EXPECT_EQ(cell, OpenCell) << "room cell (" << x << ", " << y << ")";
            }
            if (cell == WallCell) {
                ++walls;
                continue;
            }
            ++open;
            // Looking only right and down counts each link between neighbours once.
            if (x + 1 < w && g.At(x + 1, y) == OpenCell)
                ++openEdges;
            if (y + 1 < h && g.At(x, y + 1) == OpenCell)
                ++openEdges;
        }
    }
    // The frame has 2w + 2h - 4 cells, less two openings; each inner post adds itself and one wall
    // cell. For 5 x 5 that is 14 + 2 * 1 * 1 = 16 walls, leaving 9 open.
    EXPECT_EQ(walls, 2 * w + 2 * h - 6 + 2 * ((w - 3) / 2) * ((h - 3) / 2));

    // A connected graph with one edge fewer than nodes is a tree: one path between any two cells.
    EXPECT_EQ(openEdges, open - 1);
    std::vector<bool> seen(static_cast<std::size_t>(w) * h, false);
    std::queue<std::pair<std::int32_t, std::int32_t>> todo;
    todo.emplace(1, 0);
    seen[1] = true;
    int reached = 0;
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop();
        ++reached;
        const std::pair<std::int32_t, std::int32_t> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& [nx, ny] : next) {
            // The bounds tests come first, so neither At nor `seen` is given a cell outside the
            // grid.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || g.At(nx, ny) != OpenCell || seen[ny * w + nx])
                continue;
            // Marked when queued, not when taken out, so a cell with two open neighbours is not
            // queued and counted twice.
            seen[ny * w + nx] = true;
            todo.emplace(nx, ny);
        }
    }
    EXPECT_EQ(reached, open) << "open cells not reachable from the entrance";
    EXPECT_TRUE(seen[(h - 1) * w + (w - 2)]) << "exit not reachable";
}

} // namespace tessarin::test
