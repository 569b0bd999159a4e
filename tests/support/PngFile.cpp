// SPDX-License-Identifier: MIT
#include "PngFile.h"

#include <csetjmp>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <png.h>

namespace tessarin::test {

namespace {

// PNG files are read through libpng and reduced to one grey byte a pixel. DecodePngFile owns the
// file, the libpng structs and the row buffer; ReadRows fills them inside the setjmp region and
// returns false when libpng jumps back. The structs are then destroyed on either outcome, and only
// a complete read goes on to the grey conversion.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's steps inside the setjmp region, with no C++ object that needs a destructor there.
bool ReadRows(png_structp png, png_infop info, std::FILE* file, DecodedPng& decoded,
              std::vector<std::uint8_t>& rows, int& channels) {
    // libpng's default error handler jumps here, so setjmp must come before the first call that
    // can fail.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    decoded.Width = static_cast<int>(png_get_image_width(png, info));
    decoded.Height = static_cast<int>(png_get_image_height(png, info));
    // Depth and colour type are taken before the transformations below, so they describe the file
    // and not the expanded rows.
    decoded.BitDepth = png_get_bit_depth(png, info);
    decoded.ColourType = png_get_color_type(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) != 0) {
        decoded.HasPhys = true;
        decoded.PixelsPerMetreX = x;
        decoded.PixelsPerMetreY = y;
        decoded.PhysUnit = unit;
    }
    // Palette entries become RGB, grey below 8 bits becomes 8, and a tRNS chunk becomes an alpha
    // channel. With 16-bit samples cut to 8, every sample is one byte.
    png_set_expand(png);
    png_set_strip_16(png);
    // Channel count and row size must be read after this call, which brings `info` in line with
    // the transformations.
    png_read_update_info(png, info);
    channels = png_get_channels(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    rows.resize(rowBytes * static_cast<std::size_t>(decoded.Height));
    std::vector<png_bytep> pointers(static_cast<std::size_t>(decoded.Height));
    for (int row = 0; row < decoded.Height; ++row)
        pointers[static_cast<std::size_t>(row)] = rows.data() + rowBytes * static_cast<std::size_t>(row);
    png_read_image(png, pointers.data());
    // Reading on to the end lets an error after the pixel data count as a failure too.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

DecodedPng DecodePngFile(const std::string& path) {
    DecodedPng decoded;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return decoded;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> rows;
    int channels = 0;
    const bool read = ReadRows(png, info, file.get(), decoded, rows, channels);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        ADD_FAILURE() << "libpng cannot read " << path;
        return decoded;
    }
    const std::size_t pixels = static_cast<std::size_t>(decoded.Width) * decoded.Height;
    decoded.Grey.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        // Rows are packed with one byte a sample, so pixel i starts at i times the channel count.
        const std::uint8_t* p = rows.data() + i * static_cast<std::size_t>(channels);
        double grey = channels >= 3 ? 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] : p[0];
        // Two channels are grey and alpha, four are RGB and alpha, with alpha last. Black at alpha
        // 128 over white gives 255 - 128 = 127.
        if (channels == 2 || channels == 4) {
            const double alpha = p[channels - 1] / 255.0;
            grey = grey * alpha + 255 * (1 - alpha);
        }
        // Adding 0.5 rounds to nearest: pure red has luma 76.245 and is stored as 76.
        decoded.Grey[i] = static_cast<std::uint8_t>(grey + 0.5);
    }
    return decoded;
}

} // namespace tessarin::test
