// SPDX-License-Identifier: MIT
// Mazes of cells read back by other programs: the PNG by libpng and the SVG and PDF rendered by
// librsvg and poppler must show a wall in the middle of every side the maze keeps closed and a
// passage in the middle of every side it opens, on every grid.
#include "formats/CellDrawing.h"

#include "JpegFile.h"
#include "OutsideReaders.h"
#include "PngFile.h"
#include "TempDir.h"
#include "files/ByteSink.h"
#include "formats/CellFiles.h"
#include "formats/JpegImage.h"
#include "formats/MazeBook.h"
#include "formats/PngImage.h"
#include "maze/Random.h"
#include "maze/cells/CellMethods.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tessarin {
namespace {

// The font is looked up once, on the first call, and the same object is handed out after that.
// Sharing it means the drawing and the label checks measure text with the same letters.
const LabelFont& Font96() {
    static const LabelFont font = LabelFont::Find("Terminal", 7, 96);
    return font;
}

// Binary mode keeps the bytes as they are; in text mode Windows would put a carriage return before
// each byte 10 and spoil a PNG or PDF. The stream is a temporary, closed at the end of the
// statement, so the file is complete before a reader opens it. A failed open or write is not
// reported here.
void Save(const MemorySink& sink, const std::string& path) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(sink.Bytes.data()),
               static_cast<std::streamsize>(sink.Bytes.size()));
}

// The pixel under the middle of each side: dark where the maze has a wall, light where it has a
// passage or an opening. Returns the sides that show the wrong one.
int WrongSides(const CellMaze& maze, const test::DecodedPng& picture) {
    const CellGrid& grid = maze.Grid();
    int wrong = 0;
    for (std::int32_t cell = 0; cell < grid.Cells(); ++cell) {
        const CellOutline outline = grid.Outline(cell);
        for (int i = 0; i < outline.Count; ++i) {
            const CellSide& side = outline.Sides[static_cast<std::size_t>(i)];
            double x = (side.From.X + side.To.X) / 2, y = (side.From.Y + side.To.Y) / 2;
            if (side.Arc) { // the arc's middle, out from the chord's
                const PicturePoint c = grid.Centre();
                const double r = std::hypot(side.From.X - c.X, side.From.Y - c.Y);
                const double d = std::hypot(x - c.X, y - c.Y);
                // The chord's middle lies d from the centre and the arc r, so scaling by r / d
                // moves the point out along the same ray. With the centre at (0, 0) and a quarter
                // arc from (32, 0) to (0, 32), the chord's middle (16, 16) has d = 22.6 and moves
                // to about (22.6, 22.6). An arc of half a turn would make d zero.
                x = c.X + (x - c.X) * r / d;
                y = c.Y + (y - c.Y) * r / d;
            }
            const int level = picture.At(static_cast<int>(x), static_cast<int>(y));
            const bool open = maze.IsOpen(cell, i);
            // Levels from 101 to 199 count as wrong for both kinds, so a smeared or half drawn
            // side fails whichever way the maze has it: level 150 is too dark for a passage and
            // too light for a wall. A side between two cells is looked at from both, so one bad
            // wall usually adds 2.
            wrong += open ? level < 200 : level > 100;
        }
    }
    return wrong;
}

struct GridCase {
    GridKind Kind;
    GridRooms Rooms;
};

class CellDrawingTest : public testing::TestWithParam<GridCase> {};

