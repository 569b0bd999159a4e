#include "AnswerJpeg.h"

#include "Exceptions.h"
#include "Generate.h"
#include "JpegErrorManager.h"
#include "JpegImage.h"
#include "MazePicture.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

// jpeglib.h needs <cstdio> (FILE, size_t) before it.
#include <jpeglib.h>

namespace tessarin {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where DrawMaze and DrawSolution put cell (x, y): the 8 x 8 square with its top-left pixel at
// (8x, 8y + 12). The cells' columns are the JPEG blocks' columns; their rows are 4 pixels down from
// the blocks', so the upper four rows of block row k are the lower half of cell row k - 2 and its
// lower four rows the upper half of cell row k - 1.
constexpr std::int32_t BlockSize = 8;
constexpr std::int32_t GridTop = 12;
static_assert(GridTop % BlockSize == BlockSize / 2);
constexpr std::int32_t UpperCellRow = GridTop / BlockSize + 1; // block row k: cell row k - 2 above
constexpr std::int32_t LowerCellRow = GridTop / BlockSize;     // and k - 1 below

// A cell's part in the answer key. A path cell is grey whatever the grid says.
constexpr std::uint8_t Open = 0, Wall = 1, OnPath = 2;
constexpr int States = 3;
// The nine kinds of block at one place: the state of the upper half's cell * 3 + the lower one's.
// A half without a cell (outside the grid) counts as open: DrawMaze leaves both white.
constexpr int Kinds = States * States;

constexpr std::uint16_t NoBlock = 0xffff;

// A block's RGB pixels, row by row.
using BlockPixels = std::array<std::uint8_t, BlockSize * BlockSize * 3>;

// The coefficient order of the entropy-coded data: index k of the zigzag walk is natural[k].
constexpr std::array<std::uint8_t, 64> ZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  //
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, //
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, //
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, //
};

// ---- The header libjpeg wrote ----

struct HuffmanTable {
    std::array<std::uint8_t, 16> Counts{}; // codes of each length 1 to 16
    Bytes Symbols;
    bool Defined = false;
    friend bool operator==(const HuffmanTable&, const HuffmanTable&) = default;
};

// What the fast way needs to know of a stream, SOI up to the end of SOS: a baseline frame of
// three components, 2 x 2, 1 x 1, 1 x 1, one interleaved scan, no restart interval.
struct StreamHeader {
    std::size_t Size = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::array<std::uint8_t, 3> DcTable{}; // per component in scan order
    std::array<std::uint8_t, 3> AcTable{};
    std::array<HuffmanTable, 4> Dc;
    std::array<HuffmanTable, 4> Ac;
};

