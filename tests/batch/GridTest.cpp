// SPDX-License-Identifier: MIT
// The command on the hex, triangle and polar grids: every format of every grid, read back by other
// programs; the JSON description valid against its schema; the same files whatever --jobs is;
// --rooms on the square grid as --cells; and every argument that does not fit a grid refused with
// exit 2 and nothing written.
#include "BatchCommand.h"
#include "Difficulty.h"
#include "OutsideReaders.h"
#include "PngFile.h"
#include "TempDir.h"
#include "maze/cells/CellGrid.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::RunBatchCommand;

// Names only, without the directory. A directory that does not exist gives an empty list, where
// the iterator would throw, and sorting is needed because the iterator's order is unspecified.
std::vector<std::string> FilesIn(const fs::path& directory) {
    std::vector<std::string> names;
    if (fs::exists(directory))
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bytes(const fs::path& path) {
    return test::ReadText(path);
}

// Rooms and Size state the same size twice, as the command's argument and as the value for
// MakeCellGrid, and have to agree. A polar grid takes one number, so "6" goes with {6, 1}.
struct GridCase {
    const char* Grid;
    const char* Rooms;
    GridKind Kind;
    GridRooms Size;
};

const GridCase Grids[] = {
    {"hex", "9x7", GridKind::Hex, {9, 7}},
    {"triangle", "12x5", GridKind::Triangle, {12, 5}},
    {"polar", "6", GridKind::Polar, {6, 1}},
};

// Three grids in four formats make twelve runs. A failed ASSERT ends the whole test, not just its
// pair of grid and format, while a failed EXPECT lets the rest run.
TEST(GridCommandTest, EveryFormatOfEveryGridIsWrittenAndReadBack) {
    for (const GridCase& grid : Grids)
        for (const char* format : {"png", "jpeg", "svg", "pdf"}) {
            SCOPED_TRACE(std::string(grid.Grid) + " " + format);
            const test::TempDir dir;
            const Outcome outcome =
                RunBatchCommand({"--grid", grid.Grid, "--rooms", grid.Rooms, "--format", format, "--answers",
                                 "--seed", "4", "-p", (dir.Path() / "out").string()});
            ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
            const std::vector<std::string> files = FilesIn(dir.Path() / "out");
            ASSERT_EQ(files.size(), 2u);
            // The grid is built here a second time for its picture's size alone, so the size read
            // from a file is compared with the grid's own figure and not with one copied into the
            // test.
            const auto cells = MakeCellGrid(grid.Kind, grid.Size);
            for (const std::string& name : files) {
                const std::string path = (dir.Path() / "out" / name).string();
                if (std::string(format) == "png") {
                    const test::DecodedPng png = test::DecodePngFile(path);
                    EXPECT_EQ(png.Width, cells->PictureWidth());
                    EXPECT_EQ(png.Height, cells->PictureHeight());
                } else if (std::string(format) == "svg") {
                    // The renderer is given dir, beside out, and the listing was taken before, so
                    // anything it leaves there is not counted as output.
                    const test::DecodedPng svg = test::RenderSvg(path, dir.Path());
                    EXPECT_EQ(svg.Width, cells->PictureWidth());
                } else if (std::string(format) == "pdf") {
                    const test::DecodedPng pdf = test::RenderPdfPage(path, 1, dir.Path());
                    EXPECT_EQ(pdf.Width, cells->PictureWidth());
                }
            }
        }
}

TEST(GridCommandTest, TheJsonDescriptionIsValidAndHoldsTheSolution) {
    for (const char* grid : {"square", "hex", "triangle", "polar"}) {
        SCOPED_TRACE(grid);
        const test::TempDir dir;
        // The polar grid takes a single number; a second one is refused, as the test of refused
        // arguments shows.
        const std::string rooms = std::string(grid) == "polar" ? "5" : "6x4";
        const Outcome outcome =
            RunBatchCommand({"--grid", grid, "--rooms", rooms, "--format", "json", "--answers", "--method",
                             "wilson", "--seed", "8", "-p", (dir.Path() / "out").string()});
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        // With --answers no second file: the solution is in the description.
        const std::vector<std::string> files = FilesIn(dir.Path() / "out");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(fs::path(files[0]).extension(), ".json");
        std::string faults;
        // The script gets the schema first and the description second. 2>&1 joins Python's errors
        // to the output kept in faults, so a failed check prints its reason; the quoting keeps a
        // path with spaces one argument.
        EXPECT_TRUE(
            test::RunTool("python3 " + test::ShellQuoted(TESSARIN_SOURCE_DIR "/tests/core/MazeJsonCheck.py") +
                              " " + test::ShellQuoted(TESSARIN_SOURCE_DIR "/doc/maze.schema.json") + " " +
                              test::ShellQuoted((dir.Path() / "out" / files[0]).string()) + " 2>&1",
                          &faults))
            << faults;
        const std::string text = Bytes(dir.Path() / "out" / files[0]);
        // The comma closes the number, so a seed of 80 would not match. Both searches count on
        // JSON written without spaces around the colon.
        EXPECT_NE(text.find("\"seed\":8,"), std::string::npos);
        EXPECT_NE(text.find("\"method\":\"wilson\""), std::string::npos);
    }
}

TEST(GridCommandTest, TheSquareGridsCornersAreWhereItsWallsAreDrawn) {
    // The middles of the block picture's wall blocks, and of the thin walls, half a pixel before.
    for (const auto& [walls, corner] :
         {std::pair{"block", "[[4,16],[20,16],"}, std::pair{"thin", "[[3.5,15.5],[19.5,15.5],"}}) {
        const test::TempDir dir;
        const Outcome outcome = RunBatchCommand(
            {"--rooms", "3x2", "--walls", walls, "--format", "json", "--seed", "1", (dir.Path()).string()});
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        // Room 0 has its corners right after its id, and just the first two are compared: they lie
        // 16 pixels apart, from 4 to 20 for blocks and from 3.5 to 19.5 for thin walls. The same
        // search fixes the number format, 4 and not 4.0.
        EXPECT_NE(Bytes(outcome.OutLines().at(0)).find(std::string("{\"id\":0,\"corners\":") + corner),
                  std::string::npos)
            << walls;
    }
}

TEST(GridCommandTest, TheSameSeedMakesTheSameFilesWhateverTheJobs) {
    for (const GridCase& grid : Grids) {
        SCOPED_TRACE(grid.Grid);
        std::vector<std::string> runs;
        for (const char* jobs : {"1", "4"}) {
            const test::TempDir dir;
            const Outcome outcome = RunBatchCommand(
                {"--grid", grid.Grid, "--rooms", grid.Rooms, "--format", "svg", "--method", "kruskal",
                 "--count", "6", "--jobs", jobs, "--seed", "31", "-p", (dir.Path() / "out").string()});
            ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
            std::string all;
            // The files are joined in the order the command printed them, so the comparison covers
            // that order as well as the bytes.
            for (const std::string& line : outcome.OutLines())
                all += Bytes(line);
            runs.push_back(all);
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST(GridCommandTest, RoomsOnTheSquareGridAreCells) {
    std::vector<std::string> runs;
    // Three ways to ask for one size: 20 by 10 rooms are 2 * 20 + 1 = 41 by 2 * 10 + 1 = 21 cells,
    // as walls stand between the rooms and around them. The last also names the grid that the
    // others get by default.
    for (const std::vector<std::string>& size : {std::vector<std::string>{"--rooms", "20x10"},
                                                 {"--cells", "41x21"},
                                                 {"--grid", "square", "--rooms", "20x10"}}) {
        const test::TempDir dir;
        std::vector<std::string> arguments = size;
        for (const char* more : {"--seed", "3", "--format", "png"})
            arguments.push_back(more);
        arguments.push_back("-p");
        arguments.push_back((dir.Path() / "out").string());
        const Outcome outcome = RunBatchCommand(arguments);
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        runs.push_back(Bytes(outcome.OutLines().at(0)));
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
}

TEST(GridCommandTest, ArgumentsThatDoNotFitTheGridAreRefusedAndNothingIsWritten) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Said; // in the message
    };
    // Said is a piece of the message that names the option at fault or a method that would fit.
    // The rows cover methods a grid lacks, sizes below and above its range, a polar size with two
    // numbers, and options that belong to the square grid or clash with --rooms.
    const Case cases[] = {
        {{"--grid", "hex", "--method", "eller"},
         "backtracker, prim, kruskal, wilson, aldous-broder, hunt-and-kill, growing-tree"},
        {{"--grid", "polar", "--method", "toppling-posts"}, "backtracker"},
        {{"--grid", "triangle", "--method", "recursive-division"}, "growing-tree"},
        {{"--grid", "hex", "--walls", "block"}, "--walls"},
        {{"--grid", "hex", "--rooms", "0x5"}, "--rooms"},
        {{"--grid", "hex", "--rooms", "2001x5"}, "--rooms"},
        {{"--grid", "polar", "--rooms", "5x5"}, "--rooms"},
        {{"--grid", "polar", "--rooms", "1001"}, "--rooms"},
        {{"--rooms", "0x5"}, "--rooms"},
        {{"--grid", "hex", "--cells", "41x41"}, "--cells"},
        {{"--grid", "hex", "--rooms", "5x5", "--size", "512"}, "--size"},
        {{"--grid", "octagon"}, "--grid"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.Arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        const test::TempDir dir;
        std::vector<std::string> arguments = c.Arguments;
        // A manifest and a directory are asked for so that their absence afterwards means
        // something: the command must refuse before it creates either.
        arguments.push_back("--manifest");
        arguments.push_back((dir.Path() / "m.csv").string());
        arguments.push_back("-p");
        arguments.push_back((dir.Path() / "out").string());
        const Outcome outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 2);
        EXPECT_NE(outcome.Err.find(c.Said), std::string::npos) << outcome.Err;
        EXPECT_TRUE(outcome.Out.empty());
        EXPECT_FALSE(fs::exists(dir.Path() / "out"));
        EXPECT_FALSE(fs::exists(dir.Path() / "m.csv"));
    }
}

TEST(GridCommandTest, DifficultyAndTheManifestWorkOnEveryGrid) {
    for (const GridKind kind : {GridKind::Hex, GridKind::Triangle, GridKind::Polar}) {
        const char* const grid = KindRow(kind).Name;
        SCOPED_TRACE(grid);
        // Every hard maze scores above every easy one: their bands do not meet.
        double mostEasy = 0, leastHard = 1e300;
        // The highest easy score and the lowest hard one are kept over both rounds and compared
        // after the loop; the start value of 1e300 gives way to the first hard score.
        for (const batch::Difficulty level : {batch::Difficulty::Easy, batch::Difficulty::Hard}) {
            const test::TempDir dir;
            const Outcome outcome = RunBatchCommand(
                {"--grid", grid, "--size", "1024", "--difficulty",
                 batch::Difficulties[static_cast<int>(level)].Name, "--count", "4", "--seed", "2",
                 "--manifest", (dir.Path() / "m.csv").string(), "-p", (dir.Path() / "out").string()});
            ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
            const std::vector<std::string> lines = test::Split(test::ReadText(dir.Path() / "m.csv"), '\n');
            // The header and four mazes; the rows are read from index 1 to pass over the header.
            ASSERT_EQ(lines.size(), 5u);
            for (std::size_t i = 1; i < lines.size(); ++i) {
                // path,answer,side,seed,solution,dead_ends,junctions,width,height,page,answer_page,method,
                // dead_end_share,solution_rooms,decisions,loops,perfect,score,false_branch_depth
                const std::vector<std::string> fields = test::Split(lines[i], ',');
                // The columns are read by position, so a column added or moved must be followed
                // here: 11 is the method, 16 perfect, 17 the score and 18 the depth of false
                // branches.
                ASSERT_EQ(fields.size(), 19u);
                // No --method was given, so the one in the manifest must be the level's own from
                // the Difficulties table, which is indexed by the enum's value.
                EXPECT_EQ(fields[11], MethodRow(batch::Difficulties[static_cast<int>(level)].Method).Name);
                EXPECT_EQ(fields[16], "yes");
                const double score = std::stod(fields[17]);
                if (level == batch::Difficulty::Easy)
                    mostEasy = std::max(mostEasy, score);
                else
                    leastHard = std::min(leastHard, score);
                EXPECT_GT(std::stoi(fields[18]), 0);
            }
        }
        // Strictly greater: bands that touch in one score fail.
        EXPECT_GT(leastHard, mostEasy);
    }
}

TEST(GridCommandTest, BooksTakeEveryGrid) {
    for (const char* grid : {"hex", "triangle", "polar"}) {
        SCOPED_TRACE(grid);
        const test::TempDir dir;
        const std::string book = (dir.Path() / "b.pdf").string();
        const Outcome outcome =
            RunBatchCommand({"--grid", grid, "--book", book, "--corridor", "6", "--per-page", "2", "--count",
                             "3", "--answers", "--seed", "5"});
        ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
        int starts = 0;
        // Three mazes at two a page need two pages, and the loop goes on to page 4 to take in the
        // answers. Three mazes and three answers with one START each make 6.
        for (int page = 1; page <= 4; ++page)
            for (const test::PdfWord& word : test::PdfWords(book, page).Words)
                starts += word.Text == "START";
        EXPECT_EQ(starts, 6);
    }
}

} // namespace
} // namespace tessarin
