// Writing TIFF files, always in one layout: the header, a directory of ten entries, the name of the
// software, and one strip.

#include <zavkl/library.h>

#include <algorithm>
#include <cmath>
#include <zavxx/text.hpp>

#include "kernel/imaging/pixels.hpp"
#include "kernel/imaging/tiff_format.hpp"

using namespace zav;
using namespace zav::tiff;

namespace {

constexpr uint16_t kEntryCount = 10;
constexpr uint32_t kDirectoryOffset = sizeof(Header) + sizeof(uint32_t);
constexpr uint32_t kNoNextDirectory = 0;
constexpr uint32_t kSoftwareOffset =
    kDirectoryOffset + sizeof kEntryCount + kEntryCount * sizeof(Entry) + sizeof kNoNextDirectory;

// Skips whatever follows a failed write.
class Output {
public:
    explicit Output(FILE* stream) : stream_(stream) {}

    void write(const void* bytes, size_t size) {
        good_ = good_ && std::fwrite(bytes, 1, size, stream_) == size;
    }

    template <typename... Records>
    void put(const Records&... records) {
        (write(&records, sizeof records), ...);
    }

    Error outcome() const { return good_ ? Error() : fail(ZAVKL_EC_IO_WRITE); }

private:
    FILE* stream_;
    bool good_ = true;
};

uint64_t strip_size_of(const zavkl_img_t& image) {
    return pixel_count_of(image) * pixel_size_of(image);
}

Error too_large() {
    return fail(ZAVKL_EC_IMAGE_STRUCTURE, "The image is too large for a TIFF file.");
}

Error check_writable(const zavkl_img_t& image) {
    return strip_size_of(image) > UINT32_MAX ? too_large() : require_pixels(image);
}

Error write_file(const char* path, const zavkl_img_t& image) {
    ZAV_TRY(check_writable(image));
    Stream stream = ZAV_TRY(open_stream(path, "wb"));
    ZAV_TRY(write_tiff(&image, stream.get()));
    // The last bytes reach the file only now.
    return std::fclose(stream.release()) == 0 ? Error() : fail(ZAVKL_EC_IO_WRITE);
}

// Maps the range of a matrix onto the 16-bit levels.
class Levels {
public:
    Levels(std::span<double* const> rows, size_t columns) {
        for (const double* row : rows) {
            for (const double x : std::span(row, columns)) {
                min_ = std::min(min_, x);
                max_ = std::max(max_, x);
            }
        }
        // A power of two changes no digit, and keeps the products of a huge range finite.
        if (std::isinf((max_ - min_) * UINT16_MAX)) scale_ = 0x1p-20;
        min_ *= scale_;
        max_ *= scale_;
    }

    // The quotient is NaN for a NaN, and for a range of no width.
    uint16_t operator()(double x) const {
        const double level = (x * scale_ - min_) * UINT16_MAX / (max_ - min_);
        return std::isnan(level) ? 0 : static_cast<uint16_t>(level);
    }

private:
    double min_ = INFINITY;
    double max_ = -INFINITY;
    double scale_ = 1;
};

Error write_scaled(const char* path, std::span<double* const> rows, size_t columns) {
    if (rows.size() > INT32_MAX || columns > INT32_MAX) return too_large();
    zavkl_img_t image = {.height = static_cast<uint32_t>(rows.size()),
                         .width = static_cast<int32_t>(columns),
                         .samples_per_pixel = 1,
                         .bits_per_sample = {16},
                         .photometric = ZAVKL_IMG_WHITE_IS_ZERO};
    const ImageContents contents(&image);
    ZAV_TRY(allocate_pixels(image));
    const Levels levels(rows, columns);
    for (size_t y = 0; y < rows.size(); ++y)
        std::transform(rows[y], rows[y] + columns, image.data16[y], levels);
    return write_file(path, image);
}

}  // namespace

zavkl_error_t* write_tiff(const zavkl_img_t* img, FILE* stream) {
    constexpr uint32_t kContiguous = 1;
    ZAV_TRY(check_writable(*img));
    Text software;
    software.appendf("ZAVKL %s", zavkl_version_string());
    const uint32_t software_size = software.size() + 1;
    const Entry entries[kEntryCount] = {
        {kImageWidth, kLong, 1, static_cast<uint32_t>(img->width)},
        {kImageLength, kLong, 1, img->height},
        {kBitsPerSample, kShort, 1, img->bits_per_sample[0]},
        {kCompression, kShort, 1, kUncompressed},
        {kPhotometric, kShort, 1, img->photometric},
        {kStripOffsets, kLong, 1, kSoftwareOffset + software_size},
        {kSamplesPerPixel, kShort, 1, img->samples_per_pixel},
        {kStripByteCounts, kLong, 1, static_cast<uint32_t>(strip_size_of(*img))},
        {kPlanarConfiguration, kShort, 1, kContiguous},
        {kSoftware, kAscii, software_size, kSoftwareOffset},
    };

    Output output(stream);
    output.put(Header{{kLittleEndian, kLittleEndian}, {kMagic, 0}}, kDirectoryOffset);
    output.put(kEntryCount, entries, kNoNextDirectory);
    output.write(software.c_str(), software_size);
    for_each_row(*img, [&](uint32_t, auto row) { output.write(row.data(), row.size_bytes()); });
    return output.outcome();
}

zavkl_error_t* zavkl_img_write_tiff(const char* path, const zavkl_img_t* img) {
    return write_file(path, *img).wrap("Cannot write TIFF image.");
}

zavkl_error_t* zavkl_img_darr_to_tiff(const char* path, double* const* rows, size_t nrows, size_t ncols) {
    return write_scaled(path, {rows, nrows}, ncols).wrap("Cannot convert double array to TIFF image.");
}