std::optional<StreamHeader> ParseHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8 || bytes[bytes.size() - 2] != 0xff ||
        bytes[bytes.size() - 1] != 0xd9)
        return std::nullopt;
    StreamHeader header;
    std::array<std::uint8_t, 3> componentIds{};
    bool frame = false;
    for (std::size_t at = 2;;) {
        if (at + 4 > bytes.size() || bytes[at] != 0xff)
            return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        const std::span<const std::uint8_t> body = bytes.subspan(at + 4, length - 2);
        switch (marker) {
        case 0xc4: // DHT: one or more tables
            for (std::size_t t = 0; t < body.size();) {
                if (t + 17 > body.size())
                    return std::nullopt;
                const int tableClass = body[t] >> 4;
                const int id = body[t] & 15;
                if (tableClass > 1 || id > 3)
                    return std::nullopt;
                HuffmanTable table;
                std::size_t symbols = 0;
                for (int i = 0; i < 16; ++i)
                    symbols += table.Counts[i] = body[t + 1 + i];
                if (symbols > 256 || t + 17 + symbols > body.size())
                    return std::nullopt;
                table.Symbols.assign(body.begin() + static_cast<std::ptrdiff_t>(t + 17),
                                     body.begin() + static_cast<std::ptrdiff_t>(t + 17 + symbols));
                table.Defined = true;
                (tableClass == 0 ? header.Dc : header.Ac)[id] = std::move(table);
                t += 17 + symbols;
            }
            break;
        case 0xc0: { // SOF0, baseline
            if (body.size() != 6 + 3 * 3 || body[0] != 8 || body[5] != 3)
                return std::nullopt;
            header.Height = body[1] << 8 | body[2];
            header.Width = body[3] << 8 | body[4];
            for (int c = 0; c < 3; ++c) {
                componentIds[c] = body[6 + 3 * c];
                if (body[7 + 3 * c] != (c == 0 ? 0x22 : 0x11))
                    return std::nullopt;
            }
            frame = true;
            break;
        }
        case 0xda: { // SOS: the header ends with it
            if (!frame || body.size() != 1 + 2 * 3 + 3 || body[0] != 3 || body[7] != 0 || body[8] != 63 ||
                body[9] != 0)
                return std::nullopt;
            for (int c = 0; c < 3; ++c) {
                if (body[1 + 2 * c] != componentIds[c])
                    return std::nullopt;
                header.DcTable[c] = body[2 + 2 * c] >> 4;
                header.AcTable[c] = body[2 + 2 * c] & 15;
                if (header.DcTable[c] > 3 || header.AcTable[c] > 3 || !header.Dc[header.DcTable[c]].Defined ||
                    !header.Ac[header.AcTable[c]].Defined)
                    return std::nullopt;
            }
            header.Size = at + 2 + length;
            return header;
        }
        case 0xdd: // DRI
            return std::nullopt;
        default:
            // Any other frame type; APPn, DQT and COM pass.
            if (marker >= 0xc1 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
                return std::nullopt;
            break;
        }
        at += 2 + length;
    }
}

struct Code {
    std::uint32_t Bits = 0;
    std::uint32_t Length = 0; // 0: no code
};
using CodeTable = std::array<Code, 256>;

// The code of every symbol, assigned in order of length as libjpeg assigns them.
std::optional<CodeTable> MakeCodes(const HuffmanTable& table) {
    CodeTable codes{};
    std::uint32_t code = 0;
    std::size_t next = 0;
    for (std::uint32_t length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.Counts[length - 1]; ++i) {
            codes[table.Symbols[next++]] = {code, length};
            ++code;
        }
        if (code >= (1u << length))
            return std::nullopt;
        code <<= 1;
    }
    return codes;
}

// ---- Coding ----

// A string of bits, whole 32-bit words first.
struct BitString {
    std::vector<std::uint32_t> Words;
    std::uint32_t Tail = 0;
    std::uint32_t TailLength = 0;

    // Precondition: length <= 32, bits < 2^length.
    void Put(std::uint32_t bits, std::uint32_t length) {
        std::uint64_t all = static_cast<std::uint64_t>(Tail) << length | bits;
        std::uint32_t count = TailLength + length;
        if (count >= 32) {
            count -= 32;
            Words.push_back(static_cast<std::uint32_t>(all >> count));
            all &= (std::uint64_t{1} << count) - 1;
        }
        Tail = static_cast<std::uint32_t>(all);
        TailLength = count;
    }
};

// A coefficient's category (bit count of its magnitude) and its extra bits: the value itself when
// positive, its ones' complement's low bits when negative.
struct Magnitude {
    std::uint32_t Category;
    std::uint32_t Extra;
};
Magnitude MagnitudeOf(int value) {
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    const auto category = static_cast<std::uint32_t>(std::bit_width(magnitude));
    const std::uint32_t extra =
        static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << category) - 1);
    return {category, extra};
}

// One kind of block, coded: its DC coefficient, and where its AC bits lie in the shared words.
struct CodedBlock {
    int Dc = 0;
    std::uint32_t FirstWord = 0;
    std::uint32_t Words = 0;
    std::uint32_t Tail = 0;
    std::uint32_t TailLength = 0;
    std::uint32_t Bits = 0; // AC bits in all
};

