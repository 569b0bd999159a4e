// SPDX-License-Identifier: MIT
// libpng reports failures by a long jump: its calls live in one function with no C++ object that
// needs a destructor inside the setjmp region, and the failure is raised once it has unwound.
#include "formats/ShapePictures.h"

#include "Exceptions.h"
#include "files/Utf8Path.h"
#include "formats/PageFaces.h"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <png.h>
#include <vector>

namespace tessarin {

namespace {

// Handed to libpng as both its read pointer and its error pointer, so the callbacks share it. At
// is the next unread byte and never passes the end of Bytes. Width and Height stay 0 until
// DecodePng has read the header.
struct ReadContext {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
    std::string Message;
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
};

// libpng expects exactly `length` bytes or an error, so a short remainder is never handed over in
// part. Comparing with what is left, rather than adding to At, cannot overflow, since At is at
// most the size.
extern "C" void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
    if (context->Bytes.size() - context->At < length)
        png_error(png, "the file ends before the picture does");
    std::memcpy(data, context->Bytes.data() + context->At, length);
    context->At += length;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// DecodePng. The first message is the one kept.
extern "C" void OnReadError(png_structp png, png_const_charp message) {
    auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
    if (context->Message.empty())
        context->Message = message;
    png_longjmp(png, 1);
}

extern "C" void OnReadWarning(png_structp, png_const_charp) {}

// Everything libpng does, in one function: the picture as 8-bit RGBA rows in `pixels`. False when
// libpng failed or the picture is too large (`context` says which).
bool DecodePng(ReadContext& context, std::vector<std::uint8_t>& pixels, std::vector<png_bytep>& rows) {
    // Both vectors belong to the caller, so a jump out of libpng skips no destructor of theirs.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnReadError, OnReadWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when first passed; a later libpng error comes back here with 1, and both
    // structs are freed.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &context, ReadBytes);
    png_set_user_limits(png, MostShapeSide, MostShapeSide);
    png_read_info(png, info);
    context.Width = png_get_image_width(png, info);
    context.Height = png_get_image_height(png, info);
    // Whatever the file's colour type, these end in four bytes a pixel: palette and low-bit grey
    // are expanded, transparency becomes alpha, 16 bits become 8, grey becomes RGB, and a picture
    // without alpha gets an opaque one. The stride below and the loop in DecodeShapePng rely on
    // it.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(context.Width) * 4;
    // A picture of MostShapePixels takes 4096 * 4096 * 4 bytes, 64 MiB. The row pointers point
    // into this buffer, so it must not be resized after they are set.
    pixels.resize(stride * context.Height);
    rows.resize(context.Height);
    for (png_uint_32 y = 0; y < context.Height; ++y)
        rows[y] = pixels.data() + stride * y;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel fails too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

ShapePicture DecodeShapePng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw Exception(Phrase{N_("not a PNG picture"), {}});
    // The size the header claims (its first chunk, IHDR, from byte 8), checked before libpng
    // reads a byte of the picture.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        // Four bytes, most significant first, widened before shifting so that neither the shift
        // nor the product below overflows: 00 00 20 00 gives 8192. Width lies at byte 16 and
        // height at 20, after the signature, the chunk's length and its type.
        const auto word = [&bytes](std::size_t at) {
            return std::uint64_t{bytes[at]} << 24 | std::uint64_t{bytes[at + 1]} << 16 |
                   std::uint64_t{bytes[at + 2]} << 8 | std::uint64_t{bytes[at + 3]};
        };
        const std::uint64_t width = word(16), height = word(20);
        // Both limits are needed: 8192 x 2048 is exactly MostShapePixels and passes, while 8192 x
        // 2049 has allowed sides but too many pixels.
        if (width > MostShapeSide || height > MostShapeSide ||
            width * height > static_cast<std::uint64_t>(MostShapePixels))
            throw Exception(
                Phrase{N_("the picture claims {1} x {2} pixels; a shape picture may have at most {3} "
                          "pixels a side and {4} in all"),
                       {std::to_string(width), std::to_string(height), std::to_string(MostShapeSide),
                        std::to_string(MostShapePixels)}});
    }
    ReadContext context;
    context.Bytes = bytes;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (!DecodePng(context, pixels, rows))
        throw Exception(Phrase{N_("the PNG picture is damaged or cut short: {1}"), {context.Message}});
    ShapePicture picture;
    picture.Width = static_cast<std::int32_t>(context.Width);
    picture.Height = static_cast<std::int32_t>(context.Height);
    picture.Dark.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height));
    for (std::size_t i = 0; i < picture.Dark.size(); ++i) {
        const std::uint8_t* p = pixels.data() + 4 * i;
        // Luminance (Rec. 601, in thousandths of a level) over white, below half of white.
        const std::int64_t luminance = 299 * p[0] + 587 * p[1] + 114 * p[2];
        const std::int64_t alpha = p[3];
        // Both sides are scaled by 255 * 1000 to stay in whole numbers. Opaque grey 127 gives 2 *
        // 127000 * 255 = 64770000, below 65025000, so dark; 128 gives 65280000, so light. Black at
        // alpha 127 also gives 65280000 and counts light.
        picture.Dark[i] = 2 * (luminance * alpha + 255000 * (255 - alpha)) < 255LL * 255 * 1000;
    }
    return picture;
}

