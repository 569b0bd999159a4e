// SPDX-License-Identifier: MIT
// libpng reports failures by a long jump; the calls live in one function with no C++ object that
// needs a destructor inside the setjmp region, and an exception from the sink is caught in the
// write callback, kept, and raised again once libpng has unwound. The jump itself is made only
// after the handler has been left: a jump out of a handler never ends it, and the exception it
// holds would stay "being handled" (and allocated) for the rest of the thread's life.
#include "formats/PngImage.h"

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <png.h>
#include <string>
#include <zlib.h>

namespace tessarin {

namespace {

struct WriteContext {
    ByteSink* Sink = nullptr;
    std::exception_ptr Failure;
    std::string Message;
};

extern "C" void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
    bool written = false;
    try {
        context->Sink->Write({data, length});
        written = true;
    } catch (...) {
        context->Failure = std::current_exception();
    }
    if (!written)
        png_error(png, "write failed");
}

extern "C" void FlushBytes(png_structp) {}

extern "C" void OnError(png_structp png, png_const_charp message) {
    auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
    if (context->Message.empty())
        context->Message = message;
    png_longjmp(png, 1);
}

extern "C" void OnWarning(png_structp, png_const_charp) {}

// The bit depth that holds every grey level present (levels[v] set for each level v).
int SmallestGreyDepth(const std::array<bool, 256>& levels) {
    for (const int depth : {1, 2, 4}) {
        const int step = 255 / ((1 << depth) - 1);
        bool holds = true;
        for (int v = 0; v < 256 && holds; ++v)
            holds = !levels[static_cast<std::size_t>(v)] || v % step == 0;
        if (holds)
            return depth;
    }
    return 8;
}

// One row of the picture as the PNG stores it: grey levels packed at `depth` bits, most
// significant first, or the RGB bytes as they are.
void PackRow(const std::uint8_t* rgb, std::int32_t width, int depth, bool colour, std::uint8_t* out) {
    if (colour) {
        std::memcpy(out, rgb, static_cast<std::size_t>(width) * 3);
        return;
    }
    if (depth == 8) {
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = rgb[3 * x];
        return;
    }
    const int step = 255 / ((1 << depth) - 1);
    const int perByte = 8 / depth;
    for (std::int32_t x = 0; x < width; x += perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) {
            // Past the row's end the byte is padded with zero bits.
            const unsigned value = x + k < width ? rgb[3 * (x + k)] / step : 0;
            byte |= value << (8 - depth * (k + 1));
        }
        out[x / perByte] = static_cast<std::uint8_t>(byte);
    }
}

// Calls `each(row, same)` for the picture's rows top to bottom, a band at a time; `same` says the
// row is like the one above it (most rows of a maze: its rows come in runs of eight).
template <class Each> void ForEachRow(PictureRows& picture, std::vector<std::uint8_t>& above, Each each) {
    const auto stride = static_cast<std::size_t>(picture.Width()) * 3;
    above.resize(stride);
    for (std::int32_t top = 0; top < picture.Height();) {
        const Raster& band = picture.RowsFrom(top);
        const std::int32_t rows = std::min(band.Height(), picture.Height() - top);
        for (std::int32_t row = 0; row < rows; ++row) {
            const std::uint8_t* pixels = band.Row(row);
            const std::uint8_t* previous = row > 0 ? band.Row(row - 1) : above.data();
            each(pixels, top + row > 0 && std::memcmp(pixels, previous, stride) == 0);
        }
        if (rows > 0)
            std::memcpy(above.data(), band.Row(rows - 1), stride);
        top += rows;
    }
}

// The picture at `pixelsPerInch` instead of 96: every pixel of the larger picture takes the
// picture's pixel its middle falls in, so rows and columns repeat, a band at a time.
class ScaledRows final : public PictureRows {
public:
    ScaledRows(PictureRows& picture, int pixelsPerInch)
        : FPicture(picture), FPixelsPerInch(pixelsPerInch),
          FWidth(static_cast<std::int32_t>(SideAtResolution(picture.Width(), pixelsPerInch))),
          FHeight(static_cast<std::int32_t>(SideAtResolution(picture.Height(), pixelsPerInch))) {
        FColumns.resize(static_cast<std::size_t>(FWidth));
        for (std::int32_t x = 0; x < FWidth; ++x)
            FColumns[static_cast<std::size_t>(x)] = Source(x, picture.Width());
    }
    std::int32_t Width() const override { return FWidth; }
    std::int32_t Height() const override { return FHeight; }

