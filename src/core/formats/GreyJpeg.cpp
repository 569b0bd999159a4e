// SPDX-License-Identifier: MIT
// The scan as libjpeg lays it out for a 4:2:0 picture: MCUs of 16 x 16 pixels, row by row, each
// four luma blocks (left to right, top to bottom) and a Cb and a Cr block. Luma blocks reaching
// past the right or bottom edge repeat the picture's last column or row, as libjpeg pads its
// planes; blocks wholly past them, which only fill an MCU, have the DC of the block before and
// no AC. The chroma planes of a grey picture are 128 throughout, so their blocks are all zero.
#include "formats/GreyJpeg.h"

#include "Exceptions.h"
#include "formats/FloatDct.h"
#include "formats/JpegImage.h"
#include "formats/JpegStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

// libjpeg's message codes.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace tessarin {

namespace {

using jpeg_stream::Bytes;

// The blocks met last, by their samples, with their DC coefficient and their AC coefficients
// coded: a maze's picture holds few different blocks, so most blocks find theirs here.
class BlockCache {
public:
    struct Entry {
        float_dct::Samples Samples;
        int Dc = 0;
        jpeg_stream::CodedAc Ac;
        bool Used = false;
        bool Codable = false; // the stream's tables have codes for every coefficient
    };

    BlockCache(const float_dct::Quantiser& quantiser, const jpeg_stream::AnyBlockCoder& coder)
        : FQuantiser(quantiser), FCoder(coder) {}

    const Entry& Find(const float_dct::Samples& samples) {
        std::uint64_t hash = 0;
        for (std::size_t i = 0; i < samples.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, samples.data() + i, 8);
            hash = (hash ^ word) * 0x9e3779b97f4a7c15u;
        }
        Entry& entry = FEntries[hash >> 56]; // the top byte: one of 256
        if (!entry.Used || entry.Samples != samples) {
            const float_dct::Coefficients coefficients = FQuantiser.Transform(samples);
            entry.Samples = samples;
            entry.Dc = coefficients[0];
            entry.Codable = FCoder.CodeAc(coefficients, entry.Ac);
            entry.Used = true;
        }
        return entry;
    }

private:
    const float_dct::Quantiser& FQuantiser;
    const jpeg_stream::AnyBlockCoder& FCoder;
    std::array<Entry, 256> FEntries;
};

// The picture's luma samples (the red of each pixel), a row at a time, top to bottom.
class LumaRows {
public:
    explicit LumaRows(PictureRows& picture) : FPicture(picture) {}

    // Row y's samples into `out` (Width() of them). Raises std::invalid_argument at a pixel that
    // is not grey. Precondition: rows read in order.
    void Read(std::int32_t y, std::uint8_t* out) {
        if (FBand == nullptr || y >= FBandTop + FBandRows) {
            FBand = &FPicture.RowsFrom(y);
            FBandTop = y;
            FBandRows = std::min(FBand->Height(), FPicture.Height() - y);
        }
        const std::uint8_t* pixel = FBand->Row(y - FBandTop);
        const std::int32_t width = FPicture.Width();
        bool grey = true;
        for (std::int32_t x = 0; x < width; ++x, pixel += 3) {
            grey &= pixel[1] == pixel[0] && pixel[2] == pixel[0];
            out[x] = pixel[0];
        }
        if (!grey)
            throw std::invalid_argument("EncodeGreyJpeg: a pixel that is not grey");
    }

private:
    PictureRows& FPicture;
    const Raster* FBand = nullptr;
    std::int32_t FBandTop = 0, FBandRows = 0;
};

// libjpeg's header for the picture's size. JpegHeader needs 16 rows; a lower picture's comes from
// libjpeg's whole encoding of a white one, which costs little.
Bytes GreyHeader(std::int32_t width, std::int32_t height, int quality) {
    if (height >= 16)
        return JpegHeader(width, height, quality);
    Bytes whole = EncodeJpeg(Raster(width, height), quality);
    const std::optional<jpeg_stream::StreamHeader> header = jpeg_stream::ParseHeader(whole);
    if (!header)
        throw EJPEG(JERR_BAD_DCT_COEF);
    whole.resize(header->Size);
    return whole;
}

} // namespace

