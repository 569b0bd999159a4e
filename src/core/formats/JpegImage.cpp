// SPDX-License-Identifier: MIT
#include "formats/JpegImage.h"

#include "Exceptions.h"
#include "files/OutputFile.h"
#include "formats/JpegErrorManager.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <span>

// jpeglib.h needs <cstdio> (FILE, size_t) before it.
#include <jerror.h>
#include <jpeglib.h>

namespace tessarin {

namespace {

using jpeg_errors::ErrorManager;

// The destination: the output vector itself is the library's buffer. When it is full it grows, and
// the library goes on writing into the new tail; at the end it is cut to the bytes written.
struct Destination {
    jpeg_destination_mgr Pub; // first member: libjpeg hands back a pointer to it
    std::vector<std::uint8_t>* Output;
};

constexpr std::size_t InitialOutputSize = 64 * 1024;

// Grows the output to at least `size` bytes and points the library at everything past `used`.
// No C++ exception may pass through libjpeg's C frames: a failed allocation becomes libjpeg's own
// out-of-memory error, raised once the handler has been left.
void GrowOutput(j_compress_ptr info, std::size_t used, std::size_t size) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    bool grown = false;
    try {
        destination->Output->resize(size);
        grown = true;
    } catch (...) {
    }
    if (!grown)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    destination->Pub.next_output_byte = destination->Output->data() + used;
    destination->Pub.free_in_buffer = destination->Output->size() - used;
}

void InitDestination(j_compress_ptr info) {
    GrowOutput(info, 0, InitialOutputSize);
}

// Called when the whole buffer is full, whatever free_in_buffer says.
boolean EmptyOutputBuffer(j_compress_ptr info) {
    const std::size_t used = reinterpret_cast<Destination*>(info->dest)->Output->size();
    GrowOutput(info, used, used * 2);
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<Destination*>(info->dest);
    // Shrinking never allocates.
    destination->Output->resize(destination->Output->size() - destination->Pub.free_in_buffer);
}

// A destination that hands the bytes on to a ByteSink a buffer at a time. What the sink raises
// cannot pass through libjpeg's frames: it is kept and raised again once libjpeg has unwound.
struct SinkDestination {
    jpeg_destination_mgr Pub; // first member: libjpeg hands back a pointer to it
    ByteSink* Sink;
    std::exception_ptr Failure;
    std::array<std::uint8_t, 1 << 16> Buffer;
};

void HandOn(j_compress_ptr info, std::size_t size) {
    auto* destination = reinterpret_cast<SinkDestination*>(info->dest);
    bool written = false;
    try {
        destination->Sink->Write(std::span(destination->Buffer).first(size));
        written = true;
    } catch (...) {
        destination->Failure = std::current_exception();
    }
    if (!written)
        ERREXIT(info, JERR_FILE_WRITE);
    destination->Pub.next_output_byte = destination->Buffer.data();
    destination->Pub.free_in_buffer = destination->Buffer.size();
}

void InitSinkDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<SinkDestination*>(info->dest);
    destination->Pub.next_output_byte = destination->Buffer.data();
    destination->Pub.free_in_buffer = destination->Buffer.size();
}

// Called when the whole buffer is full, whatever free_in_buffer says.
boolean EmptySinkBuffer(j_compress_ptr info) {
    HandOn(info, reinterpret_cast<SinkDestination*>(info->dest)->Buffer.size());
    return TRUE;
}

void TermSinkDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<SinkDestination*>(info->dest);
    HandOn(info, destination->Buffer.size() - destination->Pub.free_in_buffer);
}

// Creates the compressor and starts it on a width x height RGB picture with every encoding's
// settings. Called inside the caller's setjmp region.
void Start(jpeg_compress_struct& info, jpeg_destination_mgr& destination, std::int32_t width,
           std::int32_t height, int quality) {
    jpeg_create_compress(&info);
    info.dest = &destination;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
}

