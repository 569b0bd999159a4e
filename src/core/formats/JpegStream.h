// SPDX-License-Identifier: MIT
// The JPEG stream as libjpeg writes a maze: the header read back from libjpeg's bytes, the
// baseline Huffman coding of blocks whose coefficients are known, the bit writer of the
// entropy-coded data, and libjpeg's coefficients read back from a stream. Nothing here knows what
// the blocks show; MazeJpegCoder decides which block goes where.
#pragma once

#include "files/ByteSink.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace tessarin::jpeg_stream {

using Bytes = std::vector<std::uint8_t>;

// The coefficient order of the entropy-coded data: index k of the zigzag walk is natural[k].
constexpr std::array<std::uint8_t, 64> ZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  //
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, //
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, //
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, //
};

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
    std::array<std::uint16_t, 64> LumaQuantiser{}; // the luma component's table, natural order
};

// The header of a stream libjpeg wrote, or nothing when it is not of the one shape the coder knows.
std::optional<StreamHeader> ParseHeader(std::span<const std::uint8_t> bytes);

struct Code {
    std::uint32_t Bits = 0;
    std::uint32_t Length = 0; // 0: no code
};
using CodeTable = std::array<Code, 256>;

// The code of every symbol, assigned in order of length as libjpeg assigns them.
std::optional<CodeTable> MakeCodes(const HuffmanTable& table);

// One kind of block, coded: its DC coefficient, and where its AC bits lie in the shared words.
struct CodedBlock {
    int Dc = 0;
    std::uint32_t FirstWord = 0;
    std::uint32_t Words = 0;
    std::uint32_t Tail = 0;
    std::uint32_t TailLength = 0;
    std::uint32_t Bits = 0; // AC bits in all
};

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

// Builds the coder for blocks of these coefficients (64 each, natural order, as libjpeg's JCOEF).
// Nothing when one of them cannot be coded with the stream's tables.
std::optional<BlockCoder> MakeCoder(std::span<const std::int16_t> coefficients, const StreamHeader& header);

