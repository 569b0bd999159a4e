// SPDX-License-Identifier: MIT
// The block kinds of a maze picture: which kinds there are, learnt from pictures drawn the plain way
// and from libjpeg's coefficients, and which kind lies at each place for a given grid and path.
#include "formats/MazeJpegCoder.h"

#include "formats/FloatDct.h"
#include "formats/GreyJpeg.h"
#include "formats/JpegImage.h"
#include "formats/JpegStream.h"
#include "maze/Random.h"
#include "picture/MazeBands.h"
#include "picture/MazePicture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace tessarin {

namespace {

using jpeg_stream::Bytes;
using jpeg_stream::NoBlock;

// Where DrawMaze and DrawSolution put cell (x, y): the 8 x 8 square with its top-left pixel at
// (8x, 8y + 12). The cells' columns are the JPEG blocks' columns; their rows are 4 pixels down from
// the blocks', so the upper four rows of block row k are the lower half of cell row k - 2 and its
// lower four rows the upper half of cell row k - 1.
constexpr std::int32_t BlockSize = 8;
constexpr std::int32_t GridTop = 12;
static_assert(GridTop % BlockSize == BlockSize / 2);
constexpr std::int32_t UpperCellRow = GridTop / BlockSize + 1; // block row k: cell row k - 2 above
constexpr std::int32_t LowerCellRow = GridTop / BlockSize;     // and k - 1 below

// A cell's part in the picture. A path cell is grey whatever the grid says.
constexpr std::uint8_t Open = 0, Wall = 1, OnPath = 2;
constexpr int States = 3;
// The nine kinds of block at one place: the state of the upper half's cell * 3 + the lower one's.
// A half without a cell (outside the grid) counts as open: DrawMaze leaves both white.
constexpr int Kinds = States * States;

// A block's RGB pixels, row by row.
using BlockPixels = std::array<std::uint8_t, BlockSize * BlockSize * 3>;

// The picture drawn the plain way for cells of these states (W x H, row-major).
void DrawStates(Raster& picture, MazeShape shape, const LabelFont& font,
                const std::vector<std::uint8_t>& states) {
    OwnedMazeGrid grid(shape);
    std::vector<MazeCell> path;
    for (std::int32_t y = 0; y < shape.Height; ++y)
        for (std::int32_t x = 0; x < shape.Width; ++x) {
            const std::uint8_t state = states[static_cast<std::size_t>(y) * shape.Width + x];
            grid.At(x, y) = state == Wall ? WallCell : OpenCell;
            if (state == OnPath)
                path.push_back({x, y});
        }
    DrawMazePicture(picture, grid, font, path);
}

BlockPixels PixelsOf(const Raster& picture, std::int32_t bx, std::int32_t by) {
    BlockPixels pixels;
    for (std::int32_t row = 0; row < BlockSize; ++row)
        std::memcpy(pixels.data() + row * BlockSize * 3,
                    picture.Row(by * BlockSize + row) + bx * BlockSize * 3, BlockSize * 3);
    return pixels;
}

bool AllWhite(const BlockPixels& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 255; });
}

bool Grey(const BlockPixels& pixels) {
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        if (pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2])
            return false;
    return true;
}

// A picture's blocks: the different ones once each, and which of them lies at each place, row by
// row. Nothing when they are more than a coded block's index can name.
struct DrawnBlocks {
    std::vector<BlockPixels> Different;
    std::vector<std::uint16_t> At;
};

struct PixelsHash {
    std::size_t operator()(const BlockPixels& pixels) const {
        std::uint64_t hash = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, pixels.data() + i, 8);
            hash = (hash ^ word) * 0x9e3779b97f4a7c15u;
        }
        return static_cast<std::size_t>(hash ^ hash >> 29);
    }
};

std::optional<DrawnBlocks> BlocksOf(const Raster& picture) {
    DrawnBlocks blocks;
    std::unordered_map<BlockPixels, std::uint16_t, PixelsHash> index;
    const std::int32_t across = picture.Width() / BlockSize, down = picture.Height() / BlockSize;
    blocks.At.reserve(static_cast<std::size_t>(across) * down);
    for (std::int32_t by = 0; by < down; ++by)
        for (std::int32_t bx = 0; bx < across; ++bx) {
            const auto [at, added] = index.try_emplace(PixelsOf(picture, bx, by),
                                                       static_cast<std::uint16_t>(blocks.Different.size()));
            if (added) {
                if (blocks.Different.size() >= NoBlock)
                    return std::nullopt;
                blocks.Different.push_back(at->first);
            }
            blocks.At.push_back(at->second);
        }
    return blocks;
}

