// A setting is the name of a scheme, and options that each follow a colon.
#include "modules/image/formats/tiff_compression.hpp"

#include <zav/errors.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace zav::img {
namespace {

// Turns the text of a setting into a Compression and writes that to a TIFF. parse_compression
// reads the text through parse, then asks can_encode whether the raster suits the result. An
// unreadable setting and an unsuitable one end in the same error. set_compression does not repeat
// these checks, so it relies on being given a result that passed them.
constexpr uint32_t kJpegBits = 8;
constexpr uint32_t kJpegLongestSide = 65500;

bool starts_with_digit(const char* text) {
    return std::isdigit(static_cast<unsigned char>(*text));
}

int leading_number(const char* text) {
    // Text without a leading digit gives 0, and a number too large is held at INT_MAX instead of
    // being cut when narrowed to int.
    return starts_with_digit(text) ? std::min<long>(std::strtol(text, nullptr, 10), INT_MAX) : 0;
}

std::optional<Compression> parse_jpeg(const char* setting) {
    Compression compression{WTIFF_COMPRESSION_JPEG};
    // "jpeg:80:r" yields quality 80 and raw colour. A later number replaces an earlier one, and an
    // empty option, as in "jpeg:", is refused.
    for (const char* option = setting; (option = std::strchr(option, ':'));) {
        if (starts_with_digit(++option)) {
            compression.jpeg_quality = leading_number(option);
        } else if (*option == 'r') {
            compression.jpeg_color_mode = WTIFF_JPEG_COLOR_RAW;
        } else {
            return {};
        }
    }
    return compression;
}

std::optional<Compression> parse(const char* setting) {
    const std::string_view text = setting;
    const char* colon = std::strchr(setting, ':');
    const int predictor = colon ? leading_number(colon + 1) : 0;
    // These two names must match whole, so "none:2" is refused. "lzw:2" gives predictor 2, and
    // plain "lzw" leaves it at 0.
    if (text == "none") return Compression();
    if (text == "packbits") return Compression{WTIFF_COMPRESSION_PACKBITS};
    if (text.starts_with("jpeg")) return parse_jpeg(setting);
    if (text.starts_with("lzw")) return Compression{WTIFF_COMPRESSION_LZW, predictor};
    if (text.starts_with("zip")) return Compression{WTIFF_COMPRESSION_DEFLATE, predictor};
    return {};
}

bool can_encode(const Compression& compression, const Raster& raster) {
    if (compression.scheme == WTIFF_COMPRESSION_JPEG)
        return raster.bits == kJpegBits && raster.width <= kJpegLongestSide;
    if (compression.predictor == WTIFF_PREDICTOR_HORIZONTAL) return raster.bits > 1;
    if (compression.predictor == WTIFF_PREDICTOR_FLOAT) return raster.floating;
    // Other numbers pass up to WTIFF_PREDICTOR_NONE, which refuses the INT_MAX that leading_number
    // makes of an overlong one.
    return compression.predictor <= WTIFF_PREDICTOR_NONE;
}

}  // namespace

Result<Compression> parse_compression(const char* setting, const Raster& raster) {
    if (!setting) return Compression();
    const std::optional<Compression> compression = parse(setting);
    if (compression && can_encode(*compression, raster)) return *compression;
    return failf(ZavInternalEC, "Invalid compression settings: '%s'.", setting);
}

Error set_compression(WTIFF* tiff, const Compression& compression) {
    ZAV_TRY(WTIFFSetField(tiff, WTIFF_TAG_COMPRESSION, compression.scheme));
    if (compression.scheme == WTIFF_COMPRESSION_JPEG) {
        ZAV_TRY(WTIFFSetField(tiff, WTIFF_TAG_JPEG_QUALITY, compression.jpeg_quality));
        ZAV_TRY(WTIFFSetField(tiff, WTIFF_TAG_JPEG_COLOR_MODE, compression.jpeg_color_mode));
    }
    // JPEG settings from parse_jpeg end here, as it leaves the predictor at 0.
    if (compression.predictor == 0) return {};
    return WTIFFSetField(tiff, WTIFF_TAG_PREDICTOR, compression.predictor);
}

}  // namespace zav::img
