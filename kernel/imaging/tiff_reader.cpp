// Reading TIFF files. Every count and size in a file is held against the file's length before memory is
// allocated for it.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "kernel/imaging/pixels.hpp"
#include "kernel/imaging/tiff_format.hpp"
#include "kernel/system/memory.hpp"

using namespace zav;
using namespace zav::tiff;

namespace {

// Loads a TIFF file into an image record in two stages: the chained directories fill in the
// fields, then either the strip counts are compared or the pixels are loaded. The input object
// keeps the open file together with its length, and table and strip sizes are tested against that
// length. Reading is sequential between seeks, so code that follows an offset moves the position
// and the directory loop has to set it again. The record is emptied at the start, and its contents
// are freed again if any step fails.
class Input {
public:
    Error open(const char* path) {
        stream_ = ZAV_TRY(open_stream(path, "rb"));
        struct stat status;
        if (fstat(fileno(stream_.get()), &status) != 0) return fail(ZAVKL_EC_IO_READ);
        length_ = status.st_size;
        return {};
    }

    uint64_t length() const { return length_; }

    // Offsets are signed 32-bit numbers.
    Error seek(uint64_t offset) {
        const bool moved = offset <= INT32_MAX && std::fseek(stream_.get(), offset, SEEK_SET) == 0;
        return moved ? Error() : fail(ZAVKL_EC_IO_SEEK);
    }

    // A short read fails as a whole; `code_if_short` lets the pixel reader report an incomplete
    // image instead of a read error.
    Error read(void* bytes, size_t size, int32_t code_if_short = ZAVKL_EC_IO_READ) {
        return std::fread(bytes, 1, size, stream_.get()) == size ? Error() : fail(code_if_short);
    }

    template <typename T>
    Result<T> next() {
        // The bytes are copied straight into the object, so T must be a plain type laid out
        // exactly as in the file.
        T record;
        ZAV_TRY(read(&record, sizeof record));
        return record;
    }