// Whether the fast way can take the shape: whole MCUs (both sides multiples of 16, which odd W and
// H give), a grid MakeMaze can fill, and a picture libjpeg can encode.
bool FastShape(MazeShape shape) {
    return shape.Width >= 5 && shape.Height >= 5 && shape.Width % 2 == 1 && shape.Height % 2 == 1 &&
           shape.PictureWidth() <= 65500 && shape.PictureHeight() <= 65500;
}

} // namespace

struct MazeJpegCoder::Tables {
    std::int32_t BlocksAcross = 0; // W + 1
    std::int32_t BlocksDown = 0;   // H + 3
    Bytes Header;
    jpeg_stream::BlockCoder Coder;
    // Per block, row by row: the first of its nine kinds in Kinds: 0 for the blocks that show only
    // cells, a place of its own for each block under a label.
    std::vector<std::uint16_t> FirstKind;
    // Per kind: the coded block in a maze (libjpeg's coefficients), in an answer key (those of
    // libjpeg's C rule), or NoBlock.
    std::vector<std::uint16_t> MazeKinds, KeyKinds;
    // The blocks under a label (FirstKind not 0), row by row: the only ones whose kind may have
    // no coded block.
    std::vector<std::uint32_t> LabelPlaces;
    std::size_t SizeHint = 0;
    // A maze's MCUs away from the labels, coded ahead (PrecodeMcus): for each DC an MCU may follow
    // (McuDcs: 0, where the scan starts, and the last DC of each such MCU) and each of the 64 ways
    // its six half cells can be wall or open, Mcus[dc index * 64 + way]; McuBytes holds their
    // bytes. LabelMcu: per MCU, row by row, 1 when a block of it lies under a label.
    std::vector<int> McuDcs;
    std::vector<jpeg_stream::PrecodedMcu> Mcus;
    std::vector<std::uint8_t> McuBytes;
    std::vector<std::uint8_t> LabelMcu;

    // Fills the four above from FirstKind, MazeKinds and Coder; leaves them empty (every MCU coded
    // block by block) when a plain kind has no coded block.
    void PrecodeMcus();

    // Block-sized states, BlocksDown + 1 rows of BlocksAcross: cell (x, y) at row y + 2, column x,
    // and open all round. Block (bx, by) has its upper half's state at row by, its lower half's at
    // by + 1. Nothing when a cell of the path lies outside the grid.
    std::optional<std::vector<std::uint8_t>> CellStates(ConstMazeGrid grid,
                                                        const std::vector<MazeCell>& path) const;

    // The kind of block at place `at` (by * BlocksAcross + bx) in a maze or a key (`kinds`) whose
    // cells are in these states.
    std::uint16_t KindAt(const std::vector<std::uint8_t>& states, const std::vector<std::uint16_t>& kinds,
                         std::size_t at) const {
        return kinds[FirstKind[at] + States * states[at] +
                     states[at + static_cast<std::size_t>(BlocksAcross)]];
    }

    // The picture's JPEG, or nothing when a cell lies outside the grid or a block has no coded kind.
    // With a sink the bytes go there (and the stream returned is empty); when nothing comes back,
    // nothing has gone to the sink.
    std::optional<Bytes> Write(ConstMazeGrid grid, const std::vector<MazeCell>& path,
                               ByteSink* sink = nullptr) const;

    // These tables moved to a larger shape: the header libjpeg writes for its
    // size, the blocks under "START" where they were, those under "GOAL" as far from the bottom
    // right corner. Null when the labels' blocks do not lie in the two corners' quarters or the
    // header does not fit.
    std::unique_ptr<Tables> MovedTo(MazeShape shape) const;
};

namespace {

// The shape the tables of larger shapes are learnt on: the smallest preset's, whose pictures cost
// little to draw and to code and hold each label with room round it.
constexpr MazeShape LearningShape{63, 61};
static_assert(LearningShape.PictureWidth() == 512 && LearningShape.PictureHeight() == 512);

// Shapes beyond the presets (the largest preset's picture is 1024 x 1024) learn on LearningShape:
// coding one of their pictures costs more than learning there.
bool LearnsElsewhere(MazeShape shape) {
    return shape.Width >= LearningShape.Width && shape.Height >= LearningShape.Height &&
           static_cast<std::uint64_t>(shape.PictureWidth()) * shape.PictureHeight() > 1024u * 1024u;
}

} // namespace