TEST_P(CellDrawingTest, EveryFormatShowsAWallWhereTheMazeHasOneAndAPassageWhereNot) {
    const auto grid = MakeCellGrid(GetParam().Kind, GetParam().Rooms);
    CellMaze maze(*grid);
    MazeRandom random(5);
    MakeCellMaze(MazeMethod::Wilson, maze, random);
    const CellDescription description{&maze, {}};
    const test::TempDir dir;

    MemorySink png;
    WriteCellFile(MazeFormat::Png, {&Font96(), nullptr, nullptr}, description, {}, png);
    Save(png, (dir.Path() / "m.png").string());
    const test::DecodedPng raster = test::DecodePngFile((dir.Path() / "m.png").string());
    // The sizes have to match before any pixel is compared: WrongSides looks up grid coordinates
    // as pixel positions, and in a picture of another size these would fall on other places or
    // outside it.
    ASSERT_EQ(raster.Width, grid->PictureWidth());
    ASSERT_EQ(raster.Height, grid->PictureHeight());
    EXPECT_EQ(WrongSides(maze, raster), 0) << "PNG";

    // The JPEG: libjpeg's stream of every maze picture of that size (baseline, 4:2:0, quality 50),
    // and the walls where they are, within what the coding leaves of them.
    MemorySink jpeg;
    WriteCellFile(MazeFormat::Jpeg, {&Font96(), nullptr, nullptr}, description, {}, jpeg);
    const std::vector<std::uint8_t> header =
        JpegHeader(grid->PictureWidth(), grid->PictureHeight(), MazeJpegQuality);
    // std::equal takes its length from the header alone, so a shorter stream would be read past
    // its end without this check.
    ASSERT_GE(jpeg.Bytes.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), jpeg.Bytes.begin()));
    const test::DecodedJpeg decoded = test::DecodeJpeg(jpeg.Bytes);
    test::DecodedPng fromJpeg;
    fromJpeg.Width = decoded.Width;
    fromJpeg.Height = decoded.Height;
    for (int y = 0; y < decoded.Height; ++y)
        for (int x = 0; x < decoded.Width; ++x)
            fromJpeg.Grey.push_back(static_cast<std::uint8_t>(decoded.Luma(x, y)));
    EXPECT_EQ(WrongSides(maze, fromJpeg), 0) << "JPEG";

    const VectorLabelFace face(Font96());
    MemorySink svg, pdf;
    WriteCellSvg(description, face, svg);
    WriteCellPdf(description, face, pdf, "2027-01-02T12:00:00");
    Save(svg, (dir.Path() / "m.svg").string());
    Save(pdf, (dir.Path() / "m.pdf").string());
    const test::DecodedPng fromSvg = test::RenderSvg((dir.Path() / "m.svg").string(), dir.Path());
    ASSERT_EQ(fromSvg.Width, grid->PictureWidth());
    ASSERT_EQ(fromSvg.Height, grid->PictureHeight());
    EXPECT_EQ(WrongSides(maze, fromSvg), 0) << "SVG";
    const test::DecodedPng fromPdf = test::RenderPdfPage((dir.Path() / "m.pdf").string(), 1, dir.Path());
    ASSERT_EQ(fromPdf.Width, grid->PictureWidth());
    EXPECT_EQ(WrongSides(maze, fromPdf), 0) << "PDF";

    // The labels stand inside the picture, clear of the outline.
    for (const MazeLabel& label : CellLabels(maze, Font96())) {
        EXPECT_GE(label.X, 0);
        EXPECT_LE(label.X + Font96().TextWidth(label.Text), grid->PictureWidth());
        EXPECT_GE(label.Y, 0);
        EXPECT_LE(label.Y + Font96().PixelHeight(), grid->PictureHeight());
    }
}

TEST_P(CellDrawingTest, TheAnswerKeysPathRunsThroughItsCells) {
    const auto grid = MakeCellGrid(GetParam().Kind, GetParam().Rooms);
    CellMaze maze(*grid);
    MazeRandom random(6);
    MakeCellMaze(MazeMethod::Backtracker, maze, random);
    const std::vector<std::int32_t> path = SolveCells(maze);
    MemorySink png;
    CellBands bands({&maze, path}, Font96());
    EncodePng(bands, png);
    const test::TempDir dir;
    Save(png, (dir.Path() / "k.png").string());
    const test::DecodedPng raster = test::DecodePngFile((dir.Path() / "k.png").string());
    std::vector<bool> onPath(static_cast<std::size_t>(grid->Cells()), false);
    for (const std::int32_t cell : path)
        onPath[static_cast<std::size_t>(cell)] = true;
    int wrong = 0;
    for (std::int32_t cell = 0; cell < grid->Cells(); ++cell) {
        // Cell 0 is the polar grid's middle cell; lettering over its middle would be read as a
        // wrong shade, whether the cell is on the path or not.
        if (grid->Kind() == GridKind::Polar && cell == 0)
            continue; // the centre holds GOAL
        const PicturePoint middle = grid->Middle(cell);
        const int level = raster.At(static_cast<int>(middle.X), static_cast<int>(middle.Y));
        // A path cell may stray 24 levels from mid grey, so 104 to 152 pass, and 100, being 28
        // away, is wrong. Other cells have to be nearly white, at 240 or more, so a path that
        // spills into a neighbour's middle is counted as well.
        wrong += onPath[static_cast<std::size_t>(cell)] ? std::abs(level - 128) > 24 : level < 240;
    }
    EXPECT_EQ(wrong, 0);
}

