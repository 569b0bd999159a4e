// SPDX-License-Identifier: MIT
// A long-running bare libjpeg encoder, the yardstick of bench/batch-throughput: reads one binary
// PPM picture, then encodes it COUNT times as cjpeg would (quality 50, the float DCT, baseline),
// each time into a file of its own, PREFIX-N.jpg.
//
//   tessarin_jpeg_loop PICTURE.ppm COUNT PREFIX
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessarin_jpeg_loop PICTURE.ppm COUNT PREFIX\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    int width = 0, height = 0, maximum = 0;
    if (in == nullptr || std::fscanf(in, "P6 %d %d %d", &width, &height, &maximum) != 3 || maximum != 255 ||
        std::fgetc(in) == EOF) {
        std::fprintf(stderr, "tessarin_jpeg_loop: %s is no 8-bit binary PPM\n", argv[1]);
        return 1;
    }
    std::vector<JSAMPLE> pixels(static_cast<std::size_t>(width) * height * 3);
    if (std::fread(pixels.data(), 1, pixels.size(), in) != pixels.size()) {
        std::fprintf(stderr, "tessarin_jpeg_loop: %s is cut short\n", argv[1]);
        return 1;
    }
    std::fclose(in);
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < count; ++i) {
        const std::string name = std::string(argv[3]) + "-" + std::to_string(i) + ".jpg";
        std::FILE* out = std::fopen(name.c_str(), "wb");
        if (out == nullptr) {
            std::perror(name.c_str());
            return 1;
        }
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors); // errors exit the process, as cjpeg's do
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, out);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        info.dct_method = JDCT_FLOAT;
        jpeg_set_quality(&info, 50, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.next_scanline) * width * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        if (std::fclose(out) != 0) {
            std::perror(name.c_str());
            return 1;
        }
    }
    return 0;
}
