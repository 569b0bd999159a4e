// SPDX-License-Identifier: MIT
#include "formats/JpegStream.h"

#include "Exceptions.h"
#include "formats/JpegErrorManager.h"

#include <bit>
#include <cstdio>
#include <type_traits>

// jpeglib.h needs <cstdio> (FILE, size_t) before it.
#include <jpeglib.h>

namespace tessarin::jpeg_stream {

// Reads a JPEG's headers and codes blocks of coefficients with the Huffman tables found there, so
// that scan data can be assembled without running libjpeg's encoder. ParseHeader yields the
// tables; MakeCoder then codes a known set of blocks in advance, while AnyBlockCoder::Make
// prepares a coder that takes blocks as they come. Both go through MakeCodes, MagnitudeOf and the
// CodeAc template. ReadCoefficients goes the other way and has libjpeg undo the entropy coding of
// a whole file. An unusable stream or table gives nullopt or false, a libjpeg error raises EJPEG.
static_assert(std::is_same_v<JCOEF, std::int16_t>);

// Walks the marker segments from SOI to SOS and accepts one shape: baseline, 8 bits, three
// components, 4:2:0, one interleaved scan, no DRI segment. The loop has no end condition of its
// own: a segment is at least 4 bytes long, so it reaches SOS or runs out of bytes and returns.
// Entropy-coded data is not looked at, apart from the EOI demanded as the last two bytes.
std::optional<StreamHeader> ParseHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xff || bytes[1] != 0xd8 || bytes[bytes.size() - 2] != 0xff ||
        bytes[bytes.size() - 1] != 0xd9)
        return std::nullopt;
    StreamHeader header;
    std::array<std::uint8_t, 3> componentIds{};
    std::array<std::array<std::uint16_t, 64>, 4> quantisers{};
    std::array<bool, 4> quantiserDefined{};
    bool frame = false;
    for (std::size_t at = 2;;) {
        if (at + 4 > bytes.size() || bytes[at] != 0xff)
            return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        // The length counts its own two bytes but not the marker. Below 2, the subtraction for the
        // body would wrap round.
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        const std::span<const std::uint8_t> body = bytes.subspan(at + 4, length - 2);
        switch (marker) {
        case 0xc4: // DHT: one or more tables
            for (std::size_t t = 0; t < body.size();) {
                // A table is one byte of class and id, 16 counts, then the symbols: 17 bytes
                // before the first symbol.
                if (t + 17 > body.size())
                    return std::nullopt;
                const int tableClass = body[t] >> 4;
                const int id = body[t] & 15;
                if (tableClass > 1 || id > 3)
                    return std::nullopt;
                HuffmanTable table;
                std::size_t symbols = 0;
                // The sum of the counts is the number of symbols that follow. MakeCodes relies on
                // this when it steps through Symbols without a bound of its own.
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
        case 0xdb: // DQT: one or more tables of 8-bit values, in zigzag order
            for (std::size_t t = 0; t < body.size(); t += 65) {
                if (t + 65 > body.size() || body[t] >> 4 != 0 || (body[t] & 15) > 3)
                    return std::nullopt;
                const int id = body[t] & 15;
                // The file lists the values in zigzag order; they are stored in natural order, the
                // order libjpeg gives its coefficients in.
                for (int k = 0; k < 64; ++k)
                    quantisers[id][ZigzagToNatural[k]] = body[t + 1 + k];
                quantiserDefined[id] = true;
            }
            break;
        case 0xc0: { // SOF0, baseline
            // Six bytes of precision, height, width and component count, then three for each
            // component: id, sampling factors, quantiser id.
            if (body.size() != 6 + 3 * 3 || body[0] != 8 || body[5] != 3)
                return std::nullopt;
            // Big-endian: the bytes 0x01 0x2c give 300.
            header.Height = body[1] << 8 | body[2];
            header.Width = body[3] << 8 | body[4];
            // 0x22 is two by two luma blocks to an MCU and 0x11 one chroma block, which is 4:2:0.
            // MakeCoder's bound of four luma blocks to an MCU rests on this.
            for (int c = 0; c < 3; ++c) {
                componentIds[c] = body[6 + 3 * c];
                if (body[7 + 3 * c] != (c == 0 ? 0x22 : 0x11) || body[8 + 3 * c] > 3)
                    return std::nullopt;
            }
            // The luma table, defined before the frame as libjpeg writes it.
            if (!quantiserDefined[body[8]])
                return std::nullopt;
            header.LumaQuantiser = quantisers[body[8]];
            frame = true;
            break;
        }
        case 0xda: { // SOS: the header ends with it
            // The last three bytes must be 0, 63 and 0: the full band of coefficients with no
            // successive approximation, as a baseline scan has them.
            if (!frame || body.size() != 1 + 2 * 3 + 3 || body[0] != 3 || body[7] != 0 || body[8] != 63 ||
                body[9] != 0)
                return std::nullopt;
            // The scan must name the components in the frame's order, so index 0 is luma, 1 Cb and
            // 2 Cr in the table choices too. The tables chosen must already be defined.
            for (int c = 0; c < 3; ++c) {
                if (body[1 + 2 * c] != componentIds[c])
                    return std::nullopt;
                header.DcTable[c] = body[2 + 2 * c] >> 4;
                header.AcTable[c] = body[2 + 2 * c] & 15;
                if (header.DcTable[c] > 3 || header.AcTable[c] > 3 || !header.Dc[header.DcTable[c]].Defined ||
                    !header.Ac[header.AcTable[c]].Defined)
                    return std::nullopt;
            }
            // Offset of the first entropy-coded byte, just past the SOS segment.
            header.Size = at + 2 + length;
            return header;
        }
        // With a restart interval the DC prediction would start again from 0 at each restart
        // marker, and differences here run on from block to block.
        case 0xdd: // DRI
            return std::nullopt;
        default:
            // Any other frame type; APPn and COM pass.
            if (marker >= 0xc1 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
                return std::nullopt;
            break;
        }
        at += 2 + length;
    }
}

// Assigns canonical codes: consecutive numbers within a length, doubled on going one bit longer.
// Counts of 0, 1, 5 for lengths 1 to 3 give 00, then 010 to 110. A symbol without a code keeps
// Length 0, which the callers test for.
std::optional<CodeTable> MakeCodes(const HuffmanTable& table) {
    CodeTable codes{};
    std::uint32_t code = 0;
    std::size_t next = 0;
    for (std::uint32_t length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.Counts[length - 1]; ++i) {
            codes[table.Symbols[next++]] = {code, length};
            ++code;
        }
        // `code` is now the next free number. At 2^length the codes have used up this length, the
        // all-ones code included, which JPEG keeps unused; above it they do not fit.
        if (code >= (1u << length))
            return std::nullopt;
        code <<= 1;
    }
    return codes;
}

