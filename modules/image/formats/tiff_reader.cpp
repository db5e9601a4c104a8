// Reading TIFF. The strips are decoded straight into a new plane, which the image takes once it is full.
#include <zavm/image_files.h>

#include <algorithm>

#include "modules/image/formats/tiff_file.hpp"
#include "modules/image/pixels/record.hpp"

using namespace zav;
using namespace zav::img;

namespace {

// Loads a TIFF with one sample per pixel, stored in strips, into an image. The import opens the
// file through with_tiff; read_image then collects the tags, refuses meanings it does not handle,
// and lets read_plane pick the sample type for read_pixels. The checks of arrangement and capacity
// run before the plane is allocated, and the decoding loop counts on them. The image is touched
// last, pixels first and then its other fields, so a failure up to that point leaves it as it was.
constexpr double kCentimetresPerInch = 2.54;

// get_optional takes a void pointer, so the compiler cannot notice a member whose type differs
// from what the library stores for the tag.
struct Tags {
    zavm_tiff_layout_t layout{};
    uint32_t width = 0, height = 0, rows_per_strip = 0;
    uint16_t bits = 0, samples = 0, unit = 0;
    float xres = 0, yres = 0;
};

// A missing tag is no failure here: its error is cleared and the value keeps what the caller put
// there, which is 0 for the resolutions. Other errors are passed on.
Error get_optional(WTIFF* tiff, uint32_t tag, void* value) {
    Error error = WTIFFGetField(tiff, tag, value);
    if (error && error->code == ZavltwFieldEC) error.clear();
    return error;
}

Result<Tags> read_tags(WTIFF* tiff) {
    Tags tags;
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_PLANAR_CONFIG, &tags.layout.planar_config));
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_SAMPLE_FORMAT, &tags.layout.sample_format));
    // Width, length and photometric are fetched without a default, so a file that lacks one of
    // them is refused.
    ZAV_TRY(WTIFFGetField(tiff, WTIFF_TAG_IMAGE_WIDTH, &tags.width));
    ZAV_TRY(WTIFFGetField(tiff, WTIFF_TAG_IMAGE_LENGTH, &tags.height));
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_BITS_PER_SAMPLE, &tags.bits));
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_SAMPLES_PER_PIXEL, &tags.samples));
    ZAV_TRY(WTIFFGetField(tiff, WTIFF_TAG_PHOTOMETRIC, &tags.layout.photometric));
    ZAV_TRY(get_optional(tiff, WTIFF_TAG_X_RESOLUTION, &tags.xres));
    ZAV_TRY(get_optional(tiff, WTIFF_TAG_Y_RESOLUTION, &tags.yres));
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_RESOLUTION_UNIT, &tags.unit));
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_ORIENTATION, &tags.layout.orientation));
    ZAV_TRY(WTIFFGetFieldDefaulted(tiff, WTIFF_TAG_ROWS_PER_STRIP, &tags.rows_per_strip));
    return tags;
}

Error check_meaning(const Tags& tags) {
    if (tags.unit != WTIFF_UNIT_INCH && tags.unit != WTIFF_UNIT_CENTIMETRE)
        return failf(ZavInternalEC, "Unknown resolution units (type %d).", tags.unit);
    if (tags.layout.photometric != WTIFF_WHITE_IS_ZERO && tags.layout.photometric != WTIFF_BLACK_IS_ZERO) {
        return failf(ZavToDoEC,
                     "Reading of TIFFs with photometric representation = %d is not yet implemented.",
                     tags.layout.photometric);
    }
    // read_pixels depends on this: it computes a row as width times sample size, with no factor
    // for several samples.
    if (tags.samples != 1) {
        return failf(ZavToDoEC, "Reading of TIFFs with samples-per-pixel = %d is not yet implemented.",
                     tags.samples);
    }
    return {};
}

Error check_arrangement(WTIFF* tiff, const Tags& tags) {
    if (WTIFFIsTiled(tiff)) return fail(ZavToDoEC, "Reading of tiled TIFFs is not yet implemented.");
    if (tags.layout.planar_config != WTIFF_PLANAR_CONTIGUOUS)
        return fail(ZavToDoEC, "Reading of TIFFs with non-contig planar config is not yet implemented.");
    if (tags.layout.orientation != WTIFF_ORIENTATION_TOP_LEFT)
        return fail(ZavToDoEC, "Reading of TIFFs with orientation != topleft is not yet implemented.");
    // With 0 rows per strip, the loop in read_pixels would never advance.
    if (tags.rows_per_strip == 0) return fail(ZavInternalEC, "Invalid number of rows per strip, 0.");
    return {};
}

