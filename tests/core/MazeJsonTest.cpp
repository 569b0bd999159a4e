// SPDX-License-Identifier: MIT
#include "formats/MazeJson.h"

#include "OutsideReaders.h"
#include "TempDir.h"
#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tessarin {
namespace {

// Checks the JSON written for a maze: how coordinates become text, and that a solved Kruskal maze
// on each kind of grid passes an outside Python check against the schema.
TEST(MazeJsonTest, CoordinatesAreRoundedToThousandthsWithoutTrailingZeros) {
    EXPECT_EQ(JsonCoordinate(12), "12");
    EXPECT_EQ(JsonCoordinate(13.8564064), "13.856");
    EXPECT_EQ(JsonCoordinate(-0.5), "-0.5");
    // Rounding leaves zero, and the minus sign must go with it: "0", not "-0".
    EXPECT_EQ(JsonCoordinate(-0.0001), "0");
    EXPECT_EQ(JsonCoordinate(4.0006), "4.001");
}

TEST(MazeJsonTest, TheDescriptionOfEveryGridIsValidAndTellsTheMaze) {
    for (const GridKindRow& kind : GridKinds) {
        SCOPED_TRACE(kind.Name);
        const auto grid =
            MakeCellGrid(kind.Kind, kind.Kind == GridKind::Polar ? GridRooms{6, 1} : GridRooms{7, 5});
        CellMaze maze(*grid);
        MazeRandom random(11);
        MakeCellMaze(MazeMethod::Kruskal, maze, random);
        const std::vector<std::int32_t> solution = SolveCells(maze);
        MemorySink sink;
        // The seed and method name are repeated by hand here, so they must match the two calls
        // above.
        WriteMazeJson(maze, solution, {11, "kruskal"}, sink);
        const test::TempDir dir;
        const std::string path = (dir.Path() / "maze.json").string();
        // The stream is a temporary, flushed and closed when this statement ends, before the
        // checker opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(sink.Bytes.data()),
                   static_cast<std::streamsize>(sink.Bytes.size()));
        std::string faults;
        // 2>&1 joins the checker's error output to its standard output, for the failure message.
        EXPECT_TRUE(test::RunTool("python3 " + test::ShellQuoted(TESSARIN_JSON_CHECK) + " " +
                                      test::ShellQuoted(TESSARIN_MAZE_SCHEMA) + " " +
                                      test::ShellQuoted(path) + " 2>&1",
                                  &faults))
            << faults;
    }
}

} // namespace
} // namespace tessarin