std::unique_ptr<MazeJpegCoder::Tables> MazeJpegCoder::Tables::MovedTo(MazeShape shape) const {
    auto tables = std::make_unique<Tables>();
    tables->BlocksAcross = shape.Width + 1;
    tables->BlocksDown = shape.Height + 3;
    tables->Header = JpegHeader(shape.PictureWidth(), shape.PictureHeight(), MazeJpegQuality);
    // Each read as a stream of its own: the header and the end of image.
    const auto parse = [](Bytes bytes) {
        bytes.insert(bytes.end(), {0xff, 0xd9});
        return jpeg_stream::ParseHeader(bytes);
    };
    const std::optional<jpeg_stream::StreamHeader> header = parse(tables->Header);
    const std::optional<jpeg_stream::StreamHeader> learntHeader = parse(Header);
    if (!header || !learntHeader || header->Size != tables->Header.size() ||
        header->Width != shape.PictureWidth() || header->Height != shape.PictureHeight() ||
        header->Dc != learntHeader->Dc || header->Ac != learntHeader->Ac ||
        header->DcTable != learntHeader->DcTable || header->AcTable != learntHeader->AcTable)
        return nullptr;
    const std::int32_t moveAcross = tables->BlocksAcross - BlocksAcross,
                       moveDown = tables->BlocksDown - BlocksDown;
    tables->FirstKind.assign(static_cast<std::size_t>(tables->BlocksAcross) * tables->BlocksDown, 0);
    for (const std::uint32_t at : LabelPlaces) {
        const auto bx = static_cast<std::int32_t>(at % static_cast<std::uint32_t>(BlocksAcross));
        const auto by = static_cast<std::int32_t>(at / static_cast<std::uint32_t>(BlocksAcross));
        const bool left = 2 * bx + 2 < BlocksAcross, right = 2 * bx > BlocksAcross;
        const bool top = 2 * by + 2 < BlocksDown, bottom = 2 * by > BlocksDown;
        if (!(left && top) && !(right && bottom))
            return nullptr;
        const std::size_t movedAt = left ? static_cast<std::size_t>(by) * tables->BlocksAcross + bx
                                         : static_cast<std::size_t>(by + moveDown) * tables->BlocksAcross +
                                               static_cast<std::size_t>(bx + moveAcross);
        tables->FirstKind[movedAt] = FirstKind[at];
        tables->LabelPlaces.push_back(static_cast<std::uint32_t>(movedAt));
    }
    std::sort(tables->LabelPlaces.begin(), tables->LabelPlaces.end());
    tables->Coder = Coder;
    tables->MazeKinds = MazeKinds;
    tables->KeyKinds = KeyKinds;
    const double scale = static_cast<double>(tables->BlocksAcross) * tables->BlocksDown /
                         (static_cast<double>(BlocksAcross) * BlocksDown);
    tables->SizeHint = static_cast<std::size_t>(static_cast<double>(SizeHint) * scale);
    tables->PrecodeMcus();
    return tables;
}

