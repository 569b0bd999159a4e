// SPDX-License-Identifier: MIT
#include "formats/JpegImage.h"

#include "Exceptions.h"
#include "files/OutputFile.h"
#include "formats/JpegErrorManager.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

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

// Every libjpeg call of one encoding. Between setjmp and the end of the function nothing here has
// a destructor, so the jump out of ErrorExit skips nothing. Returns false after a libjpeg error,
// with its code in errors.MessageCode; the caller destroys the object on every path.
bool RunCompressor(jpeg_compress_struct& info, ErrorManager& errors, Destination& destination,
                   const Raster& picture, int quality) {
    info.err = jpeg_errors::Install(errors);
    if (setjmp(errors.Escape))
        return false;

    jpeg_create_compress(&info);
    destination.Pub.init_destination = InitDestination;
    destination.Pub.empty_output_buffer = EmptyOutputBuffer;
    destination.Pub.term_destination = TermDestination;
    info.dest = &destination.Pub;

    info.image_width = static_cast<JDIMENSION>(picture.Width());
    info.image_height = static_cast<JDIMENSION>(picture.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    // The raster's rows are RGB, top to bottom: libjpeg reads them in place and never writes them.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(picture.Row(static_cast<std::int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const Raster& picture, int quality) {
    std::vector<std::uint8_t> output;
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination{};
    destination.Output = &output;

    const bool encoded = RunCompressor(info, errors, destination, picture, quality);
    jpeg_destroy_compress(&info);
    if (!encoded)
        throw EJPEG(errors.MessageCode);
    return output;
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