// A whole MCU coded ahead (its four luma blocks after a given DC, then the flat chroma blocks),
// for each of the 8 places in a byte where it may start (the bits already waiting: 0 to 7): the
// bits that fill the waiting byte (Head, 8 - waiting of them, none when nothing waits), then whole
// bytes with their stuffing (Size of them from First in Bytes), then the bits left for the next
// byte; and the DC of its last luma block.
struct PrecodedMcu {
    struct Placed {
        std::uint32_t First = 0;
        std::uint16_t Size = 0;
        std::uint8_t Head = 0;
        std::uint8_t Tail = 0;
        std::uint8_t TailLength = 0;
    };
    const std::uint8_t* Bytes = nullptr;
    std::array<Placed, 8> At{};
    int LastDc = 0;
};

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

    // The whole bytes written so far.
    std::size_t Written() const { return static_cast<std::size_t>(FNext - FOutput.data()); }

    // Precondition: length <= 32, bits < 2^length.
    void Put(std::uint32_t bits, std::uint32_t length) {
        FBuffer = FBuffer << length | bits;
        FCount += length;
        if (FCount >= 32) {
            FCount -= 32;
            PutWord(static_cast<std::uint32_t>(FBuffer >> FCount));
        }
    }

    // An MCU coded ahead: the waiting whole bytes, then the MCU's bytes for the bits still waiting.
    void Put(const PrecodedMcu& mcu) {
        while (FCount >= 8) {
            FCount -= 8;
            PutByte(static_cast<std::uint8_t>(FBuffer >> FCount));
        }
        const PrecodedMcu::Placed& placed = mcu.At[FCount];
        if (FCount != 0)
            PutByte(
                static_cast<std::uint8_t>((FBuffer & ((1u << FCount) - 1)) << (8 - FCount) | placed.Head));
        std::memcpy(FNext, mcu.Bytes + placed.First, placed.Size);
        FNext += placed.Size;
        FBuffer = placed.Tail;
        FCount = placed.TailLength;
    }

    // Hands the whole bytes written so far on to `sink` and starts the output again from its
    // beginning; the bits of a byte not yet whole stay.
    void Drain(ByteSink& sink) {
        sink.Write(std::span<const std::uint8_t>(FOutput.data(), FNext));
        Point(0);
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

// A luma block's AC coefficients coded, to be put after its DC: whole 32-bit words, then the
// rest. 63 coefficients take at most 63 x 26 bits.
struct CodedAc {
    std::array<std::uint32_t, 52> Words{};
    std::uint32_t Count = 0;
    std::uint32_t Tail = 0;
    std::uint32_t TailLength = 0;

    // Precondition: length <= 32, bits < 2^length.
    void Put(std::uint32_t bits, std::uint32_t length) {
        const std::uint64_t all = static_cast<std::uint64_t>(Tail) << length | bits;
        TailLength += length;
        if (TailLength >= 32) {
            TailLength -= 32;
            Words[Count++] = static_cast<std::uint32_t>(all >> TailLength);
        }
        Tail = static_cast<std::uint32_t>(all & ((std::uint64_t{1} << TailLength) - 1));
    }
};

// Codes luma blocks of any coefficients one after another, as libjpeg's baseline coder does
// (the DC as a difference from the block before), and flat chroma blocks: for pictures whose
// blocks are not known beforehand. One coder per stream.
class AnyBlockCoder {
public:
    // The most bytes one MCU (four luma blocks and two chroma ones) can take, stuffing included.
    static constexpr std::size_t McuBound = 4096;

    // Nothing when the stream's tables cannot code a flat block.
    static std::optional<AnyBlockCoder> Make(const StreamHeader& header);

    // A block's AC coefficients (natural order) into `ac`, which is cleared first. False where
    // libjpeg would fail: a coefficient the tables have no code for.
    bool CodeAc(std::span<const std::int16_t, 64> block, CodedAc& ac) const;
    // The next luma block: its DC, then its coded AC coefficients. False when the DC's difference
    // from the block before has no code.
    bool PutLuma(ScanWriter& writer, int dc, const CodedAc& ac);
    // A block libjpeg adds past the picture's right or bottom edge to fill an MCU: the DC of the
    // luma block before it, every AC coefficient zero.
    void PutEdgeLuma(ScanWriter& writer) const;
    // A Cb and a Cr block, every coefficient zero.
    void PutFlatChroma(ScanWriter& writer) const;

private:
    CodeTable FDc{}, FAc{};
    Code FEdge; // DC difference 0 and the end of block
    Code FFlatChroma, FFlatChromaCr;
    int FLastDc = 0;
};

// A block with no coded kind.
inline constexpr std::uint16_t NoBlock = 0xffff;

// Bytes a stream written into a sink gathers before it hands them on.
inline constexpr std::size_t SinkChunk = 1 << 18;

// A whole stream: the header, the scan of blocksAcross x blocksDown luma blocks whose coded kinds
// blockAt(bx, by) gives (NoBlock: none fits), the end. Nothing when a block has no kind. With a
// sink, the bytes go there as they are made, a row of MCUs at a time once SinkChunk have gathered,
// and the stream returned is empty; a block without a kind then leaves the sink with part of the
// stream, so the caller must know beforehand that every block has one. mcuAt(bx, by, lastDc) may
// give the MCU whose top-left block is (bx, by), coded after a block of DC lastDc, as a whole
// (the same bits its blocks one by one would give), or null to have it coded block by block.
template <class BlockAt, class McuAt>
std::optional<Bytes> WriteStream(const BlockCoder& coder, std::span<const std::uint8_t> header,
                                 std::int32_t blocksAcross, std::int32_t blocksDown, std::size_t sizeHint,
                                 BlockAt blockAt, McuAt mcuAt, ByteSink* sink = nullptr) {
    if (sink != nullptr)
        sizeHint =
            std::min(sizeHint, SinkChunk + static_cast<std::size_t>(blocksAcross) / 2 * coder.McuBound);
    Bytes output(std::max(sizeHint, header.size() + coder.McuBound + 2));
    std::copy(header.begin(), header.end(), output.begin());
    ScanWriter writer(output, header.size());
    int lastDc = 0;
    for (std::int32_t by = 0; by < blocksDown; by += 2) {
        for (std::int32_t bx = 0; bx < blocksAcross; bx += 2) {
            writer.Reserve(coder.McuBound);
            if (const PrecodedMcu* mcu = mcuAt(bx, by, lastDc)) {
                writer.Put(*mcu);
                lastDc = mcu->LastDc;
                continue;
            }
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
        if (sink != nullptr && writer.Written() >= SinkChunk)
            writer.Drain(*sink);
    }
    writer.Reserve(8); // at most 31 bits and the padding left, each byte perhaps stuffed
    const std::size_t size = writer.Finish();
    output.resize(size + 2);
    output[size] = 0xff;
    output[size + 1] = 0xd9;
    if (sink == nullptr)
        return output;
    sink->Write(output);
    return Bytes{};
}

// The same, every MCU coded block by block.
template <class BlockAt>
std::optional<Bytes> WriteStream(const BlockCoder& coder, std::span<const std::uint8_t> header,
                                 std::int32_t blocksAcross, std::int32_t blocksDown, std::size_t sizeHint,
                                 BlockAt blockAt, ByteSink* sink = nullptr) {
    return WriteStream(
        coder, header, blocksAcross, blocksDown, sizeHint, blockAt,
        [](std::int32_t, std::int32_t, int) -> const PrecodedMcu* { return nullptr; }, sink);
}

struct Coefficients {
    std::vector<std::int16_t> Luma; // 64 a block, natural order, blocks row by row
    bool ChromaFlat = true;         // every Cb and Cr coefficient zero
    bool Shaped = true;             // three components, luma blocksAcross x blocksDown
};

// The coefficients of a stream libjpeg wrote of blocksAcross x blocksDown luma blocks. Raises EJPEG
// when libjpeg cannot read it.
Coefficients ReadCoefficients(const Bytes& jpeg, std::int32_t blocksAcross, std::int32_t blocksDown);

} // namespace tessarin::jpeg_stream