void MazeJpegCoder::Tables::PrecodeMcus() {
    McuDcs.assign(1, 0);
    Mcus.clear();
    McuBytes.clear();
    LabelMcu.clear();
    // The DC each plain kind of a maze ends on; the kind of (upper, lower) is MazeKinds[3 upper + lower].
    for (const std::uint8_t upper : {Open, Wall})
        for (const std::uint8_t lower : {Open, Wall}) {
            const std::uint16_t kind = MazeKinds[States * upper + lower];
            if (kind == NoBlock || kind >= Coder.Blocks.size())
                return McuDcs.clear();
            if (std::find(McuDcs.begin(), McuDcs.end(), Coder.Blocks[kind].Dc) == McuDcs.end())
                McuDcs.push_back(Coder.Blocks[kind].Dc);
        }
    std::vector<std::uint32_t> words; // one MCU's bits, as ScanWriter::Put gathers them
    for (const int firstDc : McuDcs)
        for (std::uint32_t way = 0; way < 64; ++way) {
            words.clear();
            std::uint64_t buffer = 0;
            std::uint32_t count = 0, bits = 0;
            const auto put = [&](std::uint32_t value, std::uint32_t length) {
                buffer = buffer << length | value;
                count += length;
                bits += length;
                if (count >= 32) {
                    count -= 32;
                    words.push_back(static_cast<std::uint32_t>(buffer >> count));
                }
            };
            jpeg_stream::PrecodedMcu mcu;
            mcu.LastDc = firstDc;
            for (std::uint32_t i = 0; i < 4; ++i) {
                // Block i of the MCU: column i & 1; its halves' cells in rows i >> 1 and the one below.
                const std::uint32_t column = i & 1, row = i >> 1;
                const auto upper = static_cast<std::uint8_t>(way >> (2 * row + column) & 1);
                const auto lower = static_cast<std::uint8_t>(way >> (2 * row + 2 + column) & 1);
                const jpeg_stream::CodedBlock& block = Coder.Blocks[MazeKinds[States * upper + lower]];
                const int difference = block.Dc - mcu.LastDc;
                if (difference < -Coder.DcOffset || difference > Coder.DcOffset) {
                    McuDcs.clear();
                    Mcus.clear();
                    McuBytes.clear();
                    return;
                }
                const jpeg_stream::Code dc =
                    Coder.DcCodes[static_cast<std::size_t>(difference + Coder.DcOffset)];
                mcu.LastDc = block.Dc;
                put(dc.Bits, dc.Length);
                for (std::uint32_t w = 0; w < block.Words; ++w)
                    put(Coder.Words[block.FirstWord + w], 32);
                put(block.Tail, block.TailLength);
            }
            put(Coder.Cb.Bits, Coder.Cb.Length);
            put(Coder.Cr.Bits, Coder.Cr.Length);
            if (count != 0)
                words.push_back(static_cast<std::uint32_t>(buffer << (32 - count)));
            words.push_back(0);
            // The `length` (at most 8) bits from bit `at` on, the first bit the highest.
            const auto bitsAt = [&](std::uint32_t at, std::uint32_t length) {
                const std::uint64_t pair =
                    static_cast<std::uint64_t>(words[at / 32]) << 32 | words[at / 32 + 1];
                return static_cast<std::uint8_t>(pair >> (64 - at % 32 - length) & ((1u << length) - 1));
            };
            for (std::uint32_t waiting = 0; waiting < 8; ++waiting) {
                const std::uint32_t head = (8 - waiting) % 8;
                if (bits < head + 8) { // too short to take whole bytes: the MCUs are coded block by block
                    McuDcs.clear();
                    Mcus.clear();
                    McuBytes.clear();
                    return;
                }
                jpeg_stream::PrecodedMcu::Placed& placed = mcu.At[waiting];
                placed.Head = head == 0 ? 0 : bitsAt(0, head);
                placed.First = static_cast<std::uint32_t>(McuBytes.size());
                std::uint32_t at = head;
                for (; at + 8 <= bits; at += 8) {
                    const std::uint8_t byte = bitsAt(at, 8);
                    McuBytes.push_back(byte);
                    if (byte == 0xff)
                        McuBytes.push_back(0);
                }
                placed.Size = static_cast<std::uint16_t>(McuBytes.size() - placed.First);
                placed.TailLength = static_cast<std::uint8_t>(bits - at);
                placed.Tail = placed.TailLength == 0 ? 0 : bitsAt(at, placed.TailLength);
            }
            Mcus.push_back(mcu);
        }
    for (jpeg_stream::PrecodedMcu& mcu : Mcus)
        mcu.Bytes = McuBytes.data();
    const auto across = static_cast<std::size_t>(BlocksAcross);
    const std::size_t mcusAcross = across / 2, mcusDown = static_cast<std::size_t>(BlocksDown) / 2;
    LabelMcu.assign(mcusAcross * mcusDown, 0);
    for (const std::uint32_t at : LabelPlaces)
        LabelMcu[at / across / 2 * mcusAcross + at % across / 2] = 1;
}

std::optional<std::vector<std::uint8_t>>
MazeJpegCoder::Tables::CellStates(ConstMazeGrid grid, const std::vector<MazeCell>& path) const {
    const std::int32_t w = grid.MazeWidth, h = grid.MazeHeight;
    const std::int32_t across = BlocksAcross;
    std::vector<std::uint8_t> states(static_cast<std::size_t>(BlocksDown + 1) * across, Open);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* cells = grid.MazeCells + static_cast<std::size_t>(y) * w;
        std::uint8_t* row = states.data() + static_cast<std::size_t>(y + UpperCellRow) * across;
        for (std::int32_t x = 0; x < w; ++x)
            row[x] = cells[x] == WallCell ? Wall : Open;
    }
    for (const MazeCell cell : path) {
        if (cell.X < 0 || cell.Y < 0 || cell.X >= w || cell.Y >= h)
            return std::nullopt;
        states[static_cast<std::size_t>(cell.Y + UpperCellRow) * across + cell.X] = OnPath;
    }
    return states;
}

std::optional<Bytes> MazeJpegCoder::Tables::Write(ConstMazeGrid grid, const std::vector<MazeCell>& path,
                                                  ByteSink* sink) const {
    const std::optional<std::vector<std::uint8_t>> states = CellStates(grid, path);
    if (!states)
        return std::nullopt;
    const std::vector<std::uint16_t>& kinds = path.empty() ? MazeKinds : KeyKinds;
    // Every plain kind has its block (the tables were made so), so only those under the labels
    // may lack one.
    for (const std::uint32_t at : LabelPlaces)
        if (KindAt(*states, kinds, at) == NoBlock)
            return std::nullopt;
    const auto across = static_cast<std::size_t>(BlocksAcross);
    const std::size_t mcusAcross = across / 2;
    const bool precoded = path.empty() && !Mcus.empty();
    const std::uint8_t* const cells = states->data();
    return jpeg_stream::WriteStream(
        Coder, Header, BlocksAcross, BlocksDown, SizeHint,
        [&](std::int32_t bx, std::int32_t by) {
            return KindAt(*states, kinds,
                          static_cast<std::size_t>(by) * across + static_cast<std::size_t>(bx));
        },
        [&](std::int32_t bx, std::int32_t by, int lastDc) -> const jpeg_stream::PrecodedMcu* {
            if (!precoded)
                return nullptr;
            const auto x = static_cast<std::size_t>(bx), y = static_cast<std::size_t>(by);
            if (LabelMcu[y / 2 * mcusAcross + x / 2] != 0)
                return nullptr;
            std::size_t dc = 0;
            while (dc < McuDcs.size() && McuDcs[dc] != lastDc)
                ++dc;
            if (dc == McuDcs.size())
                return nullptr;
            // The six half cells, each wall (1) or open (0): rows by to by + 2, columns bx and bx + 1.
            const std::uint8_t* at = cells + y * across + x;
            const std::uint32_t way = at[0] | at[1] << 1 | at[across] << 2 | at[across + 1] << 3 |
                                      at[2 * across] << 4 | at[2 * across + 1] << 5;
            return &Mcus[dc * 64 + way];
        },
        sink);
}