    // One band of rows: those the picture's band in hand gives, at most a few megabytes of them.
    const Raster& RowsFrom(std::int32_t top) override {
        const std::int32_t first = Source(top, FPicture.Height());
        if (FSource == nullptr || first < FSourceTop || first >= FSourceTop + FSourceRows) {
            FSource = &FPicture.RowsFrom(first);
            FSourceTop = first;
            FSourceRows = std::max(1, std::min(FSource->Height(), FPicture.Height() - first));
        }
        const std::int32_t most = std::max<std::int32_t>(1, BandBytes / (3 * FWidth));
        std::int32_t rows = 0;
        while (top + rows < FHeight && rows < most &&
               Source(top + rows, FPicture.Height()) < FSourceTop + FSourceRows)
            ++rows;
        FBand.Resize(FWidth, std::max(rows, 1));
        for (std::int32_t y = 0; y < rows; ++y) {
            const std::uint8_t* in = FSource->Row(Source(top + y, FPicture.Height()) - FSourceTop);
            std::uint8_t* out = FBand.Row(y);
            for (std::int32_t x = 0; x < FWidth; ++x)
                std::memcpy(out + 3 * x, in + 3 * FColumns[static_cast<std::size_t>(x)], 3);
        }
        return FBand;
    }

private:
    // The picture's pixel the middle of pixel `at` of the larger picture falls in.
    std::int32_t Source(std::int32_t at, std::int32_t side) const {
        const std::int64_t source = ((2 * static_cast<std::int64_t>(at) + 1) * PngPixelsPerInch) /
                                    (2 * static_cast<std::int64_t>(FPixelsPerInch));
        return static_cast<std::int32_t>(std::min<std::int64_t>(source, side - 1));
    }

    PictureRows& FPicture;
    int FPixelsPerInch;
    std::int32_t FWidth, FHeight;
    std::vector<std::int32_t> FColumns;
    Raster FBand;
    const Raster* FSource = nullptr; // the picture's band in hand, from its row FSourceTop
    std::int32_t FSourceTop = 0, FSourceRows = 0;
    static constexpr std::int32_t BandBytes = 8 << 20;
};

// Everything libpng does, in one function. False when libpng failed; `context` says why.
bool WritePng(PictureRows& picture, int depth, bool colour, int pixelsPerInch, std::uint8_t* row,
              std::vector<std::uint8_t>& above, WriteContext& context) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &context, WriteBytes, FlushBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
                 static_cast<png_uint_32>(picture.Height()), depth,
                 colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto perMetre = static_cast<png_uint_32>(std::lround(pixelsPerInch / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    // Each row of blocks repeats eight times: "up" makes the repeats zeros, which deflate takes
    // almost for nothing, and one fixed filter spares libpng trying them all.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    // A row like the one above it is already packed. The rows come from the picture's own
    // RowsFrom, which raises nothing past the first band (MazeBands only draws).
    const std::int32_t width = picture.Width();
    ForEachRow(picture, above, [&](const std::uint8_t* pixels, bool same) {
        if (!same)
            PackRow(pixels, width, depth, colour, row);
        png_write_row(png, row);
    });
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::int64_t SideAtResolution(std::int64_t side, int pixelsPerInch) {
    return (side * pixelsPerInch + PngPixelsPerInch / 2) / PngPixelsPerInch;
}

void EncodePng(PictureRows& original, ByteSink& sink, int pixelsPerInch) {
    if (pixelsPerInch < FewestPixelsPerInch || pixelsPerInch > MostPixelsPerInch)
        throw Exception(Phrase{N_("a PNG is drawn for {1} to {2} pixels an inch, not {3}"),
                               {std::to_string(FewestPixelsPerInch), std::to_string(MostPixelsPerInch),
                                std::to_string(pixelsPerInch)}});
    std::optional<ScaledRows> scaled;
    if (pixelsPerInch != PngPixelsPerInch)
        scaled.emplace(original, pixelsPerInch);
    PictureRows& picture = scaled ? static_cast<PictureRows&>(*scaled) : original;
    // The levels present, and whether any pixel has colour: a first pass over the rows. A row
    // like the one above it adds nothing.
    std::array<bool, 256> levels{};
    bool colour = false;
    std::vector<std::uint8_t> above;
    ForEachRow(picture, above, [&](const std::uint8_t* p, bool same) {
        if (same)
            return;
        for (std::int32_t x = 0; x < picture.Width(); ++x, p += 3) {
            levels[p[0]] = true;
            colour = colour || p[0] != p[1] || p[0] != p[2];
        }
    });
    const int depth = colour ? 8 : SmallestGreyDepth(levels);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.Width()) * 3 + 1);

    WriteContext context;
    context.Sink = &sink;
    const bool written = WritePng(picture, depth, colour, pixelsPerInch, row.data(), above, context);
    if (context.Failure)
        std::rethrow_exception(context.Failure);
    if (!written) {
        if (context.Message.find("memory") != std::string::npos)
            throw EOutOfMemory();
        const std::string text = context.Message.empty() ? std::string("libpng failed") : context.Message;
        throw Exception("PNG エラー: " + text, {N_("PNG error: {1}"), {text}}, {});
    }
}

void EncodePng(const Raster& picture, ByteSink& sink) {
    RasterRows rows(picture);
    EncodePng(rows, sink);
}

std::vector<std::uint8_t> EncodePng(const Raster& picture) {
    MemorySink sink;
    EncodePng(picture, sink);
    return std::move(sink.Bytes);
}

} // namespace tessarin
