// Writing TIFF. A request is first turned into an encoding, which settles the samples of the file and how a
// row of them is made. All that can be refused is refused then, before the file is opened and emptied.
#include <zavkl/mem.h>
#include <zavm/image_files.h>
#include <zavm/image_module.h>

#include <climits>
#include <cstring>
#include <functional>

#include "modules/image/formats/tiff_compression.hpp"
#include "modules/image/formats/tiff_file.hpp"
#include "modules/image/pixels/statistics.hpp"
#include "modules/image/pixels/transform.hpp"

using namespace zav;
using namespace zav::img;

namespace {

// The colour of the pixels that the mask deselects, as a sample.
enum class Paint { None, Zero, FullScale };

// How one row of the file is made. The closure in `fill` holds the image by reference or uses
// pointers to its rows, so the image and its planes must stay as they are until write_rows has
// finished.
struct Encoding {
    uint32_t bits = 0;
    bool floating = false;
    std::function<void(uint32_t y, void* scanline)> fill;
};

// ---- Encodings ----

// bit(index) gives a pixel. The first of a row goes into the highest bit of the first byte.
template <typename Bit>
Encoding packed_bits(uint32_t width, Bit bit) {
    // The index runs on from row to row without padding, while the scanline starts each row on a
    // new byte. With a width of 10, pixel 9 of row 1 has index 19 and goes into bit 6 of byte 1.
    return {1, false, [=](uint32_t y, void* scanline) {
                auto* bytes = static_cast<uint8_t*>(scanline);
                // The bits are ORed in below, so what the previous row left in the shared buffer
                // must go first. Rounding up covers the last, partly used byte: 10 pixels take (10
                // + 7) / 8 = 2 bytes.
                std::fill_n(bytes, (size_t{width} + CHAR_BIT - 1) / CHAR_BIT, 0);
                for (uint32_t x = 0; x < width; ++x)
                    bytes[x / CHAR_BIT] |= bit(uint64_t{y} * width + x) << (CHAR_BIT - 1 - x % CHAR_BIT);
            }};
}

// Converts a row from From to To, then overwrites the pixels whose mask bit is 0 with the paint.
// With a paint, image.mask is read without a test, so the caller must have checked it.
template <typename To, typename From, typename Convert>
Result<Encoding> samples(const Image& image, From** rows, Paint paint, Convert convert) {
    constexpr bool kFloating = std::is_floating_point_v<To>;
    if (kFloating && paint != Paint::None) return not_implemented();
    const To colour = paint == Paint::Zero ? 0 : kFullScale<To>;
    return Encoding{sizeof(To) * CHAR_BIT, kFloating, [=, &image](uint32_t y, void* scanline) {
                        To* out = static_cast<To*>(scanline);
                        std::transform(rows[y], rows[y] + image.width, out, convert);
                        if (paint == Paint::None) return;
                        for (uint32_t x = 0; x < image.width; ++x)
                            out[x] = bit_at(*image.mask, uint64_t{y} * image.width + x) ? out[x] : colour;
                    }};
}

template <typename T>
Result<Encoding> as_16_bits(const Image& image, T** rows, Paint paint) {
    if constexpr (std::is_integral_v<T>) {
        // For full scales of 255 and 65535 the factor is 257, so 0 stays 0, 128 becomes 32896 and
        // 255 becomes 65535. A 16-bit source gets the factor 1.
        constexpr uint16_t kFactor = kFullScale<uint16_t> / kFullScale<T>;
        return samples<uint16_t>(image, rows, paint, [](T value) -> uint16_t { return value * kFactor; });
    } else {
        // The range comes from the pixels that will show in the file. With a paint, a deselected
        // outlier thus can't squeeze the contrast of the selected pixels.
        const Selection selection = paint == Paint::None ? all_pixels(image) : Selection(image);
        const Statistics range = ZAV_TRY(measure(image, selection, kExtremes));
        const double spread = range.max.value - range.min.value;
        // Stretches min to 0 and max to 65535. For a range of -1 to 3 the scale is 65535 / 4 =
        // 16383.75 and so is the offset; a pixel of 1 becomes 32767.5 before saturate. A spread of
        // next to nothing would blow up the division, so the scale is then 0 and so is every
        // sample.
        const double scale = spread > std::numeric_limits<T>::min() ? kFullScale<uint16_t> / spread : 0;
        const auto factor = static_cast<T>(scale), offset = static_cast<T>(-range.min.value * scale);
        // Deselected pixels are converted too, before they are painted, and can lie outside the
        // measured range. That is why the result goes through saturate.
        return samples<uint16_t>(image, rows, paint,
                                 [=](T value) { return saturate<uint16_t>(value * factor + offset); });
    }
}

Error invalid_source() {
    return fail(ZavInternalEC, "Invalid source data model.");
}

Result<Encoding> as_they_are(const Image& image, Paint paint) {
    if (image.model != ZAVM_DT_GRAY1) {
        return visit_numeric_rows(image, invalid_source, [&]<typename T>(T** rows) {
            return samples<T>(image, rows, paint, std::identity());
        });
    }
    // The closure below reads single bits and has no way to report an error, so the plane is
    // checked here.
    ZAV_TRY(check_plane(image));
    return packed_bits(image.width, [&image, paint](uint64_t index) {
        const bool painted = paint != Paint::None && !bit_at(*image.mask, index);
        return painted ? paint == Paint::FullScale : bit_at(*image.gray1, index);
    });
}

Result<Encoding> encode_pixels(const Image& image, uint32_t target, Paint paint) {
    // Indexed by target. The 0 in front matches no image, since a model of 0 is refused before the
    // table is looked up.
    constexpr uint32_t kModelOfTarget[] = {
        0, ZAVM_DT_GRAY1, ZAVM_DT_GRAY8UI, ZAVM_DT_GRAY16UI, ZAVM_DT_GRAY32FP, ZAVM_DT_GRAY64FP};
    if (image.model == 0)
        return target == IMGTIFF_TARGET_SOURCE ? fail(ZavInternalEC, "Incorrect data model.")
                                               : invalid_source();
    if (target == IMGTIFF_TARGET_GRAY16UI && image.model != ZAVM_DT_GRAY1)
        return visit_numeric_rows(image, invalid_source,
                                  [&](auto rows) { return as_16_bits(image, rows, paint); });
    if (target == IMGTIFF_TARGET_SOURCE ||
        (target < std::size(kModelOfTarget) && kModelOfTarget[target] == image.model))
        return as_they_are(image, paint);
    return fail(ZavInternalEC, "Invalid target data model.");
}

Result<Encoding> encode(const Image& image, uint32_t flags, uint32_t target, bool black_mask,
                        bool black_is_zero) {
    if (flags & IMGTIFF_WRITE_DATA) {
        // Black is stored as 0 when black is zero, and white is stored as 0 when white is zero; in
        // both cases the two flags agree. A black paint with white as zero therefore needs full
        // scale.
        const Paint colour = black_mask == black_is_zero ? Paint::Zero : Paint::FullScale;
        return encode_pixels(image, target, flags & IMGTIFF_WRITE_MASK ? colour : Paint::None);
    }
    if (!(flags & IMGTIFF_WRITE_MASK)) return fail(ZavInvalidArgumentEC, "Nothing to write.");
    // The mask itself becomes the picture. With black_mask a selected pixel gives 0 and a
    // deselected one 1; otherwise the mask's bits go out unchanged.
    return packed_bits(image.width, [&image, black_mask](uint64_t index) {
        return bit_at(*image.mask, index) != black_mask;
    });
}

// ---- The file ----

Error set_layout(WTIFF* tiff, const Raster& raster, bool black_is_zero) {
    const std::pair<uint32_t, uint32_t> fields[] = {
        {WTIFF_TAG_IMAGE_WIDTH, raster.width},
        {WTIFF_TAG_IMAGE_LENGTH, raster.height},
        {WTIFF_TAG_ORIENTATION, WTIFF_ORIENTATION_TOP_LEFT},
        {WTIFF_TAG_SAMPLES_PER_PIXEL, 1},
        {WTIFF_TAG_BITS_PER_SAMPLE, raster.bits},
        {WTIFF_TAG_FILL_ORDER, WTIFF_FILL_FROM_HIGH_BIT},
        {WTIFF_TAG_PLANAR_CONFIG, WTIFF_PLANAR_CONTIGUOUS},
        {WTIFF_TAG_PHOTOMETRIC, black_is_zero ? WTIFF_BLACK_IS_ZERO : WTIFF_WHITE_IS_ZERO},
        {WTIFF_TAG_SAMPLE_FORMAT, raster.floating ? WTIFF_FORMAT_FLOAT : WTIFF_FORMAT_UNSIGNED},
    };
    for (const auto& [tag, value] : fields) ZAV_TRY(WTIFFSetField(tiff, tag, value));
    return {};
}

bool has_resolution(const Image& image) {
    return image.xres != 0 && image.yres != 0;
}

// The file stores it as an unsigned fraction.
Error check_resolution(const Image& image) {
    // One axis at 0 counts as no resolution, so (0,-5) passes and set_resolution writes nothing,
    // while (300,-5) is refused.
    if (!has_resolution(image) || (image.xres > 0 && image.yres > 0)) return {};
    return failf(ZavInternalEC, "Invalid resolution of image: (%f,%f)", image.xres, image.yres);
}

Error set_resolution(WTIFF* tiff, const Image& image) {
    if (!has_resolution(image)) return {};
    ZAV_TRY(WTIFFSetField(tiff, WTIFF_TAG_X_RESOLUTION, static_cast<float>(image.xres)));
    ZAV_TRY(WTIFFSetField(tiff, WTIFF_TAG_Y_RESOLUTION, static_cast<float>(image.yres)));
    return WTIFFSetField(tiff, WTIFF_TAG_RESOLUTION_UNIT, WTIFF_UNIT_INCH);
}

Error set_software(WTIFF* tiff) {
    const char* library = WTIFFGetVersion();
    char software[150];
    std::snprintf(software, sizeof software, "Zav Image Module %s (%.*s)", zavm_image_version_string(),
                  static_cast<int>(std::strcspn(library, "\r\n")), library);
    return WTIFFSetField(tiff, WTIFF_TAG_SOFTWARE, software);
}

Error write_rows(WTIFF* tiff, uint32_t height, const Encoding& encoding) {
    uint32_t rows_per_strip = 0;
    ZAV_TRY(WTIFFDefaultStripSize(tiff, UINT32_MAX, &rows_per_strip));
    ZAV_TRY(WTIFFSetField(tiff, WTIFF_TAG_ROWS_PER_STRIP, std::min(rows_per_strip, height)));
    int64_t size = 0;
    // The size is asked of the open file, so the layout must have been set by then. One buffer of
    // that size serves all rows, and its owner frees it on an early return too.
    ZAV_TRY(WTIFFScanlineSize(tiff, &size));
    void* block = nullptr;
    ZAV_TRY(zavkl_mem_malloc(size, &block));
    const Malloced<void> scanline(block);
    for (uint32_t y = 0; y < height; ++y) {
        encoding.fill(y, scanline.get());
        ZAV_TRY(WTIFFWriteScanline(tiff, scanline.get(), y, 0));
    }
    return {};
}

}  // namespace