ShapePicture ReadShapePng(const std::string& path) {
    std::ifstream file(Utf8Path(path), std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (file) {
        // No more than a picture within the limits could take, so a huge file is not read whole.
        constexpr std::size_t MostBytes = 256u << 20;
        std::vector<char> chunk(1 << 16);
        while (file && bytes.size() <= MostBytes) {
            // The last read usually comes up short and sets the fail bit along with eof; gcount
            // still tells how many bytes arrived.
            file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + file.gcount());
        }
    }
    // Only reaching the end counts as success: a file that did not open, a read error and a file
    // left at the size limit all arrive here without eof. An empty file passes and is refused by
    // DecodeShapePng.
    if (!file.eof())
        throw Exception(Phrase{N_("cannot read the shape picture {1}"), {path}});
    try {
        return DecodeShapePng(bytes);
    } catch (const Exception& error) {
        throw Exception(Phrase{N_("the shape picture {1}: {2}"), {path, error.Message()}});
    }
}

ShapePicture TextShape(const std::string& text) {
    PageFaces faces(PageFaces::Weight::Bold);
    constexpr double Size = 192;
    // The text's extents first, on a scratch surface, then the text itself with a margin.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_size(cr, Size);
    double left = 0, top = 0, right = 0, bottom = 0, pen = 0;
    bool any = false;
    const std::vector<PageFaces::Run> runs = faces.Runs(text);
    for (const PageFaces::Run& run : runs) {
        cairo_set_font_face(cr, run.Face);
        cairo_text_extents_t extents{};
        cairo_text_extents(cr, run.Text.c_str(), &extents);
        // A run without ink, such as spaces, moves the pen but does not widen the box.
        if (extents.width > 0 && extents.height > 0) {
            const double x0 = pen + extents.x_bearing, y0 = extents.y_bearing;
            left = any ? std::min(left, x0) : x0;
            right = any ? std::max(right, x0 + extents.width) : x0 + extents.width;
            top = any ? std::min(top, y0) : y0;
            bottom = any ? std::max(bottom, y0 + extents.height) : y0 + extents.height;
            any = true;
        }
        pen += extents.x_advance;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    if (!any)
        throw Exception(Phrase{N_("the shape's text shows nothing"), {}});
    constexpr int Margin = 2;
    // With left 10.3 and right 150.8 the width is ceil(140.5) + 4 = 145.
    const int width = static_cast<int>(std::ceil(right - left)) + 2 * Margin;
    const int height = static_cast<int>(std::ceil(bottom - top)) + 2 * Margin;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cr = cairo_create(surface);
    cairo_set_font_size(cr, Size);
    // Puts the ink's top-left corner at (Margin, Margin). Each cairo_show_text then leaves the
    // current point at the run's advance, as `pen` did while measuring.
    cairo_move_to(cr, Margin - left, Margin - top);
    for (const PageFaces::Run& run : runs) {
        cairo_set_font_face(cr, run.Face);
        cairo_show_text(cr, run.Text.c_str());
    }
    cairo_surface_flush(surface);
    // A cairo context keeps its first error, so this one check covers creating the surface as well
    // as drawing. It must come before the context is destroyed.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    ShapePicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Dark.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // cairo may pad its rows, so the source is indexed by stride and Dark by width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height && drawn; ++y)
        for (int x = 0; x < width; ++x)
            picture.Dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)] = data[y * stride + x] >= 128;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!drawn)
        throw EOutOfMemory();
    return picture;
}

ShapeChoice ShapeNamed(const std::string& value) {
    ShapeChoice shape;
    // A built-in name wins over a file of the same name. Exactly one of BuiltIn and Picture is set
    // on return, which ShapeMask relies on when it dereferences Picture.
    shape.BuiltIn = BuiltInShapeNamed(value);
    if (!shape.BuiltIn)
        shape.Picture = std::make_shared<const ShapePicture>(ReadShapePng(value));
    return shape;
}

CellMask ShapeMask(const CellGrid& grid, const ShapeChoice& shape) {
    CellMask mask = shape.BuiltIn ? MaskInsideOutline(grid, ShapeOutline(*shape.BuiltIn))
                                  : MaskOnPicture(grid, *shape.Picture);
    // Counted before the parts are joined, so cells added as bridges do not help a shape reach
    // two.
    if (MaskedCount(mask) < 2)
        throw Exception(Phrase{N_("the shape holds {1} of the grid's cells; a maze needs at least two"),
                               {std::to_string(MaskedCount(mask))}});
    JoinParts(grid, mask);
    return mask;
}

} // namespace tessarin