// The destination that grows `output`.
Destination GrowingDestination(std::vector<std::uint8_t>& output) {
    Destination destination{};
    destination.Output = &output;
    destination.Pub.init_destination = InitDestination;
    destination.Pub.empty_output_buffer = EmptyOutputBuffer;
    destination.Pub.term_destination = TermDestination;
    return destination;
}

// Every libjpeg call of one encoding. Between setjmp and the end of the function nothing here has
// a destructor, so the jump out of ErrorExit skips nothing. Returns false after a libjpeg error,
// with its code in errors.MessageCode; the caller destroys the object on every path.
bool RunCompressor(jpeg_compress_struct& info, ErrorManager& errors, jpeg_destination_mgr& destination,
                   PictureRows& picture, int quality) {
    info.err = jpeg_errors::Install(errors);
    if (setjmp(errors.Escape))
        return false;

    Start(info, destination, picture.Width(), picture.Height(), quality);

    // The rows are RGB, top to bottom, a band at a time: libjpeg reads them in place and never
    // writes them.
    while (info.next_scanline < info.image_height) {
        const auto top = static_cast<std::int32_t>(info.next_scanline);
        const Raster& band = picture.RowsFrom(top);
        const std::int32_t rows = std::min(band.Height(), picture.Height() - top);
        for (std::int32_t row = 0; row < rows; ++row) {
            JSAMPROW line = const_cast<JSAMPLE*>(band.Row(row));
            jpeg_write_scanlines(&info, &line, 1);
        }
    }
    jpeg_finish_compress(&info);
    return true;
}

// The calls of EncodeJpeg up to its first row, which makes libjpeg write the headers, then the
// encoding abandoned. False after a libjpeg error.
bool RunHeader(jpeg_compress_struct& info, ErrorManager& errors, Destination& destination, std::int32_t width,
               std::int32_t height, int quality, JSAMPROW row) {
    info.err = jpeg_errors::Install(errors);
    if (setjmp(errors.Escape))
        return false;
    Start(info, destination.Pub, width, height, quality);
    jpeg_write_scanlines(&info, &row, 1);
    // Below a full row of MCUs nothing of the scan is written yet.
    destination.Output->resize(destination.Output->size() - destination.Pub.free_in_buffer);
    jpeg_abort_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> JpegHeader(std::int32_t width, std::int32_t height, int quality) {
    std::vector<std::uint8_t> output;
    std::vector<JSAMPLE> white(static_cast<std::size_t>(width) * 3, 255);
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination = GrowingDestination(output);
    const bool written = RunHeader(info, errors, destination, width, height, quality, white.data());
    jpeg_destroy_compress(&info);
    if (!written)
        throw EJPEG(errors.MessageCode);
    return output;
}

std::vector<std::uint8_t> EncodeJpeg(const Raster& picture, int quality) {
    std::vector<std::uint8_t> output;
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination = GrowingDestination(output);

    RasterRows rows(picture);
    const bool encoded = RunCompressor(info, errors, destination.Pub, rows, quality);
    jpeg_destroy_compress(&info);
    if (!encoded)
        throw EJPEG(errors.MessageCode);
    return output;
}

void EncodeJpeg(PictureRows& picture, int quality, ByteSink& sink) {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    auto destination = std::make_unique<SinkDestination>();
    destination->Sink = &sink;
    destination->Pub.init_destination = InitSinkDestination;
    destination->Pub.empty_output_buffer = EmptySinkBuffer;
    destination->Pub.term_destination = TermSinkDestination;

    const bool encoded = RunCompressor(info, errors, destination->Pub, picture, quality);
    jpeg_destroy_compress(&info);
    if (destination->Failure)
        std::rethrow_exception(destination->Failure);
    if (!encoded)
        throw EJPEG(errors.MessageCode);
}

std::vector<std::uint8_t> JpegImage::Encode() const {
    static const Raster noPicture;
    return EncodeJpeg(FPicture != nullptr ? *FPicture : noPicture, FQuality);
}

void JpegImage::SaveToFile(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = Encode();
    WriteOutputFile(path, bytes);
}

} // namespace tessarin
