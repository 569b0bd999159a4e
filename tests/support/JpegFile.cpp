// SPDX-License-Identifier: MIT
#include "JpegFile.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

// jpeglib.h needs <cstdio> (FILE, size_t) before it.
#include <jpeglib.h>

namespace tessarin::test {

// Reads a JPEG back along two separate paths. ReadFileBytes supplies the bytes; ParseJpegSegments
// walks the markers by hand and keeps each payload as stored, while DecodeJpeg has libjpeg turn
// the same bytes into RGB pixels. ExpectWholeJpeg joins the file reading to the marker walk.
// Problems are recorded as gtest failures rather than thrown, so a caller still gets a result,
// perhaps empty or partial. The libjpeg half leaves a failed call by longjmp, which decides how
// its functions are divided and where objects with destructors may live.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

namespace {

bool IsRestartMarker(std::uint8_t marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Markers that stand alone, without a length field.
bool IsStandalone(std::uint8_t marker) {
    return marker == 0x01 || IsRestartMarker(marker);
}

} // namespace

// `pos` stands on the 0xFF of the next marker at the top of each pass. Every early return hands
// back the segments gathered so far, so a caller can still look at the part before the damage.
std::vector<JpegSegment> ParseJpegSegments(std::span<const std::uint8_t> bytes) {
    std::vector<JpegSegment> segments;
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        ADD_FAILURE() << "the stream does not begin with SOI (FF D8)";
        return segments;
    }
    segments.push_back({0xD8, {}});
    std::size_t pos = 2;
    for (;;) {
        if (pos + 2 > bytes.size()) {
            ADD_FAILURE() << "the stream ends at byte " << pos << " without EOI";
            return segments;
        }
        // FF 00 is a stuffed data byte, not a marker, so meeting one here means that the previous
        // segment's length led to the wrong place.
        if (bytes[pos] != 0xFF || bytes[pos + 1] == 0x00 || bytes[pos + 1] == 0xFF) {
            ADD_FAILURE() << "no marker at byte " << pos;
            return segments;
        }
        const std::uint8_t marker = bytes[pos + 1];
        pos += 2;
        if (marker == 0xD9) {
            segments.push_back({marker, {}});
            // Trailing bytes fail the test, yet the list returned is complete, EOI included.
            if (pos != bytes.size())
                ADD_FAILURE() << bytes.size() - pos << " bytes follow EOI";
            return segments;
        }
        // This has to come before the length is read: the two bytes after a standalone marker
        // already belong to whatever follows it.
        if (IsStandalone(marker)) {
            segments.push_back({marker, {}});
            continue;
        }
        if (pos + 2 > bytes.size()) {
            ADD_FAILURE() << "the stream ends inside the length of marker " << int{marker};
            return segments;
        }
        // The length is big-endian and counts its own two bytes: 00 10 is 16, which leaves 14
        // bytes of payload. Anything below 2 is therefore impossible, and would make the payload's
        // end precede its start.
        const std::size_t length = bytes[pos] << 8 | bytes[pos + 1];
        if (length < 2 || pos + length > bytes.size()) {
            ADD_FAILURE() << "marker " << int{marker} << " at byte " << pos - 2 << " has a bad length "
                          << length;
            return segments;
        }
        segments.push_back({marker, {bytes.begin() + pos + 2, bytes.begin() + pos + length}});
        pos += length;
        if (marker != 0xDA)
            continue;

        // The entropy-coded data runs to the first marker that is neither a stuffed zero nor a
        // restart marker; restart markers stay inside it, as they stand.
        const std::size_t start = pos;
        // Looking at pairs needs `pos + 1` in range, so the scan stops at the last byte at the
        // latest. FF 00 and FF D0 to FF D7 are passed over; FF D9 or FF C4 ends the data.
        while (pos + 1 < bytes.size() &&
               !(bytes[pos] == 0xFF && bytes[pos + 1] != 0x00 && !IsRestartMarker(bytes[pos + 1])))
            ++pos;
        if (pos + 1 >= bytes.size()) {
            ADD_FAILURE() << "the entropy-coded data after byte " << start
                          << " runs to the end of the stream";
            return segments;
        }
        // `pos` is left on the marker that ended the data, so the loop carries on with it; a file
        // with several scans yields one such pseudo-segment after each SOS.
        segments.push_back({0x00, {bytes.begin() + start, bytes.begin() + pos}});
    }
}

void ExpectWholeJpeg(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    // ASSERT rather than EXPECT, because the indexing below would run off the front of a shorter
    // vector.
    ASSERT_GE(bytes.size(), 4u) << path;
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF) << path;
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9) << path << " ends before its end-of-image marker";
    ParseJpegSegments(bytes);
}

