// SPDX-License-Identifier: MIT
#include "formats/JpegImage.h"

#include "Exceptions.h"
#include "files/OutputFile.h"
#include "formats/FloatDct.h"
#include "formats/JpegErrorManager.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>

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

// The compressor's settings for a width x height RGB picture, the same for both encoders.
void SetUp(jpeg_compress_struct& info, Destination& destination, const Raster& picture, int quality) {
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
}

// Every libjpeg call of one encoding. Between setjmp and the end of the function nothing here has
// a destructor, so the jump out of ErrorExit skips nothing. Returns false after a libjpeg error,
// with its code in errors.MessageCode; the caller destroys the object on every path.
bool RunCompressor(jpeg_compress_struct& info, ErrorManager& errors, Destination& destination,
                   const Raster& picture, int quality) {
    info.err = jpeg_errors::Install(errors);
    if (setjmp(errors.Escape))
        return false;
    SetUp(info, destination, picture, quality);
    jpeg_start_compress(&info, TRUE);

    // The raster's rows are RGB, top to bottom: libjpeg reads them in place and never writes them.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(picture.Row(static_cast<std::int32_t>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// The coefficients of the blocks met last, by the blocks' samples: a maze's picture holds few
// different blocks, so most blocks find theirs here.
struct BlockCache {
    static constexpr std::size_t Size = 256;
    struct Entry {
        float_dct::Samples Samples;
        float_dct::Coefficients Coefficients;
        bool Used = false;
    };
    std::array<Entry, Size> Entries;

    const float_dct::Coefficients& Find(const float_dct::Samples& samples,
                                        const float_dct::Quantiser& quantiser) {
        std::uint64_t hash = 0;
        for (std::size_t i = 0; i < samples.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, samples.data() + i, 8);
            hash = (hash ^ word) * 0x9e3779b97f4a7c15u;
        }
        Entry& entry = Entries[hash >> 56];
        if (!entry.Used || entry.Samples != samples) {
            entry.Samples = samples;
            entry.Coefficients = quantiser.Transform(samples);
            entry.Used = true;
        }
        return entry.Coefficients;
    }
};
static_assert(BlockCache::Size == 256, "the hash's top byte picks the entry");

// The luma coefficients of a grey picture, block by block, into libjpeg's array of them. A block
// reaching past the picture's right or bottom edge repeats its last column or row, as libjpeg pads
// the picture before its DCT. Returns false at the first pixel that is not grey.
bool FillLuma(jpeg_compress_struct& info, jvirt_barray_ptr array, const jpeg_component_info& luma,
              const Raster& picture, const float_dct::Quantiser& quantiser, BlockCache& cache) {
    const std::int32_t width = picture.Width(), height = picture.Height();
    float_dct::Samples samples;
    for (JDIMENSION by = 0; by < luma.height_in_blocks; ++by) {
        JBLOCKROW blocks =
            info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info), array, by, 1, TRUE)[0];
        const auto top = static_cast<std::int32_t>(8 * by);
        for (JDIMENSION bx = 0; bx < luma.width_in_blocks; ++bx) {
            const auto left = static_cast<std::int32_t>(8 * bx);
            const bool inside = left + 8 <= width && top + 8 <= height;
            for (std::int32_t r = 0; r < 8; ++r) {
                const std::uint8_t* row = picture.Row(inside ? top + r : std::min(top + r, height - 1));
                for (std::int32_t c = 0; c < 8; ++c) {
                    const std::uint8_t* pixel = row + 3 * (inside ? left + c : std::min(left + c, width - 1));
                    if (pixel[1] != pixel[0] || pixel[2] != pixel[0])
                        return false;
                    samples[8 * r + c] = pixel[0];
                }
            }
            const float_dct::Coefficients& coefficients = cache.Find(samples, quantiser);
            std::copy(coefficients.begin(), coefficients.end(), blocks[bx]);
        }
    }
    return true;
}

// EncodeGreyJpeg's libjpeg calls, as RunCompressor's. Returns false after a libjpeg error, or with
// `grey` false at a pixel that is not grey.
bool RunCoefficientWriter(jpeg_compress_struct& info, ErrorManager& errors, Destination& destination,
                          const Raster& picture, int quality, BlockCache& cache, bool& grey) {
    info.err = jpeg_errors::Install(errors);
    if (setjmp(errors.Escape))
        return false;
    SetUp(info, destination, picture, quality);
    // EncodeJpeg's checks, before the arrays are asked for.
    if (picture.Width() <= 0 || picture.Height() <= 0)
        ERREXIT(&info, JERR_EMPTY_IMAGE);
    if (picture.Width() > JPEG_MAX_DIMENSION || picture.Height() > JPEG_MAX_DIMENSION)
        ERREXIT1(&info, JERR_IMAGE_TOO_BIG, JPEG_MAX_DIMENSION);
    // The block counts of each component, as libjpeg works them out when it starts (sampling
    // factors from jpeg_set_defaults: 2 x 2 for luma, 1 x 1 for both chroma planes).
    int maxH = 1, maxV = 1;
    for (int c = 0; c < info.num_components; ++c) {
        maxH = std::max(maxH, info.comp_info[c].h_samp_factor);
        maxV = std::max(maxV, info.comp_info[c].v_samp_factor);
    }
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    const auto common = reinterpret_cast<j_common_ptr>(&info);
    for (int c = 0; c < info.num_components; ++c) {
        jpeg_component_info& component = info.comp_info[c];
        component.width_in_blocks =
            static_cast<JDIMENSION>((picture.Width() * component.h_samp_factor + 8 * maxH - 1) / (8 * maxH));
        component.height_in_blocks =
            static_cast<JDIMENSION>((picture.Height() * component.v_samp_factor + 8 * maxV - 1) / (8 * maxV));
        const auto rows = static_cast<JDIMENSION>(component.v_samp_factor);
        arrays[c] =
            info.mem->request_virt_barray(common, JPOOL_IMAGE, TRUE, component.width_in_blocks,
                                          (component.height_in_blocks + rows - 1) / rows * rows, rows);
    }
    info.mem->realize_virt_arrays(common);
    // Every pixel grey: both chroma planes are 128 throughout, and their coefficients all zero
    // (the arrays start zeroed).
    grey = FillLuma(info, arrays[0], info.comp_info[0], picture,
                    float_dct::Quantiser(std::span<const std::uint16_t, 64>(
                        info.quant_tbl_ptrs[info.comp_info[0].quant_tbl_no]->quantval, 64)),
                    cache);
    if (!grey)
        return false;
    jpeg_write_coefficients(&info, arrays);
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

std::vector<std::uint8_t> EncodeGreyJpeg(const Raster& picture, int quality) {
    std::vector<std::uint8_t> output;
    jpeg_compress_struct info{};
    ErrorManager errors{};
    Destination destination{};
    destination.Output = &output;

    const auto cache = std::make_unique<BlockCache>();
    bool grey = true;
    const bool encoded = RunCoefficientWriter(info, errors, destination, picture, quality, *cache, grey);
    jpeg_destroy_compress(&info);
    if (!grey)
        throw std::invalid_argument("EncodeGreyJpeg: a pixel that is not grey");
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