// The AC coefficients of one block (natural order) as the baseline coder writes them: runs of
// zeros before each nonzero one (ZRL for each 16), the end of block after the last. Nothing when
// the table lacks a symbol or a coefficient is out of range, where libjpeg would fail.
bool CodeAc(const JCOEF* natural, const CodeTable& ac, BitString& bits) {
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = natural[ZigzagToNatural[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16) {
            if (ac[0xf0].Length == 0)
                return false;
            bits.Put(ac[0xf0].Bits, ac[0xf0].Length);
        }
        const Magnitude m = MagnitudeOf(value);
        const Code code = ac[static_cast<std::size_t>(run << 4) | m.Category];
        if (m.Category > 10 || code.Length == 0)
            return false;
        bits.Put(code.Bits, code.Length);
        bits.Put(m.Extra, m.Category);
        run = 0;
    }
    if (run > 0) {
        if (ac[0x00].Length == 0)
            return false;
        bits.Put(ac[0x00].Bits, ac[0x00].Length);
    }
    return true;
}

// Everything the scan writer needs: the coded kinds of luma block, the DC differences' codes, and
// the chroma blocks, always flat.
struct BlockCoder {
    std::vector<CodedBlock> Blocks;
    std::vector<std::uint32_t> Words;
    std::vector<Code> DcCodes; // the code and extra bits of each difference, from -DcOffset on
    int DcOffset = 0;
    Code Cb, Cr;              // DC difference 0 and the end of block
    std::size_t McuBound = 0; // the most bytes one MCU can take, stuffing included
};

// Builds the coder for blocks of these coefficients (64 each, natural order). Nothing when one of
// them cannot be coded with these tables.
std::optional<BlockCoder> MakeCoder(std::span<const JCOEF> coefficients, const StreamHeader& header) {
    const std::optional<CodeTable> lumaDc = MakeCodes(header.Dc[header.DcTable[0]]);
    const std::optional<CodeTable> lumaAc = MakeCodes(header.Ac[header.AcTable[0]]);
    if (!lumaDc || !lumaAc)
        return std::nullopt;
    BlockCoder coder;
    int lowest = 0, highest = 0; // the first block's difference is from 0
    std::uint32_t mostBits = 0;
    for (std::size_t at = 0; at + 64 <= coefficients.size(); at += 64) {
        BitString bits;
        if (!CodeAc(coefficients.data() + at, *lumaAc, bits))
            return std::nullopt;
        CodedBlock block;
        block.Dc = coefficients[at];
        block.FirstWord = static_cast<std::uint32_t>(coder.Words.size());
        block.Words = static_cast<std::uint32_t>(bits.Words.size());
        block.Tail = bits.Tail;
        block.TailLength = bits.TailLength;
        block.Bits = 32 * block.Words + block.TailLength;
        coder.Words.insert(coder.Words.end(), bits.Words.begin(), bits.Words.end());
        lowest = std::min(lowest, block.Dc);
        highest = std::max(highest, block.Dc);
        mostBits = std::max(mostBits, block.Bits);
        coder.Blocks.push_back(block);
    }

    coder.DcOffset = highest - lowest;
    coder.DcCodes.resize(static_cast<std::size_t>(2 * coder.DcOffset + 1));
    std::uint32_t longestDc = 0;
    for (int difference = -coder.DcOffset; difference <= coder.DcOffset; ++difference) {
        const Magnitude m = MagnitudeOf(difference);
        const Code code = (*lumaDc)[m.Category];
        if (m.Category > 11 || code.Length == 0)
            return std::nullopt;
        coder.DcCodes[static_cast<std::size_t>(difference + coder.DcOffset)] = {
            code.Bits << m.Category | m.Extra, code.Length + m.Category};
        longestDc = std::max(longestDc, code.Length + m.Category);
    }

    const auto flat = [&](int component) -> std::optional<Code> {
        const std::optional<CodeTable> dc = MakeCodes(header.Dc[header.DcTable[component]]);
        const std::optional<CodeTable> ac = MakeCodes(header.Ac[header.AcTable[component]]);
        if (!dc || !ac || (*dc)[0].Length == 0 || (*ac)[0].Length == 0)
            return std::nullopt;
        return Code{(*dc)[0].Bits << (*ac)[0].Length | (*ac)[0].Bits, (*dc)[0].Length + (*ac)[0].Length};
    };
    const std::optional<Code> cb = flat(1), cr = flat(2);
    if (!cb || !cr)
        return std::nullopt;
    coder.Cb = *cb;
    coder.Cr = *cr;

    const std::size_t mcuBits = 4 * (longestDc + mostBits) + cb->Length + cr->Length;
    coder.McuBound = 2 * (mcuBits / 8 + 1) + 8;
    return coder;
}