void EncodeGreyJpeg(PictureRows& picture, int quality, ByteSink& sink) {
    const std::int32_t width = picture.Width(), height = picture.Height();
    Bytes header = GreyHeader(width, height, quality);
    header.insert(header.end(), {0xff, 0xd9}); // read as a stream of its own
    const std::optional<jpeg_stream::StreamHeader> parsed = jpeg_stream::ParseHeader(header);
    header.resize(header.size() - 2);
    std::optional<jpeg_stream::AnyBlockCoder> coder;
    if (parsed)
        coder = jpeg_stream::AnyBlockCoder::Make(*parsed);
    // libjpeg's own header is always of the shape the coder knows.
    if (!parsed || parsed->Size != header.size() || !coder)
        throw EJPEG(JERR_BAD_DCT_COEF);
    const float_dct::Quantiser quantiser(parsed->LumaQuantiser);
    const auto cache = std::make_unique<BlockCache>(quantiser, *coder);

    const std::int32_t blocksAcross = (width + 7) / 8, blocksDown = (height + 7) / 8;
    const std::int32_t mcusAcross = (width + 15) / 16, mcusDown = (height + 15) / 16;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(16) * width); // one row of MCUs
    LumaRows luma(picture);
    Bytes output(header.size() + jpeg_stream::SinkChunk + jpeg_stream::AnyBlockCoder::McuBound);
    std::copy(header.begin(), header.end(), output.begin());
    jpeg_stream::ScanWriter writer(output, header.size());
    float_dct::Samples samples;
    for (std::int32_t my = 0; my < mcusDown; ++my) {
        for (std::int32_t r = 0; r < 16; ++r) {
            std::uint8_t* row = rows.data() + static_cast<std::size_t>(r) * width;
            if (16 * my + r < height)
                luma.Read(16 * my + r, row);
            else
                std::memcpy(row, row - width, static_cast<std::size_t>(width));
        }
        for (std::int32_t mx = 0; mx < mcusAcross; ++mx) {
            writer.Reserve(jpeg_stream::AnyBlockCoder::McuBound);
            for (int i = 0; i < 4; ++i) {
                const std::int32_t bx = 2 * mx + (i & 1), by = 2 * my + (i >> 1);
                if (bx >= blocksAcross || by >= blocksDown) {
                    coder->PutEdgeLuma(writer);
                    continue;
                }
                for (std::int32_t r = 0; r < 8; ++r) {
                    const std::uint8_t* row =
                        rows.data() + static_cast<std::size_t>(8 * (i >> 1) + r) * width;
                    for (std::int32_t c = 0; c < 8; ++c)
                        samples[static_cast<std::size_t>(8 * r + c)] = row[std::min(8 * bx + c, width - 1)];
                }
                const BlockCache::Entry& block = cache->Find(samples);
                if (!block.Codable || !coder->PutLuma(writer, block.Dc, block.Ac))
                    throw EJPEG(JERR_BAD_DCT_COEF);
            }
            coder->PutFlatChroma(writer);
        }
        if (writer.Written() >= jpeg_stream::SinkChunk)
            writer.Drain(sink);
    }
    writer.Reserve(8);
    const std::size_t size = writer.Finish();
    output.resize(size + 2);
    output[size] = 0xff;
    output[size + 1] = 0xd9;
    sink.Write(output);
}

std::vector<std::uint8_t> EncodeGreyJpeg(const Raster& picture, int quality) {
    RasterRows rows(picture);
    MemorySink sink;
    EncodeGreyJpeg(rows, quality, sink);
    return std::move(sink.Bytes);
}

} // namespace tessarin