// The hex, triangle and polar grids run at a small size and a larger one. Polar grids take their
// number of rings in Across and leave Down at 1.
INSTANTIATE_TEST_SUITE_P(Grids, CellDrawingTest,
                         testing::Values(GridCase{GridKind::Square, {9, 7}}, GridCase{GridKind::Hex, {2, 2}},
                                         GridCase{GridKind::Hex, {13, 9}},
                                         GridCase{GridKind::Triangle, {2, 2}},
                                         GridCase{GridKind::Triangle, {15, 8}},
                                         GridCase{GridKind::Polar, {2, 1}},
                                         GridCase{GridKind::Polar, {9, 1}}),
                         [](const testing::TestParamInfo<GridCase>& param) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to differ; kind and size together give that, as in
                             // hex2x2 and hex13x9.
                             return std::string(KindRow(param.param.Kind).Name) +
                                    std::to_string(param.param.Rooms.Across) + "x" +
                                    std::to_string(param.param.Rooms.Down);
                         });

} // namespace
} // namespace tessarin

namespace tessarin {
namespace {

TEST(CellBookTest, BooksLayCellMazesOutWithTheirLabelsAndKeys) {
    for (const GridKind kind : {GridKind::Hex, GridKind::Polar}) {
        SCOPED_TRACE(KindRow(kind).Name);
        BookLayout layout;
        layout.PerPage = 2;
        layout.Grid = kind;
        const std::optional<GridRooms> rooms = MazeBook::RoomsForCorridor(layout, kind, 6);
        ASSERT_TRUE(rooms.has_value());
        // Narrower passages: more rooms.
        EXPECT_GT(MazeBook::RoomsForCorridor(layout, kind, 4)->Across, rooms->Across);
        layout.Rooms = *rooms;
        const auto grid = MakeCellGrid(kind, *rooms);
        const VectorLabelFace face(Font96());
        MemorySink pdf;
        MazeBook book(layout, face, pdf);
        std::vector<CellMaze> mazes;
        // The book is handed pointers to the elements while the vector is still filling. Without
        // the reserved room a later emplace_back could move the mazes and leave the earlier
        // pointers dangling.
        mazes.reserve(3);
        std::vector<std::vector<std::int32_t>> paths;
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            MazeRandom random(seed);
            mazes.emplace_back(*grid);
            MakeCellMaze(MazeMethod::Prim, mazes.back(), random);
            paths.push_back(SolveCells(mazes.back()));
            book.Add(CellDescription{&mazes.back(), {}}, seed, seed);
        }
        book.StartAnswers();
        for (std::uint64_t seed = 1; seed <= 3; ++seed)
            book.Add(CellDescription{&mazes[seed - 1], paths[seed - 1]}, seed, seed);
        book.Finish();
        // Three mazes at two to a page fill two pages, and the answers start on a fresh page and
        // take two more. Run together, six drawings would need just three.
        EXPECT_EQ(book.Pages(), 4);
        const test::TempDir dir;
        const std::string path = (dir.Path() / "book.pdf").string();
        Save(pdf, path);
        int starts = 0, goals = 0;
        for (int page = 1; page <= 4; ++page)
            for (const test::PdfWord& word : test::PdfWords(path, page).Words) {
                starts += word.Text == "START";
                goals += word.Text == "GOAL";
            }
        // Three mazes are drawn twice, once as puzzle and once as answer, and each drawing carries
        // both words.
        EXPECT_EQ(starts, 6);
        EXPECT_EQ(goals, 6);
    }
}

} // namespace
} // namespace tessarin
