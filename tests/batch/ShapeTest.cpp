// SPDX-License-Identifier: MIT
// The command's shapes, loops, ends and growing-tree:N: every format and the book take them, the
// manifest tells them, and every shape that cannot be made is refused with exit 2 and nothing
// written.
#include "BatchCommand.h"
#include "TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::RunBatchCommand;

// Appends n as four bytes, most significant first.
void AppendWord(std::vector<unsigned char>& out, std::uint32_t n) {
    // The shift runs 24, 16, 8, 0, so 30000 (0x7530) is appended as 00 00 75 30. PNG stores its
    // lengths, sizes and checksums in this byte order whatever the host's own order is.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(n >> shift & 0xff));
}

// Appends one PNG chunk: length, four-letter kind, data, checksum. `kind` must point to at least
// four characters, because exactly four are read from it.
void AppendChunk(std::vector<unsigned char>& out, const char* kind, const std::vector<unsigned char>& data) {
    // The length counts the data alone, not the kind or the checksum, so IEND, which has no data,
    // writes 0.
    AppendWord(out, static_cast<std::uint32_t>(data.size()));
    // Kind and data are joined in one buffer because the checksum covers both, but not the length
    // before them.
    std::vector<unsigned char> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    AppendWord(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A grey PNG of width x height pixels, each `grey`, or only its first `keep` bytes.
void WritePng(const fs::path& path, std::uint32_t width, std::uint32_t height, std::uint8_t grey,
              std::size_t keep = std::string::npos) {
    // The header's data is 13 bytes: two words and five single bytes. With the 8-byte signature
    // and the chunk's 12 bytes of length, kind and checksum, the picture's first 33 bytes end
    // exactly after the header chunk. Callers choose `keep` by this count.
    std::vector<unsigned char> header;
    AppendWord(header, width);
    AppendWord(header, height);
    // Eight bits a sample, grey without alpha, then the standard compression and filter methods
    // and no interlacing. One byte a pixel is what lets a row below be `width` copies of `grey`.
    for (const unsigned char byte : {8, 0, 0, 0, 0})
        header.push_back(byte);
    std::vector<unsigned char> rows;
    // A picture of a million pixels or more gets no rows, so a huge size can be claimed without
    // building it: 30000 x 30000 would need 900 million bytes. The product is taken in 64 bits so
    // that large sides cannot wrap round to a small number.
    if (static_cast<std::uint64_t>(width) * height < 1000000)
        for (std::uint32_t y = 0; y < height; ++y) {
            // Each PNG row starts with a filter byte; 0 means the pixels follow unchanged.
            rows.push_back(0);
            rows.insert(rows.end(), width, grey);
        }
    // `size` goes into compress as the room available and comes back as the length used, so the
    // buffer is trimmed to it afterwards. Otherwise the unused tail would become part of the
    // chunk.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(size);
    std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    // The default `keep` is larger than any picture, so min then picks the full length.
    file.write(reinterpret_cast<const char*>(png.data()),
               static_cast<std::streamsize>(std::min(keep, png.size())));
}

// The pictures are made once and shared by every case, each of which fails for its own reason. The
// output folder exists beforehand, so its absence cannot be what causes a refusal.
TEST(ShapeCommandTest, ShapesThatCannotBeMadeAreRefusedAndNothingIsWritten) {
    const test::TempDir dir;
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    WritePng(dir.Path() / "light.png", 8, 8, 255);
    // 40 bytes hold the signature and the whole header chunk, 33 together, then seven bytes of the
    // data chunk: its length and three letters of its kind.
    WritePng(dir.Path() / "cut.png", 8, 8, 0, 40);
    // Cut right after the header, so the expected message about size has to come from the declared
    // width and height alone, with no pixels to read.
    WritePng(dir.Path() / "huge.png", 30000, 30000, 0, 33);
    std::ofstream(dir.Path() / "text.png") << "not a picture";
    struct Case {
        std::vector<std::string> Arguments;
        std::string Said; // a part of the message
    };
    // The numeric cases sit just past the limit: 101 where 100 is the highest allowed. The four
    // escaped bytes are the UTF-8 form of U+F0000, a private-use character. `prim:5` shows that a
    // share after the colon belongs to growing-tree only.
    const Case cases[] = {
        {{"--shape", (dir.Path() / "light.png").string()}, "holds 0 of the grid's cells"},
        {{"--shape", (dir.Path() / "cut.png").string()}, "damaged or cut short"},
        {{"--shape", (dir.Path() / "text.png").string()}, "not a PNG picture"},
        {{"--shape", (dir.Path() / "huge.png").string()},
         "30000 x 30000 pixels; a shape picture may have at most 8192"},
        {{"--shape", (dir.Path() / "missing.png").string()}, "cannot read the shape picture"},
        {{"--grid", "polar", "--shape", "heart"}, "the polar grid is its own circle"},
        {{"--shape-text", "\xf3\xb0\x80\x80"}, "no installed face has the character U+F0000"},
        {{"--shape", "heart", "--walls", "block", "--format", "png"}, "--walls block"},
        {{"--shape", "heart", "--method", "eller"}, "--method eller"},
        {{"--shape", "heart", "--shape-text", "A"}, "cannot be given together"},
        {{"--loops", "101"}, "0 to 100"},
        {{"--ends", "far"}, "far"},
        {{"--method", "growing-tree:101"}, "growing-tree:N"},
        {{"--method", "prim:5"}, "growing-tree:N"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.Arguments;
        // Every case also asks for a manifest and answers, so a refusal must come before any of
        // the three kinds of output is begun.
        for (const std::string& more : {std::string("--manifest"), (dir.Path() / "m.csv").string(),
                                        std::string("--answers"), out.string()})
            arguments.push_back(more);
        const Outcome outcome = RunBatchCommand(arguments);
        EXPECT_EQ(outcome.ExitCode, 2) << c.Arguments.front() << " " << outcome.Err;
        EXPECT_NE(outcome.Err.find(c.Said), std::string::npos) << outcome.Err;
        // The folder is not emptied between cases, so a file left by one case makes the later ones
        // fail too; the first failure reported is the one to look at.
        EXPECT_TRUE(test::DirectoryEntries(out).empty());
        EXPECT_FALSE(fs::exists(dir.Path() / "m.csv"));
    }
}

// The manifest's rows, each as its fields.
std::vector<std::vector<std::string>> Rows(const fs::path& manifest) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : test::Split(test::ReadText(manifest), '\n'))
        if (!line.empty())
            rows.push_back(test::Split(line, ','));
    // The first line is the heading, so after this rows[0] is the first maze. The manifest must
    // have at least that line, as erase needs an element to remove. Fields are split at every
    // comma, quoted or not.
    rows.erase(rows.begin());
    return rows;
}

TEST(ShapeCommandTest, EveryFormatAndTheBookTakeShapesLoopsAndEnds) {
    const test::TempDir dir;
    // All black, the opposite of the white picture refused above. Its 4 x 3 pixels have the same
    // proportions as the 16 x 12 rooms it is used with.
    WritePng(dir.Path() / "dark.png", 4, 3, 0);
    const std::vector<std::vector<std::string>> runs = {
        {"--shape", "heart", "--rooms", "20x18"},
        {"--shape", "star", "--grid", "hex", "--rooms", "20x18", "--loops", "30"},
        {"--shape-text", "Io", "--grid", "triangle", "--rooms", "40x12", "--ends", "longest"},
        {"--shape", (dir.Path() / "dark.png").string(), "--rooms", "16x12", "--ends", "random"},
        {"--loops", "100", "--ends", "centre", "--rooms", "12x12"},
        {"--grid", "polar", "--rooms", "8", "--ends", "longest", "--loops", "50"},
    };
    // Numbers the output folders across both loops, so the 30 runs, six option sets by five
    // formats, never see each other's files.
    int run = 0;
    for (const std::vector<std::string>& options : runs)
        for (const char* format : {"png", "jpeg", "svg", "pdf", "json"}) {
            SCOPED_TRACE(options[1] + " " + format);
            const fs::path out = dir.Path() / ("out" + std::to_string(run++));
            std::vector<std::string> arguments = options;
            for (const std::string& more :
                 {std::string("--format"), std::string(format), std::string("--answers"),
                  std::string("--seed"), std::string("3"), std::string("--count"), std::string("2"),
                  std::string("--manifest"), (out / "m.csv").string(), std::string("-p"), out.string()})
                arguments.push_back(more);
            const Outcome outcome = RunBatchCommand(arguments);
            ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
            const bool json = std::string(format) == "json";
            // Two mazes with answers give four lines, a maze and an answer for each; json gives
            // one line a maze even with --answers.
            EXPECT_EQ(outcome.OutLines().size(), json ? 2u : 4u);
            for (const std::vector<std::string>& row : Rows(out / "m.csv")) {
                // An assert, since the fields are indexed below and a short row would be read past
                // its end.
                ASSERT_EQ(row.size(), 19u);
                const bool loops = std::find(options.begin(), options.end(), "--loops") != options.end();
                // Fields 15 and 16 must agree with each other: without --loops they are "0" and
                // "yes", with it a count other than "0" and "no".
                EXPECT_EQ(row[16], loops ? "no" : "yes");
                EXPECT_EQ(row[15] != "0", loops);
            }
        }
    // A book of shaped mazes with their answers.
    const Outcome book =
        RunBatchCommand({"--shape", "heart", "--book", (dir.Path() / "b.pdf").string(), "--corridor", "6",
                         "--per-page", "2", "--count", "3", "--answers", "--loops", "20", "--seed", "8"});
    ASSERT_EQ(book.ExitCode, 0) << book.Err;
    EXPECT_TRUE(fs::exists(dir.Path() / "b.pdf"));
}

TEST(ShapeCommandTest, DifficultyTakesTheGridOfACorridorBook) {
    // Once the range was set for the 512 grid, not the book's, and none of these found a maze.
    for (const char* level : {"easy", "medium", "hard"})
        for (const char* corridor : {"5", "7"}) {
            // Each of the six runs has a folder of its own, and a failure in one does not stop the
            // rest.
            SCOPED_TRACE(std::string(level) + " " + corridor);
            const test::TempDir dir;
            const Outcome outcome = RunBatchCommand({"--book", (dir.Path() / "b.pdf").string(), "--walls",
                                                     "thin", "--difficulty", level, "--corridor", corridor,
                                                     "--per-page", "2", "--count", "6", "--seed", "21"});
            EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err;
        }
}

TEST(ShapeCommandTest, TheGrowingTreesShareIsInTheManifestAndMakesItsMazeAgain) {
    const test::TempDir dir;
    const Outcome outcome =
        RunBatchCommand({"--method", "growing-tree:90", "--seed", "6", "--count", "2", "--format", "png",
                         "--manifest", (dir.Path() / "m.csv").string(), (dir.Path()).string()});
    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Err;
    const std::vector<std::vector<std::string>> rows = Rows(dir.Path() / "m.csv");
    // Both rows must be there before rows[1] is read below.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][11], "growing-tree:90");
    const test::TempDir again;
    const Outcome one = RunBatchCommand(
        {"--method", "growing-tree:90", "--seed", "7", "--format", "png", again.Path().string()});
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    // Seeds go up by one within a batch, so the second maze of a run from seed 6 is the one seed 7
    // makes alone. Field 0 of its row is the path of its file, and the two files must match byte
    // for byte.
    EXPECT_EQ(test::ReadText(one.OutLines()[0]), test::ReadText(rows[1][0]));
    // The default share is the growing tree of before, byte for byte.
    const test::TempDir plain, half;
    const Outcome a = RunBatchCommand({"--method", "growing-tree", "--seed", "1", plain.Path().string()});
    const Outcome b = RunBatchCommand({"--method", "growing-tree:50", "--seed", "1", half.Path().string()});
    ASSERT_EQ(a.ExitCode, 0);
    ASSERT_EQ(b.ExitCode, 0);
    // Leaving out the share must equal giving 50; both runs use the same seed and the default
    // format, so only the method's spelling differs.
    EXPECT_EQ(test::ReadText(a.OutLines()[0]), test::ReadText(b.OutLines()[0]));
}

} // namespace
} // namespace tessarin