namespace {

// A string of bits, whole 32-bit words first.
struct BitString {
    std::vector<std::uint32_t> Words;
    std::uint32_t Tail = 0;
    // Stays below 32 between calls, so Put never holds more than 63 bits in its 64-bit working
    // value.
    std::uint32_t TailLength = 0;

    // Precondition: length <= 32, bits < 2^length.
    void Put(std::uint32_t bits, std::uint32_t length) {
        std::uint64_t all = static_cast<std::uint64_t>(Tail) << length | bits;
        std::uint32_t count = TailLength + length;
        // With 30 bits waiting and 5 added, count goes from 35 to 3: the upper 32 bits become a
        // word and the low 3 stay as the tail.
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
// 5 gives category 3 and extra bits 101; -5 gives category 3 and the low bits of -6, 010. 0 gives
// category 0 and no extra bits.
Magnitude MagnitudeOf(int value) {
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    const auto category = static_cast<std::uint32_t>(std::bit_width(magnitude));
    const std::uint32_t extra =
        static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << category) - 1);
    return {category, extra};
}

// The AC coefficients of one block (natural order) as the baseline coder writes them: runs of
// zeros before each nonzero one (ZRL for each 16), the end of block after the last. Nothing when
// the table lacks a symbol or a coefficient is out of range, where libjpeg would fail.
template <class Bits> bool CodeAc(const JCOEF* natural, const CodeTable& ac, Bits& bits) {
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = natural[ZigzagToNatural[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        // Done on meeting a nonzero coefficient, so zeros at the end of the block cost no ZRL.
        // After 20 zeros a 3 is coded as one ZRL, then symbol 0x42 (run 4, category 2) and the
        // extra bits 11.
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
    // When coefficient 63 is nonzero the block is full and gets no end of block.
    if (run > 0) {
        if (ac[0x00].Length == 0)
            return false;
        bits.Put(ac[0x00].Bits, ac[0x00].Length);
    }
    return true;
}

} // namespace

// Builds the coder for blocks of these coefficients (64 each, natural order). Nothing when one of
// them cannot be coded with these tables.
std::optional<BlockCoder> MakeCoder(std::span<const std::int16_t> coefficients, const StreamHeader& header) {
    // The luma AC bits do not depend on a block's neighbours, so they are coded once here. The DC
    // code depends on the block before, so the codes for all possible differences go into a table
    // instead.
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
        // AC bits alone; the DC code comes on top in the MCU bound.
        block.Bits = 32 * block.Words + block.TailLength;
        coder.Words.insert(coder.Words.end(), bits.Words.begin(), bits.Words.end());
        lowest = std::min(lowest, block.Dc);
        highest = std::max(highest, block.Dc);
        mostBits = std::max(mostBits, block.Bits);
        coder.Blocks.push_back(block);
    }

    // The difference between two of the blocks, or between one and the initial 0, lies within plus
    // or minus this. DC values 40 and -24 give 64, hence 129 entries, with difference d at index d
    // + 64.
    coder.DcOffset = highest - lowest;
    coder.DcCodes.resize(static_cast<std::size_t>(2 * coder.DcOffset + 1));
    std::uint32_t longestDc = 0;
    for (int difference = -coder.DcOffset; difference <= coder.DcOffset; ++difference) {
        const Magnitude m = MagnitudeOf(difference);
        const Code code = (*lumaDc)[m.Category];
        if (m.Category > 11 || code.Length == 0)
            return std::nullopt;
        // Code and extra bits joined as one string: at most 16 + 11 bits, which fits 32.
        coder.DcCodes[static_cast<std::size_t>(difference + coder.DcOffset)] = {
            code.Bits << m.Category | m.Extra, code.Length + m.Category};
        longestDc = std::max(longestDc, code.Length + m.Category);
    }

    // A flat chroma block is a DC difference of 0 (category 0, no extra bits) followed at once by
    // end of block, so it is one fixed string of at most 32 bits. It holds as long as the
    // component's DC stays the same throughout the scan.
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
    // An upper bound in bytes for one MCU. Doubling leaves room for the zero byte that JPEG puts
    // after a 0xff in the scan. 448 bits give 2 * 57 + 8 = 122.
    coder.McuBound = 2 * (mcuBits / 8 + 1) + 8;
    return coder;
}

// Requires symbol 0 in all six tables, as the fixed strings for edge luma and flat chroma are
// built from it. Other symbols may be absent: CodeAc and PutLuma find that out when a block needs
// one.
std::optional<AnyBlockCoder> AnyBlockCoder::Make(const StreamHeader& header) {
    const std::optional<CodeTable> dc = MakeCodes(header.Dc[header.DcTable[0]]);
    const std::optional<CodeTable> ac = MakeCodes(header.Ac[header.AcTable[0]]);
    const std::optional<CodeTable> cbDc = MakeCodes(header.Dc[header.DcTable[1]]);
    const std::optional<CodeTable> cbAc = MakeCodes(header.Ac[header.AcTable[1]]);
    const std::optional<CodeTable> crDc = MakeCodes(header.Dc[header.DcTable[2]]);
    const std::optional<CodeTable> crAc = MakeCodes(header.Ac[header.AcTable[2]]);
    if (!dc || !ac || !cbDc || !cbAc || !crDc || !crAc || (*dc)[0].Length == 0 || (*ac)[0].Length == 0 ||
        (*cbDc)[0].Length == 0 || (*cbAc)[0].Length == 0 || (*crDc)[0].Length == 0 || (*crAc)[0].Length == 0)
        return std::nullopt;
    AnyBlockCoder coder;
    coder.FDc = *dc;
    coder.FAc = *ac;
    coder.FEdge = {(*dc)[0].Bits << (*ac)[0].Length | (*ac)[0].Bits, (*dc)[0].Length + (*ac)[0].Length};
    coder.FFlatChroma = {(*cbDc)[0].Bits << (*cbAc)[0].Length | (*cbAc)[0].Bits,
                         (*cbDc)[0].Length + (*cbAc)[0].Length};
    coder.FFlatChromaCr = {(*crDc)[0].Bits << (*crAc)[0].Length | (*crAc)[0].Bits,
                           (*crDc)[0].Length + (*crAc)[0].Length};
    return coder;
}

// Clears `ac` first, so one object can be reused from block to block. After false its contents are
// incomplete and not to be written.
bool AnyBlockCoder::CodeAc(std::span<const std::int16_t, 64> block, CodedAc& ac) const {
    ac = CodedAc{};
    return jpeg_stream::CodeAc(block.data(), FAc, ac);
}

// Codes the DC as the difference from the previous luma block, so calls must follow the order of
// the blocks in the scan. The AC part comes ready from CodeAc and can be put again under another
// DC.
bool AnyBlockCoder::PutLuma(ScanWriter& writer, int dc, const CodedAc& ac) {
    const Magnitude m = MagnitudeOf(dc - FLastDc);
    FLastDc = dc;
    const Code code = FDc[m.Category];
    if (m.Category > 11 || code.Length == 0)
        return false;
    writer.Put(code.Bits << m.Category | m.Extra, code.Length + m.Category);
    for (std::uint32_t w = 0; w < ac.Count; ++w)
        writer.Put(ac.Words[w], 32);
    writer.Put(ac.Tail, ac.TailLength);
    return true;
}

// A luma block with the DC of the one before and no AC: difference 0, then end of block. FLastDc
// therefore stays right without being touched.
void AnyBlockCoder::PutEdgeLuma(ScanWriter& writer) const {
    writer.Put(FEdge.Bits, FEdge.Length);
}

// Cb before Cr, the order ParseHeader has checked in the scan header.
void AnyBlockCoder::PutFlatChroma(ScanWriter& writer) const {
    writer.Put(FFlatChroma.Bits, FFlatChroma.Length);
    writer.Put(FFlatChromaCr.Bits, FFlatChromaCr.Length);
}

namespace {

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
    // Gives the quantised coefficients as stored in the file, with no inverse DCT.
    jvirt_barray_ptr* planes = jpeg_read_coefficients(&info);
    // out.Luma was sized by the caller for exactly this many blocks, so a different shape must not
    // reach the copy below. It is reported through Shaped rather than as an error, and the
    // caller's destroy releases the unfinished decompressor.
    if (info.num_components != 3 ||
        info.comp_info[0].width_in_blocks != static_cast<JDIMENSION>(blocksAcross) ||
        info.comp_info[0].height_in_blocks != static_cast<JDIMENSION>(blocksDown)) {
        out.Shaped = false;
        return true;
    }
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
            // The arrays are virtual and may be partly swapped out, so a row is asked for before
            // it is read; FALSE says it will not be modified.
            JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                                 planes[c], row, 1, FALSE);
            // width_in_blocks leaves out the blocks that merely pad the last MCU: a picture 20
            // pixels wide has 3 luma blocks here, though the scan codes 4.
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

} // namespace

Coefficients ReadCoefficients(const Bytes& jpeg, std::int32_t blocksAcross, std::int32_t blocksDown) {
    Coefficients coefficients;
    // Sized before libjpeg is entered, since an exception from the allocation must not arise
    // inside the setjmp region. The cast makes the product a size_t one, beyond the range of 32
    // bits.
    coefficients.Luma.resize(static_cast<std::size_t>(blocksAcross) * blocksDown * 64);
    jpeg_decompress_struct info{};
    jpeg_errors::ErrorManager errors{};
    const bool read = RunDecompressor(info, errors, jpeg, blocksAcross, blocksDown, coefficients);
    // Runs before the throw, so libjpeg's memory is released after a failure as well.
    jpeg_destroy_decompress(&info);
    if (!read)
        throw EJPEG(errors.MessageCode);
    return coefficients;
}

} // namespace tessarin::jpeg_stream