// Writes the entropy-coded data, stuffing a 0 after every 0xFF byte.
class ScanWriter {
public:
    ScanWriter(Bytes& output, std::size_t used) : FOutput(output) { Point(used); }

    // Room for `bytes` more; at most this many may be written before the next call.
    void Reserve(std::size_t bytes) {
        if (static_cast<std::size_t>(FEnd - FNext) < bytes) {
            const auto used = static_cast<std::size_t>(FNext - FOutput.data());
            FOutput.resize(std::max(2 * FOutput.size(), used + bytes));
            Point(used);
        }
    }

    // Precondition: length <= 32, bits < 2^length.
    void Put(std::uint32_t bits, std::uint32_t length) {
        FBuffer = FBuffer << length | bits;
        FCount += length;
        if (FCount >= 32) {
            FCount -= 32;
            PutWord(static_cast<std::uint32_t>(FBuffer >> FCount));
        }
    }

    // Pads the last byte with ones, as libjpeg does, and returns the bytes written in all.
    std::size_t Finish() {
        if (FCount % 8 != 0) {
            const std::uint32_t pad = 8 - FCount % 8;
            Put((1u << pad) - 1, pad);
        }
        while (FCount >= 8) {
            FCount -= 8;
            PutByte(static_cast<std::uint8_t>(FBuffer >> FCount));
        }
        return static_cast<std::size_t>(FNext - FOutput.data());
    }

private:
    void Point(std::size_t used) {
        FNext = FOutput.data() + used;
        FEnd = FOutput.data() + FOutput.size();
    }
    void PutByte(std::uint8_t byte) {
        *FNext++ = byte;
        if (byte == 0xff)
            *FNext++ = 0;
    }
    void PutWord(std::uint32_t word) {
        // Whether one of the bytes is 0xFF: one of the complement's bytes is zero.
        const std::uint32_t inverse = ~word;
        if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) == 0) {
            FNext[0] = static_cast<std::uint8_t>(word >> 24);
            FNext[1] = static_cast<std::uint8_t>(word >> 16);
            FNext[2] = static_cast<std::uint8_t>(word >> 8);
            FNext[3] = static_cast<std::uint8_t>(word);
            FNext += 4;
        } else {
            PutByte(static_cast<std::uint8_t>(word >> 24));
            PutByte(static_cast<std::uint8_t>(word >> 16));
            PutByte(static_cast<std::uint8_t>(word >> 8));
            PutByte(static_cast<std::uint8_t>(word));
        }
    }

    Bytes& FOutput;
    std::uint8_t* FNext = nullptr;
    std::uint8_t* FEnd = nullptr;
    std::uint64_t FBuffer = 0; // the last FCount bits are still to be written
    std::uint32_t FCount = 0;  // below 32 between calls
};

