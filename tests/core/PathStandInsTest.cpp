// SPDX-License-Identifier: MIT
// The vector writers' stand-ins: every SVG and PDF they write with the paths' text made here is
// the file cairo writes when it is given the paths itself, byte for byte, over mazes of several
// methods and shapes, answer keys, thin walls, paper, and grids made by hand whose walls close
// into rings, cross, stand alone or fill the grid.
#include "files/ByteSink.h"
#include "formats/Paper.h"
#include "formats/VectorMaze.h"
#include "maze/MazeDescription.h"
#include "maze/MazeSolution.h"
#include "maze/Random.h"
#include "maze/methods/MazeMethod.h"
#include "picture/LabelFont.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace tessarin {
namespace {

struct Case {
    std::string Name;
    MazeShape Shape;
    std::function<void(MazeGrid&)> Fill;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto method = [](MazeMethod m, std::uint64_t seed) {
        return [m, seed](MazeGrid& grid) {
            MazeRandom random(seed);
            MakeMazeBy(m, grid, random);
        };
    };
    cases.push_back({"toppling-posts 41x21", {41, 21}, method(MazeMethod::TopplingPosts, 9)});
    cases.push_back({"kruskal 63x61", {63, 61}, method(MazeMethod::Kruskal, 3)});
    cases.push_back({"wilson 7x201", {7, 201}, method(MazeMethod::Wilson, 4)});
    cases.push_back({"prim 301x9", {301, 9}, method(MazeMethod::Prim, 5)});
    cases.push_back({"hunt-and-kill 201x201", {201, 201}, method(MazeMethod::HuntAndKill, 6)});
    cases.push_back({"smallest 5x5", {5, 5}, method(MazeMethod::TopplingPosts, 1)});
    const auto drawn = [](std::function<bool(int, int)> wall) {
        return [wall](MazeGrid& grid) {
            for (int y = 0; y < grid.MazeHeight; ++y)
                for (int x = 0; x < grid.MazeWidth; ++x)
                    grid.At(x, y) = wall(x, y) ? WallCell : OpenCell;
        };
    };
    cases.push_back({"rings", {13, 9}, drawn([](int x, int y) {
                         return ((x >= 2 && x <= 6) || (x >= 8 && x <= 10)) &&
                                (y == 2 || y == 6 || x == 2 || x == 6 || x == 8 || x == 10) && y >= 2 &&
                                y <= 6;
                     })});
    cases.push_back({"lone blocks", {9, 7}, drawn([](int x, int y) { return x % 2 == 0 && y % 2 == 0; })});
    cases.push_back({"all walls", {5, 5}, drawn([](int, int) { return true; })});
    cases.push_back({"noise", {31, 21}, drawn([](int x, int y) {
                         std::mt19937 random(static_cast<unsigned>(y * 1000 + x));
                         return random() % 2 == 0;
                     })});
    return cases;
}

const LabelFont& Font96() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

TEST(PathStandInsTest, TheFilesAreCairosOwn) {
    const VectorLabelFace face(Font96());
    for (const Case& c : Cases()) {
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(c.Shape.Width) * c.Shape.Height);
        MazeGrid grid{c.Shape.Width, c.Shape.Height, cells.data()};
        c.Fill(grid);
        // A maze's own solution; a grid made by hand gets a path across its top row and down.
        std::vector<MazeCell> path = SolveMaze(grid);
        if (path.empty()) {
            for (int x = 1; x < c.Shape.Width - 1; ++x)
                path.push_back({x, 1});
            for (int y = 2; y < c.Shape.Height - 1; ++y)
                path.push_back({c.Shape.Width - 2, y});
        }
        for (const WallStyle walls : {WallStyle::Block, WallStyle::Thin})
            for (const bool key : {false, true}) {
                const MazeDescription maze{
                    c.Shape, grid, key ? std::span<const MazeCell>(path) : std::span<const MazeCell>(),
                    walls};
                for (const PaperSize* paper : {static_cast<const PaperSize*>(nullptr), &A4Paper}) {
                    SCOPED_TRACE(c.Name + (walls == WallStyle::Thin ? ", thin" : ", block") +
                                 (key ? ", key" : "") + (paper != nullptr ? ", on A4" : ""));
                    MemorySink standIns, cairo;
                    WritePdf(maze, face, standIns, "2026-12-23T15:30:57", paper, StandInUse::EveryPath);
                    WritePdf(maze, face, cairo, "2026-12-23T15:30:57", paper, StandInUse::None);
                    EXPECT_TRUE(standIns.Bytes == cairo.Bytes) << "PDF";
                    if (paper != nullptr)
                        continue;
                    MemorySink svgStandIns, svgCairo;
                    WriteSvg(maze, face, svgStandIns, "A maze & <its> title", StandInUse::EveryPath);
                    WriteSvg(maze, face, svgCairo, "A maze & <its> title", StandInUse::None);
                    EXPECT_TRUE(svgStandIns.Bytes == svgCairo.Bytes) << "SVG";
                }
            }
    }
}

} // namespace
} // namespace tessarin