    // An entry's values, followed by `spare` zeros.
    template <typename T>
    Result<Malloced<T>> values_of(const Entry& entry, size_t spare = 0) {
        // Worked out in 64 bits, because a 32-bit count times the size of a value can exceed 32
        // bits.
        const uint64_t size = uint64_t{entry.count} * sizeof(T);
        // Two SHORT values take 4 bytes and lie in the entry itself; three take 6 and lie at the
        // offset.
        const bool in_entry = size <= sizeof entry.value;
        if (!in_entry) {
            ZAV_TRY(seek(entry.value));
            // Tested before the allocation, so a false count cannot ask for more memory than the
            // file could fill, apart from the spare.
            if (entry.value + size > length_) return fail(ZAVKL_EC_IO_READ);
        }
        Malloced<T> values = ZAV_TRY(allocate<T>(entry.count + spare));
        if (in_entry) {
            std::memcpy(values.get(), &entry.value, size);
        } else {
            ZAV_TRY(read(values.get(), size));
        }
        return values;
    }

private:
    Stream stream_;
    uint64_t length_ = 0;
};

// ---- Directories

Error invalid(const Entry& entry) {
    return failf(ZAVKL_EC_TIFF_TAG, "Invalid TIFF tag [name=%d type=%d length=%d offset=%d]", entry.tag,
                 entry.type, entry.count, entry.value);
}

// The bytes behind a SHORT are padding, and need not be zero.
uint32_t number_of(const Entry& entry) {
    return entry.type == kShort ? static_cast<uint16_t>(entry.value) : entry.value;
}

template <typename T>
void replace(T*& field, Malloced<T> block) {
    // The same tag can occur twice, in one directory or in several. The earlier block is freed
    // here, so the record owns one block for each field.
    zavkl_mem_free(std::exchange(field, block.release()));
}

Error read_depths(Input& input, const Entry& entry, std::span<uint32_t> depths) {
    // Writers that give one depth for all samples are told apart by this: no table starts so early.
    constexpr uint32_t kGreatestDepth = 32;
    if (entry.type != kShort) return invalid(entry);
    // A count of 3 with the value 8 sets all depths to 8. Two depths of 8 packed in the entry read
    // as 524296, which is above the limit, so they are copied one by one instead.
    if (entry.count == 1 || entry.value <= kGreatestDepth) {
        std::ranges::fill(depths, number_of(entry));
    } else if (entry.count > 0 && entry.count <= depths.size()) {
        std::copy_n(ZAV_TRY(input.values_of<uint16_t>(entry)).get(), entry.count, depths.begin());
    }
    return {};
}

// The record keeps 32-bit tables, so a table of SHORT values is read in its own width and then
// copied into a wider one. A single value of another type than SHORT is taken as 32 bits.
Result<Malloced<uint32_t>> read_table(Input& input, const Entry& entry) {
    if (entry.type == kLong || (entry.count == 1 && entry.type != kShort))
        return input.values_of<uint32_t>(entry);
    const Malloced<uint16_t> narrow = ZAV_TRY(input.values_of<uint16_t>(entry));
    Malloced<uint32_t> table = ZAV_TRY(allocate<uint32_t>(entry.count));
    std::copy_n(narrow.get(), entry.count, table.get());
    return table;
}

// The entry holds the offset of two 32-bit numbers; 3000000 over 10000 gives 300. A zero
// denominator is refused before the division.
Result<double> read_fraction(Input& input, const Entry& entry) {
    ZAV_TRY(input.seek(entry.value));
    const double numerator = ZAV_TRY(input.next<uint32_t>());
    const double denominator = ZAV_TRY(input.next<uint32_t>());
    if (denominator == 0) return invalid(entry);
    return numerator / denominator;
}

Error read_entry(Input& input, const Entry& entry, zavkl_img_t& image) {
    switch (entry.tag) {
        case kImageWidth: image.width = number_of(entry); break;
        case kImageLength: image.height = number_of(entry); break;
        case kCompression: image.compression = number_of(entry); break;
        case kPhotometric: image.photometric = number_of(entry); break;
        case kPlanarConfiguration: image.planar_config = number_of(entry); break;
        case kResolutionUnit: image.resolution_unit = number_of(entry); break;
        case kBitsPerSample: return read_depths(input, entry, image.bits_per_sample);
        case kXResolution: return read_fraction(input, entry).store(&image.x_resolution);
        case kYResolution: return read_fraction(input, entry).store(&image.y_resolution);
        // The one spare zero ends the string even when the file's text has no terminator.
        case kSoftware: replace(image.software, ZAV_TRY(input.values_of<char>(entry, 1))); break;
        case kSamplesPerPixel:
            if (entry.type != kShort || entry.count != 1) return invalid(entry);
            image.samples_per_pixel = number_of(entry);
            break;
        case kStripOffsets:
            replace(image.strip_offsets, ZAV_TRY(read_table(input, entry)));
            // Set only after the table has been read and stored, so the count describes the table
            // that the record holds.
            image.n_strip_offsets = entry.count;
            break;
        case kStripByteCounts:
            replace(image.strip_byte_counts, ZAV_TRY(read_table(input, entry)));
            image.n_strip_byte_counts = entry.count;
            break;
    }
    // A tag that is not listed is skipped without an error.
    return {};
}

// Returns the offset of the next directory.
Result<uint32_t> read_directory(Input& input, uint64_t position, zavkl_img_t& image) {
    ZAV_TRY(input.seek(position));
    const int16_t count = ZAV_TRY(input.next<int16_t>());
    position += sizeof count;
    for (int i = 0; i < count; ++i) {
        const Entry entry = ZAV_TRY(input.next<Entry>());
        ZAV_TRY(read_entry(input, entry, image));
        // read_entry may have followed an offset elsewhere, so the position is set explicitly. For
        // a directory at 8 the entries begin at 10, 22 and so on, and after the last one the
        // position is at the link to the next directory.
        ZAV_TRY(input.seek(position += sizeof entry));
    }
    return input.next<uint32_t>();
}

Error check_header(const Header& header) {
    const auto order_is = [&](char mark) {
        return header.byte_order[0] == mark && header.byte_order[1] == mark;
    };
    if (order_is(kBigEndian)) return fail(ZAVKL_EC_TIFF_NOT_TIFF, "Motorola TIFF is not supported.");
    if (!order_is(kLittleEndian)) return fail(ZAVKL_EC_TIFF_NOT_TIFF, "Unknown data format.");
    if (header.magic[0] != kMagic) return fail(ZAVKL_EC_TIFF_NOT_TIFF, "Unknown TIFF format.");
    return {};
}

// 100 pixels per centimetre become 254 per inch. Inches stay as they are, and so do the values of
// a file that names no unit.
Error convert_resolution_to_inches(zavkl_img_t& image) {
    enum Unit : uint32_t { kInch = 2, kCentimetre = 3 };
    constexpr double kCentimetresPerInch = 2.54;
    if (image.resolution_unit == kCentimetre) {
        image.x_resolution *= kCentimetresPerInch;
        image.y_resolution *= kCentimetresPerInch;
    } else if (image.resolution_unit != kInch && image.resolution_unit != ZAVKL_IMG_ABSENT) {
        return failf(ZAVKL_EC_IMAGE_STRUCTURE, "Unknown resolution units [%d] in TIFF file",
                     image.resolution_unit);
    }
    return {};
}

Error zavkl_tiff_read_ifd(zavkl_img_t& image, Input& input) {
    ZAV_TRY(check_header(ZAV_TRY(input.next<Header>())));
    uint32_t offset = ZAV_TRY(input.next<uint32_t>());
    if (offset == 0) return fail(0, "No image data were found.");
    // All directories fill the same record, so a later one overwrites the fields it repeats.
    // Offsets already visited are remembered, because a chain such as 8, 200, 8 would otherwise
    // never end.
    for (std::set<uint32_t> seen; offset != 0;) {
        if (!seen.insert(offset).second)
            return fail(ZAVKL_EC_IMAGE_STRUCTURE, "The TIFF directories form a loop.");
        offset = ZAV_TRY(read_directory(input, offset, image));
    }
    return convert_resolution_to_inches(image);
}

// ---- Strips

Error check_strip_tables(Input&, zavkl_img_t& image) {
    if (std::cmp_equal(image.n_strip_offsets, image.n_strip_byte_counts)) return {};
    return failf(ZAVKL_EC_IMAGE_STRUCTURE, "Inconsistent number of strips [%d vs. %d]", image.n_strip_offsets,
                 image.n_strip_byte_counts);
}

// A field that the file did not set is still 0 and passes both tests.
Error check_encoding(const zavkl_img_t& image) {
    if (image.compression > kUncompressed)
        return fail(ZAVKL_EC_IMAGE_STRUCTURE, "Compressed TIFF is not supported.");
    if (image.samples_per_pixel > 1)
        return fail(ZAVKL_EC_IMAGE_STRUCTURE, "Multi-sample TIFF is not supported.");
    return {};
}

// Half a pixel at the end of a strip does not count.
size_t usable_size_of(const zavkl_img_t& image, int32_t strip) {
    // In a 16-bit image a strip of 101 bytes counts as 100. The pixel size must not be 0, so
    // read_pixels turns other depths away first.
    return image.strip_byte_counts[strip] - image.strip_byte_counts[strip] % pixel_size_of(image);
}

// The strips must lie in the file, and hold exactly the image.
Error check_strip_sizes(const Input& input, const zavkl_img_t& image) {
    // With both sides at most INT32_MAX, the pixel count times 2 bytes fits in 64 bits.
    if (image.width < 0 || image.height > INT32_MAX) return fail(ZAVKL_EC_IMAGE_STRUCTURE);
    uint64_t total = 0;
    for (int32_t strip = 0; strip < image.n_strip_offsets; ++strip) {
        const uint64_t end = uint64_t{image.strip_offsets[strip]} + image.strip_byte_counts[strip];
        total += usable_size_of(image, strip);
        // Each strip has to end within the file, and so does the running total, as strips that
        // overlap could otherwise add up to more than the file holds. This also bounds the matrix
        // allocated afterwards.
        if (std::max(end, total) > input.length()) return fail(ZAVKL_EC_IMAGE_INCOMPLETE);
    }
    const uint64_t needed = pixel_count_of(image) * pixel_size_of(image);
    if (total < needed) return fail(ZAVKL_EC_IMAGE_INCOMPLETE);
    // read_strips depends on the exact match: with more pixels it would take a row pointer beyond
    // the last one.
    if (total > needed) return fail(ZAVKL_EC_IMAGE_STRUCTURE, "The strips hold more pixels than the image.");
    return {};
}

// A strip may begin and end anywhere in a row.
template <typename Sample>
Error read_strips(Input& input, const zavkl_img_t& image, Sample** next_row) {
    // What is left of the current row, kept from strip to strip. With a width of 5 and strips of 7
    // and 8 pixels, the first strip fills 5 and 2, and the second 3 and 5. An image without pixels
    // has no usable strip bytes, so the inner loop does not run on an empty row.
    std::span<Sample> unread;
    for (int32_t strip = 0; strip < image.n_strip_offsets; ++strip) {
        ZAV_TRY(input.seek(image.strip_offsets[strip]));
        for (size_t left = usable_size_of(image, strip) / sizeof(Sample); left > 0;) {
            if (unread.empty()) unread = std::span(*next_row++, image.width);
            const size_t count = std::min(left, unread.size());
            ZAV_TRY(input.read(unread.data(), count * sizeof(Sample), ZAVKL_EC_IMAGE_INCOMPLETE));
            unread = unread.subspan(count);
            left -= count;
        }
    }
    return {};
}

Error read_pixels(Input& input, zavkl_img_t& image) {
    if (image.photometric == ZAVKL_IMG_ABSENT)
        return fail(ZAVKL_EC_IMAGE_STRUCTURE, "Unknown photometric interpretation");
    ZAV_TRY(check_strip_tables(input, image));
    ZAV_TRY(check_encoding(image));
    for (const uint32_t offset : std::span(image.strip_offsets, image.n_strip_offsets))
        ZAV_TRY(input.seek(offset));
    // Other depths succeed with the fields and strip tables filled in but without a pixel matrix,
    // so callers have to check for one.
    if (pixel_size_of(image) == 0) return {};

    // The sizes are settled before the allocation, so a small file that claims huge sides fails
    // here.
    ZAV_TRY(check_strip_sizes(input, image));
    ZAV_TRY(allocate_pixels(image));
    return image.data8 ? read_strips(input, image, image.data8) : read_strips(input, image, image.data16);
}

// Reads the directories and then runs `finish`.
Error read_file(const char* path, zavkl_img_t& image, Error (*finish)(Input&, zavkl_img_t&)) {
    // The record is overwritten without being freed, so it must not own anything when it comes in.
    image = {.photometric = ZAVKL_IMG_ABSENT, .resolution_unit = ZAVKL_IMG_ABSENT};
    // Frees the contents on each early return below. It comes after the reset, so that it never
    // sees the caller's old pointers. On success release() gives them up to the caller.
    ImageContents unfinished(&image);
    Input input;
    ZAV_TRY(input.open(path));
    ZAV_TRY(zavkl_tiff_read_ifd(image, input));
    ZAV_TRY(finish(input, image));
    unfinished.release()->type = ZAVKL_IMG_TIFF;
    return {};
}

}  // namespace

zavkl_error_t* zavkl_img_read_tiff_info(const char* path, zavkl_img_t* img) {
    return read_file(path, *img, check_strip_tables).wrap("Cannot read TIFF information from file.");
}

zavkl_error_t* zavkl_img_read_tiff(const char* path, zavkl_img_t* img) {
    return read_file(path, *img, read_pixels).wrap("Cannot read TIFF image.");
}

zavkl_error_t* zavkl_img_read(const char* path, zavkl_img_t* img) {
    // The cheaper read comes first and shows whether the file is a TIFF at all, before any pixels
    // are loaded.
    Error error = zavkl_img_read_tiff_info(path, img);
    if (!error) {
        // The second read resets the record without freeing it, so the tables from the first have
        // to go now.
        zavkl_img_free(img);
        error = zavkl_img_read_tiff(path, img);
    } else if (error->code == ZAVKL_EC_TIFF_NOT_TIFF) {
        // The caller gets a plain "unknown image type" in place of the TIFF error, which is
        // dropped here. Other errors are kept and wrapped below.
        error.clear();
        return fail(ZAVKL_EC_IMAGE_TYPE);
    }
    return error.wrap("Cannot read image.");
}