// A whole stream: the header, the scan of blocksAcross x blocksDown luma blocks whose coded kinds
// blockAt(bx, by) gives (NoBlock: none fits), the end. Nothing when a block has no kind.
template <class BlockAt>
std::optional<Bytes> WriteStream(const BlockCoder& coder, std::span<const std::uint8_t> header,
                                 std::int32_t blocksAcross, std::int32_t blocksDown, std::size_t sizeHint,
                                 BlockAt blockAt) {
    Bytes output(std::max(sizeHint, header.size() + coder.McuBound + 2));
    std::copy(header.begin(), header.end(), output.begin());
    ScanWriter writer(output, header.size());
    int lastDc = 0;
    for (std::int32_t by = 0; by < blocksDown; by += 2) {
        for (std::int32_t bx = 0; bx < blocksAcross; bx += 2) {
            writer.Reserve(coder.McuBound);
            // The MCU's four luma blocks, then its Cb and Cr blocks.
            for (int i = 0; i < 4; ++i) {
                const std::uint16_t kind = blockAt(bx + (i & 1), by + (i >> 1));
                if (kind == NoBlock)
                    return std::nullopt;
                const CodedBlock& block = coder.Blocks[kind];
                const Code dc = coder.DcCodes[static_cast<std::size_t>(block.Dc - lastDc + coder.DcOffset)];
                lastDc = block.Dc;
                writer.Put(dc.Bits, dc.Length);
                const std::uint32_t* word = coder.Words.data() + block.FirstWord;
                for (std::uint32_t w = 0; w < block.Words; ++w)
                    writer.Put(word[w], 32);
                writer.Put(block.Tail, block.TailLength);
            }
            writer.Put(coder.Cb.Bits, coder.Cb.Length);
            writer.Put(coder.Cr.Bits, coder.Cr.Length);
        }
    }
    writer.Reserve(8); // at most 31 bits and the padding left, each byte perhaps stuffed
    const std::size_t size = writer.Finish();
    output.resize(size + 2);
    output[size] = 0xff;
    output[size + 1] = 0xd9;
    return output;
}

// ---- Reading libjpeg's coefficients back ----

struct Coefficients {
    std::vector<JCOEF> Luma; // 64 a block, natural order, blocks row by row
    bool ChromaFlat = true;  // every Cb and Cr coefficient zero
    bool Shaped = true;      // three components, luma blocksAcross x blocksDown
};

// Every libjpeg call of one reading. Between setjmp and the end of the function nothing here has a
// destructor, and the coefficients' storage is allocated before. Returns false after a libjpeg
// error, with its code in errors.MessageCode; the caller destroys the object on every path.
bool RunDecompressor(jpeg_decompress_struct& info, jpeg_errors::ErrorManager& errors, const Bytes& jpeg,
                     std::int32_t blocksAcross, std::int32_t blocksDown, Coefficients& out) {
    info.err = jpeg_errors::Install(errors);
    if (setjmp(errors.Escape))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* planes = jpeg_read_coefficients(&info);
    if (info.num_components != 3 ||
        info.comp_info[0].width_in_blocks != static_cast<JDIMENSION>(blocksAcross) ||
        info.comp_info[0].height_in_blocks != static_cast<JDIMENSION>(blocksDown)) {
        out.Shaped = false;
        return true;
    }
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
            JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                                 planes[c], row, 1, FALSE);
            for (JDIMENSION bx = 0; bx < component.width_in_blocks; ++bx) {
                const JCOEF* block = blocks[0][bx];
                if (c == 0)
                    std::copy(block, block + 64,
                              out.Luma.data() + (row * component.width_in_blocks + bx) * 64);
                else if (std::any_of(block, block + 64, [](JCOEF v) { return v != 0; }))
                    out.ChromaFlat = false;
            }
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

Coefficients ReadCoefficients(const Bytes& jpeg, std::int32_t blocksAcross, std::int32_t blocksDown) {
    Coefficients coefficients;
    coefficients.Luma.resize(static_cast<std::size_t>(blocksAcross) * blocksDown * 64);
    jpeg_decompress_struct info{};
    jpeg_errors::ErrorManager errors{};
    const bool read = RunDecompressor(info, errors, jpeg, blocksAcross, blocksDown, coefficients);
    jpeg_destroy_decompress(&info);
    if (!read)
        throw EJPEG(errors.MessageCode);
    return coefficients;
}

// ---- The pictures ----

// A grid of the preset with its own cells.
struct OwnGrid {
    explicit OwnGrid(const SizePreset& preset)
        : Cells(static_cast<std::size_t>(preset.Width) * preset.Height, OpenCell), Grid{preset.Width,
                                                                                        preset.Height,
                                                                                        Cells.data()} {}
    std::vector<std::uint8_t> Cells;
    MazeGrid Grid;
};