std::unique_ptr<MazeJpegCoder::Tables> MazeJpegCoder::Learn(MazeShape shape, const LabelFont& font,
                                                            SelfCheck selfCheck) {
    auto tables = std::make_unique<Tables>();
    const std::int32_t across = shape.Width + 1, down = shape.Height + 3;
    tables->BlocksAcross = across;
    tables->BlocksDown = down;
    const std::int32_t w = shape.Width, h = shape.Height;

    // The references: a maze of the shape, encoded by libjpeg, and its answer key, block by block.
    OwnedMazeGrid maze(shape);
    MazeRandom random(1);
    MakeMaze(maze, random);
    const std::vector<MazeCell> solution = SolveMaze(maze);
    Raster picture;
    DrawMazePicture(picture, maze, font);
    Bytes expectedMaze = EncodeJpeg(picture, MazeJpegQuality);
    DrawSolution(picture, solution);
    const std::optional<DrawnBlocks> answerBlocks = BlocksOf(picture);
    const std::optional<jpeg_stream::StreamHeader> header = jpeg_stream::ParseHeader(expectedMaze);
    if (!answerBlocks || !header || header->Width != shape.PictureWidth() ||
        header->Height != shape.PictureHeight())
        return nullptr;
    tables->Header.assign(expectedMaze.begin(),
                          expectedMaze.begin() + static_cast<std::ptrdiff_t>(header->Size));
    if (selfCheck == SelfCheck::Fail)
        expectedMaze[(header->Size + expectedMaze.size()) / 2] ^= 0x10;

    // The blocks under a label: those not white in a picture of open cells.
    std::vector<std::uint8_t> states(static_cast<std::size_t>(w) * h, Open);
    DrawStates(picture, shape, font, states);
    struct LabelBlock {
        std::int32_t X, Y;
        bool Upper, Lower; // whether a cell lies on its upper half, on its lower half
    };
    std::vector<LabelBlock> labelBlocks;
    std::vector<bool> underLabel(static_cast<std::size_t>(across) * down, false);
    tables->FirstKind.assign(underLabel.size(), 0);
    int mostCells = 0;
    const std::vector<std::uint8_t> whiteRow(static_cast<std::size_t>(picture.Stride()), 255);
    const auto whiteRows = [&](std::int32_t by) {
        for (std::int32_t row = by * BlockSize; row < (by + 1) * BlockSize; ++row)
            if (std::memcmp(picture.Row(row), whiteRow.data(), whiteRow.size()) != 0)
                return false;
        return true;
    };
    for (std::int32_t by = 0; by < down; ++by) {
        if (whiteRows(by))
            continue;
        for (std::int32_t bx = 0; bx < across; ++bx) {
            if (AllWhite(PixelsOf(picture, bx, by)))
                continue;
            const std::size_t at = static_cast<std::size_t>(by) * across + bx;
            underLabel[at] = true;
            tables->LabelPlaces.push_back(static_cast<std::uint32_t>(at));
            tables->FirstKind[at] = static_cast<std::uint16_t>(Kinds * (labelBlocks.size() + 1));
            const LabelBlock block{bx, by, bx < w && by - UpperCellRow >= 0 && by - UpperCellRow < h,
                                   bx < w && by - LowerCellRow >= 0 && by - LowerCellRow < h};
            labelBlocks.push_back(block);
            mostCells = std::max(mostCells, int{block.Upper} + int{block.Lower});
            if (Kinds * (labelBlocks.size() + 1) >= NoBlock)
                return nullptr;
        }
    }
    const auto isUnderLabel = [&](std::int32_t bx, std::int32_t by) {
        return underLabel[static_cast<std::size_t>(by) * across + bx];
    };

    // The places for the nine kinds of plain block: blocks with a cell on both halves, clear of the
    // labels with their neighbours above and below (which share their cells), no two sharing a
    // cell; two for each kind where the grid has room, so each kind is seen twice. Each plain
    // picture gives every place a kind, counting round the nine.
    struct Place {
        std::int32_t X, Y;
    };
    std::vector<Place> places;
    std::vector<bool> cellTaken(states.size(), false);
    constexpr std::size_t mostPlaces = 2 * Kinds;
    for (std::int32_t by = UpperCellRow; by - LowerCellRow < h && places.size() < mostPlaces; ++by)
        for (std::int32_t bx = 0; bx < w && places.size() < mostPlaces; ++bx) {
            const std::size_t upper = static_cast<std::size_t>(by - UpperCellRow) * w + bx;
            const std::size_t lower = upper + static_cast<std::size_t>(w);
            if (isUnderLabel(bx, by - 1) || isUnderLabel(bx, by) || isUnderLabel(bx, by + 1) ||
                cellTaken[upper] || cellTaken[lower])
                continue;
            cellTaken[upper] = cellTaken[lower] = true;
            places.push_back({bx, by});
        }
    if (places.empty())
        return nullptr;
    const int plainPictures = static_cast<int>((Kinds + places.size() - 1) / places.size());

    // Every kind of block drawn the plain way. The blocks under a label take 3^n pictures where one
    // of them has at most n cells on it, the cells' states counting up, a block's upper and lower
    // cell rows as different digits. Where a kind turns up twice it must look the same.
    std::vector<std::optional<BlockPixels>> kindPixels(Kinds * (labelBlocks.size() + 1));
    bool consistent = true;
    const auto record = [&](std::size_t kind, const BlockPixels& pixels) {
        if (!kindPixels[kind])
            kindPixels[kind] = pixels;
        else if (*kindPixels[kind] != pixels)
            consistent = false;
    };
    const int labelPictures = mostCells == 2 ? Kinds : mostCells == 1 ? States : 1;
    const int pictures = std::max(labelPictures, plainPictures);
    for (int p = 0; p < pictures; ++p) {
        const int labelDigits = p % labelPictures;
        const auto stateOf = [&](std::int32_t cellRow) {
            return static_cast<std::uint8_t>(
                labelPictures == Kinds && cellRow % 2 == 1 ? labelDigits / States : labelDigits % States);
        };
        std::fill(states.begin(), states.end(), Open);
        for (const LabelBlock& block : labelBlocks) {
            if (block.Upper)
                states[static_cast<std::size_t>(block.Y - UpperCellRow) * w + block.X] =
                    stateOf(block.Y - UpperCellRow);
            if (block.Lower)
                states[static_cast<std::size_t>(block.Y - LowerCellRow) * w + block.X] =
                    stateOf(block.Y - LowerCellRow);
        }
        const bool plain = p < plainPictures;
        const auto kindAt = [&](std::size_t place) {
            return static_cast<int>((static_cast<std::size_t>(p) * places.size() + place) % Kinds);
        };
        if (plain)
            for (std::size_t i = 0; i < places.size(); ++i) {
                const Place place = places[i];
                const int kind = kindAt(i);
                states[static_cast<std::size_t>(place.Y - UpperCellRow) * w + place.X] =
                    static_cast<std::uint8_t>(kind / States);
                states[static_cast<std::size_t>(place.Y - LowerCellRow) * w + place.X] =
                    static_cast<std::uint8_t>(kind % States);
            }
        DrawStates(picture, shape, font, states);
        if (plain)
            for (std::size_t i = 0; i < places.size(); ++i)
                record(static_cast<std::size_t>(kindAt(i)), PixelsOf(picture, places[i].X, places[i].Y));
        for (std::size_t i = 0; i < labelBlocks.size(); ++i) {
            const LabelBlock& block = labelBlocks[i];
            const int upper =
                block.Upper ? states[static_cast<std::size_t>(block.Y - UpperCellRow) * w + block.X] : Open;
            const int lower =
                block.Lower ? states[static_cast<std::size_t>(block.Y - LowerCellRow) * w + block.X] : Open;
            record(Kinds * (i + 1) + static_cast<std::size_t>(States * upper + lower),
                   PixelsOf(picture, block.X, block.Y));
        }
    }
    if (!consistent ||
        !std::all_of(kindPixels.begin(), kindPixels.begin() + Kinds,
                     [](const std::optional<BlockPixels>& pixels) { return pixels.has_value(); }))
        return nullptr;

    // The different blocks once each, white first, then those of mazes, then those only answer keys
    // have (a half on the path).
    BlockPixels white;
    white.fill(255);
    std::vector<BlockPixels> distinct{white};
    std::vector<std::uint16_t> pixelsOf(kindPixels.size(), NoBlock); // per kind: its block in distinct
    std::size_t mazeBlocks = 0;
    for (const bool onPath : {false, true}) {
        for (std::size_t kind = 0; kind < kindPixels.size(); ++kind) {
            const std::size_t upper = kind % Kinds / States, lower = kind % States;
            if (!kindPixels[kind] || (upper == OnPath || lower == OnPath) != onPath)
                continue;
            if (!Grey(*kindPixels[kind]))
                return nullptr;
            const auto found = std::find(distinct.begin(), distinct.end(), *kindPixels[kind]);
            pixelsOf[kind] = static_cast<std::uint16_t>(found - distinct.begin());
            if (found == distinct.end())
                distinct.push_back(*kindPixels[kind]);
        }
        if (!onPath)
            mazeBlocks = distinct.size();
    }
    if (mazeBlocks + distinct.size() >= NoBlock)
        return nullptr;

    // Two sets of coded blocks. A maze's are libjpeg's own, whatever its build: the coefficients of
    // the blocks of mazes read back from a picture of them, 16 blocks across (white where none is
    // left). A key's are all the blocks' by libjpeg's C rule (FloatDct), the same everywhere.
    constexpr std::int32_t sampleAcross = 16;
    const auto sampleDown = [](std::size_t count) {
        return static_cast<std::int32_t>(2 * ((count + 2 * sampleAcross - 1) / (2 * sampleAcross)));
    };
    const auto samplePicture = [&](std::size_t count) {
        Raster sample(sampleAcross * BlockSize, sampleDown(count) * BlockSize);
        for (std::size_t i = 0; i < count; ++i) {
            const auto bx = static_cast<std::int32_t>(i % sampleAcross),
                       by = static_cast<std::int32_t>(i / sampleAcross);
            for (std::int32_t row = 0; row < BlockSize; ++row)
                std::memcpy(sample.Row(by * BlockSize + row) + bx * BlockSize * 3,
                            distinct[i].data() + row * BlockSize * 3, BlockSize * 3);
        }
        return sample;
    };
    const Bytes mazeSample = EncodeJpeg(samplePicture(mazeBlocks), MazeJpegQuality);
    const Bytes keySample = EncodeGreyJpeg(samplePicture(distinct.size()), MazeJpegQuality);
    const jpeg_stream::Coefficients libjpegs =
        jpeg_stream::ReadCoefficients(mazeSample, sampleAcross, sampleDown(mazeBlocks));
    const std::optional<jpeg_stream::StreamHeader> mazeSampleHeader = jpeg_stream::ParseHeader(mazeSample);
    const std::optional<jpeg_stream::StreamHeader> keySampleHeader = jpeg_stream::ParseHeader(keySample);
    const auto sameTables = [&](const std::optional<jpeg_stream::StreamHeader>& other) {
        return other && other->Dc == header->Dc && other->Ac == header->Ac &&
               other->DcTable == header->DcTable && other->AcTable == header->AcTable &&
               other->LumaQuantiser == header->LumaQuantiser;
    };
    if (!libjpegs.Shaped || !libjpegs.ChromaFlat || !sameTables(mazeSampleHeader) ||
        !sameTables(keySampleHeader))
        return nullptr;
    std::vector<std::int16_t> coefficients(
        libjpegs.Luma.begin(), libjpegs.Luma.begin() + static_cast<std::ptrdiff_t>(64 * mazeBlocks));
    const float_dct::Quantiser quantiser(header->LumaQuantiser);
    for (const BlockPixels& pixels : distinct) {
        float_dct::Samples samples;
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = pixels[3 * i];
        const float_dct::Coefficients block = quantiser.Transform(samples);
        coefficients.insert(coefficients.end(), block.begin(), block.end());
    }
    std::optional<jpeg_stream::BlockCoder> coder = jpeg_stream::MakeCoder(coefficients, *header);
    if (!coder)
        return nullptr;
    tables->Coder = std::move(*coder);
    tables->MazeKinds.assign(kindPixels.size(), NoBlock);
    tables->KeyKinds.assign(kindPixels.size(), NoBlock);
    for (std::size_t kind = 0; kind < kindPixels.size(); ++kind)
        if (pixelsOf[kind] != NoBlock) {
            if (pixelsOf[kind] < mazeBlocks)
                tables->MazeKinds[kind] = pixelsOf[kind];
            tables->KeyKinds[kind] = static_cast<std::uint16_t>(mazeBlocks + pixelsOf[kind]);
        }

    // The self-check: the two samples, whose blocks are every kind, the reference maze and its
    // answer key, written the fast way, must be the bytes they were made from.
    const auto sampleAgain = [&](const Bytes& sample, const jpeg_stream::StreamHeader& sampleHeader,
                                 std::size_t count, std::size_t first) {
        const std::optional<Bytes> again =
            jpeg_stream::WriteStream(tables->Coder, std::span(sample).first(sampleHeader.Size), sampleAcross,
                                     sampleDown(count), sample.size(), [&](std::int32_t bx, std::int32_t by) {
                                         const auto i = static_cast<std::size_t>(by * sampleAcross + bx);
                                         return static_cast<std::uint16_t>(first + (i < count ? i : 0));
                                     });
        return again && *again == sample;
    };
    if (!sampleAgain(mazeSample, *mazeSampleHeader, mazeBlocks, 0) ||
        !sampleAgain(keySample, *keySampleHeader, distinct.size(), mazeBlocks))
        return nullptr;
    tables->SizeHint = expectedMaze.size() + expectedMaze.size() / 4;
    tables->PrecodeMcus();
    const std::optional<Bytes> mazeAgain = tables->Write(maze, {});
    if (!mazeAgain || *mazeAgain != expectedMaze)
        return nullptr;
    // The reference key: at every place the coded block made of the pixels drawn there. (Each
    // different block is coded once, so the same block means the same pixels.)
    std::vector<std::uint16_t> codedAnswerBlock;
    for (const BlockPixels& pixels : answerBlocks->Different) {
        const auto found = std::find(distinct.begin(), distinct.end(), pixels);
        if (found == distinct.end())
            return nullptr;
        codedAnswerBlock.push_back(static_cast<std::uint16_t>(mazeBlocks + (found - distinct.begin())));
    }
    const std::optional<std::vector<std::uint8_t>> answerStates = tables->CellStates(maze, solution);
    if (!answerStates)
        return nullptr;
    for (std::int32_t by = 0; by < down; ++by)
        for (std::int32_t bx = 0; bx < across; ++bx)
            if (tables->KindAt(*answerStates, tables->KeyKinds, static_cast<std::size_t>(by) * across + bx) !=
                codedAnswerBlock[answerBlocks->At[static_cast<std::size_t>(by) * across + bx]])
                return nullptr;
    const std::optional<Bytes> answer = tables->Write(maze, solution);
    if (!answer)
        return nullptr;
    tables->SizeHint = std::max(tables->SizeHint, answer->size() + answer->size() / 4);
    return tables;
}