zavkl_error_t* imgtiff_export_write_data(const zavm_image_t* image, const char* path, uint32_t flags,
                                         uint32_t target, uint32_t mask_value, uint32_t photometric,
                                         const char* compression) {
    if (pixel_count(*image) == 0)
        return failf(ZavInternalEC, "Invalid dimension(s) of image: (%u,%u)", image->width, image->height);
    if (flags & IMGTIFF_WRITE_MASK) {
        if (!image->mask) return fail(ZavInternalEC, "Image mask is not initialized");
        ZAV_TRY(check_selection(*image));
    }
    // 0 stands for no choice. Pixel data then keep the image's own photometric; a mask alone keeps
    // 0, which counts as white is zero below.
    if (photometric == 0 && flags & IMGTIFF_WRITE_DATA) photometric = image->photometric;
    const bool black_is_zero = photometric == ZAVM_PHOTO_MINISBLACK;
    const Encoding encoding =
        ZAV_TRY(encode(*image, flags, target, mask_value == IMGTIFF_MASK_BLACK, black_is_zero));
    const Raster raster{image->width, image->height, encoding.bits, encoding.floating};
    const Compression scheme = ZAV_TRY(parse_compression(compression, raster));
    ZAV_TRY(check_resolution(*image));

    return with_tiff(path, "w", [&](WTIFF* tiff) -> Error {
        ZAV_TRY(set_layout(tiff, raster, black_is_zero));
        ZAV_TRY(set_resolution(tiff, *image));
        ZAV_TRY(set_software(tiff));
        ZAV_TRY(set_compression(tiff, scheme));
        return write_rows(tiff, image->height, encoding);
    });
}
