// The compression settings of the TIFF writer.
#pragma once

#include <zavltw/ltw.h>

#include <zavxx/error.hpp>

namespace zav::img {

struct Compression {
    int scheme = WTIFF_COMPRESSION_NONE;
    int predictor = 0;  // 0 writes no tag
    int jpeg_quality = 75;
    int jpeg_color_mode = WTIFF_JPEG_COLOR_RGB;
};

// The pixels that a file is to hold.
struct Raster {
    uint32_t width = 0, height = 0;
    uint32_t bits = 0;
    bool floating = false;
};

// Also refuses a setting that cannot encode the raster, which the TIFF library would notice only after the
// file has been emptied.
Result<Compression> parse_compression(const char* setting, const Raster& raster);

Error set_compression(WTIFF* tiff, const Compression& compression);

}  // namespace zav::img