// The answer key drawn the plain way for cells of these states (W x H, row-major).
void DrawStates(Raster& picture, const SizePreset& preset, const LabelFont& font,
                const std::vector<std::uint8_t>& states) {
    OwnGrid grid(preset);
    std::vector<MazeCell> path;
    for (std::int32_t y = 0; y < preset.Height; ++y)
        for (std::int32_t x = 0; x < preset.Width; ++x) {
            const std::uint8_t state = states[static_cast<std::size_t>(y) * preset.Width + x];
            grid.Grid.At(x, y) = state == Wall ? WallCell : OpenCell;
            if (state == OnPath)
                path.push_back({x, y});
        }
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, grid.Grid, font);
    DrawSolution(picture, path);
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

} // namespace

struct AnswerEncoder::Tables {
    SizePreset Preset{};
    std::int32_t Blocks = 0; // blocks across and down: Side / 8
    Bytes Header;
    BlockCoder Coder;
    // Per block, row by row: the first of its nine kinds in Kinds: 0 for the blocks that show only
    // cells, a place of its own for each block under a label.
    std::vector<std::uint16_t> FirstKind;
    // Per kind: the coded block, or NoBlock.
    std::vector<std::uint16_t> Kinds;
    std::size_t SizeHint = 0;

    // The answer key, or nothing when a cell lies outside the grid or a block has no coded kind.
    std::optional<Bytes> Write(const MazeGrid& grid, const std::vector<MazeCell>& path) const;
};

std::optional<Bytes> AnswerEncoder::Tables::Write(const MazeGrid& grid,
                                                  const std::vector<MazeCell>& path) const {
    // Block-sized states, Blocks + 1 rows of Blocks: cell (x, y) at row y + 2, column x, and open
    // all round. Block (bx, by) has its upper half's state at row by, its lower half's at by + 1.
    const std::int32_t w = grid.MazeWidth, h = grid.MazeHeight;
    std::vector<std::uint8_t> states(static_cast<std::size_t>(Blocks + 1) * Blocks, Open);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* cells = grid.MazeCells + static_cast<std::size_t>(y) * w;
        std::uint8_t* row = states.data() + static_cast<std::size_t>(y + UpperCellRow) * Blocks;
        for (std::int32_t x = 0; x < w; ++x)
            row[x] = cells[x] == WallCell ? Wall : Open;
    }
    for (const MazeCell cell : path) {
        if (cell.X < 0 || cell.Y < 0 || cell.X >= w || cell.Y >= h)
            return std::nullopt;
        states[static_cast<std::size_t>(cell.Y + UpperCellRow) * Blocks + cell.X] = OnPath;
    }
    return WriteStream(Coder, Header, Blocks, Blocks, SizeHint, [&](std::int32_t bx, std::int32_t by) {
        const std::size_t at = static_cast<std::size_t>(by) * Blocks + bx;
        return Kinds[FirstKind[at] + States * states[at] + states[at + Blocks]];
    });
}