Error read_strip(WTIFF* tiff, uint32_t row, void* pixels, int64_t size) {
    uint32_t strip = 0;
    int64_t count = 0;
    ZAV_TRY(WTIFFComputeStrip(tiff, row, 0, &strip));
    ZAV_TRY(WTIFFReadEncodedStrip(tiff, strip, pixels, size, &count));
    // A strip that decodes to fewer bytes would leave rows of the plane without data, as the plane
    // is not filled beforehand.
    if (count == size) return {};
    return failf(ZavInternalEC, "TIFF strip %u has %ld bytes, expected %ld.", strip, count, size);
}

// The plane is allocated before the strips are read, so what they cannot hold is refused first.
Error check_capacity(WTIFF* tiff, const Tags& tags, size_t sample_size) {
    int64_t capacity = 0;
    ZAV_TRY(WTIFFStripCapacity(tiff, &capacity));
    const uint64_t claimed = uint64_t{tags.width} * tags.height * sample_size;
    if (claimed <= static_cast<uint64_t>(capacity)) return {};
    return failf(ZavInternalEC, "TIFF strips can hold %ld bytes, not the %lu of %ux%u pixels.", capacity,
                 claimed, tags.width, tags.height);
}

template <typename T>
Error read_pixels(WTIFF* tiff, const Tags& tags, Image& image) {
    ZAV_TRY(check_arrangement(tiff, tags));
    ZAV_TRY(check_capacity(tiff, tags, sizeof(T)));
    Plane<T> plane = ZAV_TRY(make_plane<T>(tags.width, tags.height, Fill::Nothing));
    // Each pass decodes one strip straight to the place of its first row, so the rows must lie
    // back to back in the plane. An image of 100 rows in strips of 32 is read as 32, 32, 32 and 4.
    // A strip size beyond the height is cut to the rows that are left, which makes the whole image
    // one strip.
    for (uint32_t row = 0; row < tags.height;) {
        const uint32_t rows = std::min(tags.rows_per_strip, tags.height - row);
        ZAV_TRY(read_strip(tiff, row, plane.get()[row], sizeof(T) * tags.width * rows));
        row += rows;
    }
    replace<T>(image, tags.width, tags.height, std::move(plane));
    return {};
}

Error read_plane(WTIFF* tiff, const Tags& tags, Image& image) {
    // The depth alone does not settle the type: 32 bits are read as float samples, but refused as
    // unsigned ones.
    const uint16_t format = tags.layout.sample_format;
    if (format == WTIFF_FORMAT_UNSIGNED && tags.bits == 8) return read_pixels<uint8_t>(tiff, tags, image);
    if (format == WTIFF_FORMAT_UNSIGNED && tags.bits == 16) return read_pixels<uint16_t>(tiff, tags, image);
    if (format == WTIFF_FORMAT_FLOAT && tags.bits == 32) return read_pixels<float>(tiff, tags, image);
    if (format == WTIFF_FORMAT_FLOAT && tags.bits == 64) return read_pixels<double>(tiff, tags, image);
    return failf(ZavToDoEC, "Reading of TIFFs with bps=%d and sampleformat=%d is not yet implemented.",
                 tags.bits, format);
}

Error read_image(WTIFF* tiff, Image& image) {
    const Tags tags = ZAV_TRY(read_tags(tiff));
    ZAV_TRY(check_meaning(tags));
    ZAV_TRY(read_plane(tiff, tags, image));
    // 100 pixels per centimetre become 254 per inch, and a resolution that was missing stays 0.
    const double units_per_inch = tags.unit == WTIFF_UNIT_CENTIMETRE ? kCentimetresPerInch : 1;
    image.xres = tags.xres * units_per_inch;
    image.yres = tags.yres * units_per_inch;
    // check_meaning has let just two values through, so what is not black-is-zero must be
    // white-is-zero.
    image.photometric =
        tags.layout.photometric == WTIFF_BLACK_IS_ZERO ? ZAVM_PHOTO_MINISBLACK : ZAVM_PHOTO_MINISWHITE;
    image.tiff_layout = tags.layout;
    return {};
}

}  // namespace

zavkl_error_t* imgtiff_engine_init(zav_parser_t* parser, apr_pool_t* temporary) {
    const int status = zavltw_initialize(parser, temporary);
    if (status == 0) return nullptr;
    // The status goes into the inner message, and the outer one says which engine failed.
    return failf(ZavInternalEC, "Cannot initialize ZAVLTW (rc=%d)", status)
        .wrap("Cannot initialize TIFF engine.");
}

zavkl_error_t* imgtiff_engine_shutdown() {
    zavltw_terminate();
    return nullptr;
}

zavkl_error_t* imgtiff_import_read_data(const char* path, zavm_image_t* image) {
    // The file is closed whether or not the reading worked. If just the closing fails, an error is
    // returned although the image already holds the new pixels.
    return with_tiff(path, "r", [&](WTIFF* tiff) { return read_image(tiff, *image); });
}