MazeJpegCoder::MazeJpegCoder(MazeShape shape, const LabelFont& font, SelfCheck selfCheck)
    : FShape(shape), FFont(&font) {
    if (!FastShape(shape))
        return;
    if (!LearnsElsewhere(shape)) {
        FTables = Learn(shape, font, selfCheck);
        return;
    }
    if (const std::unique_ptr<Tables> learnt = Learn(LearningShape, font, selfCheck))
        FTables = learnt->MovedTo(shape);
}

std::uint64_t MazeJpegCoder::SetupPixels(MazeShape shape) {
    const MazeShape learnt = LearnsElsewhere(shape) ? LearningShape : shape;
    return 2 * static_cast<std::uint64_t>(learnt.PictureWidth()) * learnt.PictureHeight();
}

MazeJpegCoder::MazeJpegCoder(MazeJpegCoder&&) noexcept = default;
MazeJpegCoder& MazeJpegCoder::operator=(MazeJpegCoder&&) noexcept = default;
MazeJpegCoder::~MazeJpegCoder() = default;

std::vector<std::uint8_t> MazeJpegCoder::Encode(ConstMazeGrid grid, const std::vector<MazeCell>& path,
                                                Raster& picture) const {
    if (FTables && grid.MazeCells != nullptr && grid.MazeWidth == FShape.Width &&
        grid.MazeHeight == FShape.Height)
        if (std::optional<Bytes> jpeg = FTables->Write(grid, path))
            return std::move(*jpeg);
    DrawSolution(picture, path);
    return path.empty() ? EncodeJpeg(picture, MazeJpegQuality) : EncodeGreyJpeg(picture, MazeJpegQuality);
}

void MazeJpegCoder::Encode(ConstMazeGrid grid, const std::vector<MazeCell>& path, ByteSink& sink) const {
    if (FTables && grid.MazeCells != nullptr && grid.MazeWidth == FShape.Width &&
        grid.MazeHeight == FShape.Height)
        if (FTables->Write(grid, path, &sink))
            return;
    MazeBands picture(grid, *FFont, path);
    if (path.empty())
        EncodeJpeg(picture, MazeJpegQuality, sink);
    else
        EncodeGreyJpeg(picture, MazeJpegQuality, sink);
}

std::vector<std::uint8_t> MazeJpegCoder::Encode(ConstMazeGrid grid, const std::vector<MazeCell>& path) const {
    if (FTables && grid.MazeCells != nullptr && grid.MazeWidth == FShape.Width &&
        grid.MazeHeight == FShape.Height)
        if (std::optional<Bytes> jpeg = FTables->Write(grid, path))
            return std::move(*jpeg);
    Raster picture;
    DrawMazePicture(picture, grid, *FFont, path);
    return path.empty() ? EncodeJpeg(picture, MazeJpegQuality) : EncodeGreyJpeg(picture, MazeJpegQuality);
}

} // namespace tessarin