AnswerEncoder::AnswerEncoder(const SizePreset& preset, const LabelFont& font, SelfCheck selfCheck) {
    auto tables = std::make_unique<Tables>();
    tables->Preset = preset;
    const std::int32_t blocks = preset.Side / BlockSize;
    tables->Blocks = blocks;
    const std::int32_t w = preset.Width, h = preset.Height;
    if (preset.Side % 16 != 0 || w != blocks - 1 || h != blocks - 3)
        return; // not the geometry the fast way knows

    // The reference answer key: a maze of the preset, marked and encoded the plain way.
    OwnGrid maze(preset);
    MazeRandom random(1);
    MakeMaze(maze.Grid, random);
    const std::vector<MazeCell> solution = SolveMaze(maze.Grid);
    Raster picture;
    SetImageSize(picture, preset.Side, preset.Side);
    DrawMaze(picture, maze.Grid, font);
    DrawSolution(picture, solution);
    Bytes expected = EncodeJpeg(picture, MazeJpegQuality);
    const std::optional<StreamHeader> header = ParseHeader(expected);
    if (!header || header->Width != preset.Side || header->Height != preset.Side)
        return;
    tables->Header.assign(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(header->Size));
    if (selfCheck == SelfCheck::Fail)
        expected[(header->Size + expected.size()) / 2] ^= 0x10;

    // The blocks under a label: those not white in a picture of open cells.
    std::vector<std::uint8_t> states(static_cast<std::size_t>(w) * h, Open);
    DrawStates(picture, preset, font, states);
    struct LabelBlock {
        std::int32_t X, Y;
        bool Upper, Lower; // whether a cell lies on its upper half, on its lower half
    };
    std::vector<LabelBlock> labelBlocks;
    std::vector<bool> underLabel(static_cast<std::size_t>(blocks) * blocks, false);
    tables->FirstKind.assign(underLabel.size(), 0);
    int mostCells = 0;
    for (std::int32_t by = 0; by < blocks; ++by)
        for (std::int32_t bx = 0; bx < blocks; ++bx) {
            if (AllWhite(PixelsOf(picture, bx, by)))
                continue;
            const std::size_t at = static_cast<std::size_t>(by) * blocks + bx;
            underLabel[at] = true;
            tables->FirstKind[at] = static_cast<std::uint16_t>(Kinds * (labelBlocks.size() + 1));
            const LabelBlock block{bx, by, bx < w && by - UpperCellRow >= 0 && by - UpperCellRow < h,
                                   bx < w && by - LowerCellRow >= 0 && by - LowerCellRow < h};
            labelBlocks.push_back(block);
            mostCells = std::max(mostCells, int{block.Upper} + int{block.Lower});
        }
    if (Kinds * (labelBlocks.size() + 1) >= NoBlock)
        return;

    // The nine kinds of plain block, side by side in one row of blocks, each with its two cells
    // and its neighbours above and below clear of the labels.
    std::vector<std::int32_t> plainColumns;
    std::int32_t plainRow = blocks / 2;
    for (std::int32_t by = blocks / 2; by < blocks && plainColumns.size() < Kinds; ++by) {
        plainColumns.clear();
        plainRow = by;
        if (by - UpperCellRow < 0 || by - LowerCellRow >= h)
            continue;
        for (std::int32_t bx = 0; bx < w && plainColumns.size() < Kinds; ++bx)
            if (!underLabel[static_cast<std::size_t>(by - 1) * blocks + bx] &&
                !underLabel[static_cast<std::size_t>(by) * blocks + bx] &&
                !underLabel[static_cast<std::size_t>(by + 1) * blocks + bx])
                plainColumns.push_back(bx);
    }
    if (plainColumns.size() < Kinds)
        return;

    // Every kind of block drawn the plain way: 3^n pictures where a block under a label has at
    // most n cells on it, the cells' states counting up, a block's upper and lower cell rows as
    // different digits. Where a kind turns up twice it must look the same.
    std::vector<std::optional<BlockPixels>> kindPixels(Kinds * (labelBlocks.size() + 1));
    bool consistent = true;
    const auto record = [&](std::size_t kind, const BlockPixels& pixels) {
        if (!kindPixels[kind])
            kindPixels[kind] = pixels;
        else if (*kindPixels[kind] != pixels)
            consistent = false;
    };
    const int pictures = mostCells == 2 ? Kinds : mostCells == 1 ? States : 1;
    for (int p = 0; p < pictures; ++p) {
        const auto stateOf = [&](std::int32_t cellRow) {
            return static_cast<std::uint8_t>(pictures == Kinds && cellRow % 2 == 1 ? p / States : p % States);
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
        if (p == 0)
            for (int kind = 0; kind < Kinds; ++kind) {
                const std::int32_t x = plainColumns[kind];
                states[static_cast<std::size_t>(plainRow - UpperCellRow) * w + x] =
                    static_cast<std::uint8_t>(kind / States);
                states[static_cast<std::size_t>(plainRow - LowerCellRow) * w + x] =
                    static_cast<std::uint8_t>(kind % States);
            }
        DrawStates(picture, preset, font, states);
        if (p == 0)
            for (int kind = 0; kind < Kinds; ++kind)
                record(static_cast<std::size_t>(kind), PixelsOf(picture, plainColumns[kind], plainRow));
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
    if (!consistent)
        return;

    // The different blocks once each, white first, in a picture of their own, 16 blocks across.
    BlockPixels white;
    white.fill(255);
    std::vector<BlockPixels> distinct{white};
    tables->Kinds.assign(kindPixels.size(), NoBlock);
    for (std::size_t kind = 0; kind < kindPixels.size(); ++kind) {
        if (!kindPixels[kind])
            continue;
        if (!Grey(*kindPixels[kind]))
            return;
        const auto found = std::find(distinct.begin(), distinct.end(), *kindPixels[kind]);
        tables->Kinds[kind] = static_cast<std::uint16_t>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(*kindPixels[kind]);
    }
    constexpr std::int32_t sampleAcross = 16;
    const auto sampleDown =
        static_cast<std::int32_t>(2 * ((distinct.size() + 2 * sampleAcross - 1) / (2 * sampleAcross)));
    Raster sample(sampleAcross * BlockSize, sampleDown * BlockSize);
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const auto bx = static_cast<std::int32_t>(i % sampleAcross),
                   by = static_cast<std::int32_t>(i / sampleAcross);
        for (std::int32_t row = 0; row < BlockSize; ++row)
            std::memcpy(sample.Row(by * BlockSize + row) + bx * BlockSize * 3,
                        distinct[i].data() + row * BlockSize * 3, BlockSize * 3);
    }
    const Bytes sampleJpeg = EncodeJpeg(sample, MazeJpegQuality);
    const Coefficients coefficients = ReadCoefficients(sampleJpeg, sampleAcross, sampleDown);
    const std::optional<StreamHeader> sampleHeader = ParseHeader(sampleJpeg);
    if (!coefficients.Shaped || !coefficients.ChromaFlat || !sampleHeader || sampleHeader->Dc != header->Dc ||
        sampleHeader->Ac != header->Ac || sampleHeader->DcTable != header->DcTable ||
        sampleHeader->AcTable != header->AcTable)
        return;
    std::optional<BlockCoder> coder =
        MakeCoder(std::span(coefficients.Luma).first(distinct.size() * 64), *header);
    if (!coder)
        return;
    tables->Coder = std::move(*coder);

    // The self-check: the sample picture, whose blocks are every kind, and the reference answer
    // key, written the fast way, must be libjpeg's bytes.
    const std::optional<Bytes> sampleAgain =
        WriteStream(tables->Coder, std::span(sampleJpeg).first(sampleHeader->Size), sampleAcross, sampleDown,
                    sampleJpeg.size(), [&](std::int32_t bx, std::int32_t by) {
                        const auto i = static_cast<std::size_t>(by * sampleAcross + bx);
                        return static_cast<std::uint16_t>(i < distinct.size() ? i : 0);
                    });
    if (!sampleAgain || *sampleAgain != sampleJpeg)
        return;
    tables->SizeHint = expected.size() + expected.size() / 4;
    const std::optional<Bytes> answer = tables->Write(maze.Grid, solution);
    if (!answer || *answer != expected)
        return;
    FTables = std::move(tables);
}

AnswerEncoder::AnswerEncoder(AnswerEncoder&&) noexcept = default;
AnswerEncoder& AnswerEncoder::operator=(AnswerEncoder&&) noexcept = default;
AnswerEncoder::~AnswerEncoder() = default;

std::vector<std::uint8_t> AnswerEncoder::Encode(const MazeGrid& grid, const std::vector<MazeCell>& path,
                                                Raster& picture) const {
    if (FTables && grid.MazeCells != nullptr && grid.MazeWidth == FTables->Preset.Width &&
        grid.MazeHeight == FTables->Preset.Height)
        if (std::optional<Bytes> answer = FTables->Write(grid, path))
            return std::move(*answer);
    DrawSolution(picture, path);
    return EncodeJpeg(picture, MazeJpegQuality);
}

} // namespace tessarin