// Three bytes a pixel: with Width 10, pixel (2, 1) begins at (1 * 10 + 2) * 3 = 36. The weights
// sum to 1, so white gives 255. Coordinates are not checked; the caller keeps them inside the
// picture.
double DecodedJpeg::Luma(int x, int y) const {
    const std::uint8_t* p = &Pixels[(static_cast<std::size_t>(y) * Width + x) * 3];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

namespace {

// libjpeg's error exit must not return: it jumps back into the frame that called the library.
// Warnings (corrupt data the library works around) are counted, so a test can fail on them too.
struct DecodeErrors {
    jpeg_error_mgr Pub; // first member: libjpeg hands back a pointer to it
    // Valid only while the function that called setjmp is still running, so each function that
    // calls into libjpeg fills it again.
    std::jmp_buf Escape;
    char Message[JMSG_LENGTH_MAX];
    int Warnings;
};

// The message is formatted before the jump because `errors` outlives the abandoned frames, and
// DecodeJpeg reports it from there.
[[noreturn]] void DecodeErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<DecodeErrors*>(info->err);
    info->err->format_message(info, errors->Message);
    std::longjmp(errors->Escape, 1);
}

// libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped. Only the
// first warning's text is kept: after three warnings the count is 3 and Message holds the first,
// unless a fatal error overwrites it.
void DecodeEmitMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<DecodeErrors*>(info->err);
    if (level < 0 && errors->Warnings++ == 0)
        info->err->format_message(info, errors->Message);
}

void DecodeOutputMessage(j_common_ptr) {}

// Creates the object and reads up to the first row. No object with a destructor lives here.
bool StartDecoding(jpeg_decompress_struct& info, DecodeErrors& errors, std::span<const std::uint8_t> bytes) {
    // jpeg_std_error fills in all the handlers, so the replacements must come after it; `err` must
    // be set before the object is created, since creation can already report an error.
    info.err = jpeg_std_error(&errors.Pub);
    errors.Pub.error_exit = DecodeErrorExit;
    errors.Pub.emit_message = DecodeEmitMessage;
    errors.Pub.output_message = DecodeOutputMessage;
    if (setjmp(errors.Escape))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output colour space, so the choice belongs after it and
    // before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    return true;
}

// Reads every row into `pixels` (output_height rows of output_width RGB pixels) and finishes.
bool ReadRows(jpeg_decompress_struct& info, DecodeErrors& errors, std::uint8_t* pixels) {
    // The jump target set in StartDecoding died when that function returned; jumping to it would
    // be undefined behaviour.
    if (setjmp(errors.Escape))
        return false;
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

// The pixel vector is owned here, outside the functions that longjmp can cut short, so no jump
// skips its destructor.
DecodedJpeg DecodeJpeg(std::span<const std::uint8_t> bytes) {
    DecodedJpeg decoded;
    jpeg_decompress_struct info{};
    DecodeErrors errors{};

    bool ok = StartDecoding(info, errors, bytes);
    // If starting failed, the component count means nothing; counting it as RGB lets the libjpeg
    // error be reported instead of a wrong count.
    const bool rgb = !ok || info.output_components == 3;
    if (ok && rgb) {
        decoded.Width = static_cast<int>(info.output_width);
        decoded.Height = static_cast<int>(info.output_height);
        // The count in the file, not in Pixels: a grey JPEG gives 1 here though its pixels are
        // expanded to RGB.
        decoded.Components = info.num_components;
        decoded.Pixels.resize(static_cast<std::size_t>(decoded.Width) * decoded.Height * 3);
        ok = ReadRows(info, errors, decoded.Pixels.data());
    }
    const int outputComponents = info.output_components;
    // Reached on success and failure alike, so libjpeg's memory is released before any of the
    // returns below.
    jpeg_destroy_decompress(&info);

    if (!rgb) {
        ADD_FAILURE() << "decoded with " << outputComponents << " components, not 3";
        return {};
    }
    if (!ok) {
        ADD_FAILURE() << "libjpeg could not decode the stream: " << errors.Message;
        return {};
    }
    if (errors.Warnings > 0)
        ADD_FAILURE() << "libjpeg decoded the stream with " << errors.Warnings
                      << " warnings: " << errors.Message;
    return decoded;
}

} // namespace tessarin::test
